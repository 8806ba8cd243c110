#pragma once

#include <QString>

// The program's name, shown as the title of every message and input box that has none of its own.
inline QString appTitle() {
    return QStringLiteral("TextConvert");
}
