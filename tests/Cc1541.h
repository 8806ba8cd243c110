#pragma once

#include "OutsideTool.h"

#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Runs cc1541, the disk-image tool the image tests check against, in a folder. Gives nothing
// when it ran well, and otherwise why not; missing says that it is not installed.
inline std::optional<QString> cc1541Failure(const QString& folder, const QStringList& arguments,
                                            bool* missing) {
    *missing = QStandardPaths::findExecutable("cc1541").isEmpty();
    if (*missing)
        return QStringLiteral("cc1541 is not installed");
    return outsideToolFailure("cc1541", folder, arguments);
}

// Runs cc1541 in a folder as a statement of a test function: the test is skipped when cc1541
// is not installed and fails, with the tool's words, when the call fails.
#define CC1541(folder, ...)                                                                        \
    do {                                                                                           \
        bool cc1541Missing = false;                                                                \
        if (const auto why = cc1541Failure((folder), QStringList(__VA_ARGS__), &cc1541Missing)) {  \
            if (cc1541Missing)                                                                     \
                QSKIP("cc1541 is not installed");                                                  \
            QFAIL(qPrintable(*why));                                                               \
        }                                                                                          \
    } while (false)
