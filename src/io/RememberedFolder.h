#pragma once

#include "io/ProgramSettings.h"

#include <QString>

// Where the program's settings store keeps the folder the chooser's directory list was last in.
inline QString chooserFolderKey() {
    return QStringLiteral("chooser/lastFolder");
}

// The folder the chooser's directory list was last in, as the chooser keeps it across runs;
// empty when none is kept.
inline QString chooserRememberedFolder() {
    return programSettings()->value(chooserFolderKey()).toString();
}
