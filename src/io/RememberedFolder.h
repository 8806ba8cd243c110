#pragma once

#include "io/ProgramSettings.h"

#include <QString>

// The folder the chooser's directory list was last in, as the chooser keeps it in the program's
// settings store across runs; empty when none is kept.
inline QString chooserRememberedFolder() {
    return programSettings()->value(QStringLiteral("chooser/lastFolder")).toString();
}
