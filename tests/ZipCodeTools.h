#pragma once

#include "OutsideTool.h"

#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Runs disk2zip or zip2disk, the ZipCode tools the set tests check against, in a folder, as a
// statement of a test function: the test is skipped when the tool is not installed and fails,
// with the tool's words, when the call fails.
#define ZIPCODE_TOOL(tool, folder, ...)                                                            \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(tool).isEmpty())                                        \
            QSKIP(tool " is not installed");                                                       \
        if (const auto why = outsideToolFailure(tool, (folder), QStringList(__VA_ARGS__)))         \
            QFAIL(qPrintable(*why));                                                               \
    } while (false)
