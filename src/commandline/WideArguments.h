#pragma once

#include <QStringList>

// The program's arguments, argv[0] first, as the system gave them: on Windows read again from
// the wide command line, since the argv main() gets there is in the ANSI code page, which cannot
// hold every name. Empty elsewhere, or when the two do not agree in number: the caller then reads
// argv itself.
QStringList wideArguments(int argc);
