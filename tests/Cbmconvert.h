#pragma once

#include "OutsideTool.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Runs cbmconvert, the archive tool the container tests check against, in a folder. The test
// is skipped when the tool is not installed and fails when a call fails, with what it said.
#define CBMCONVERT(folder, ...)                                                                    \
    do {                                                                                           \
        if (QStandardPaths::findExecutable("cbmconvert").isEmpty())                                \
            QSKIP("cbmconvert is not installed");                                                  \
        const QString cbmconvertFailure = cbmconvertFails(folder, QStringList{__VA_ARGS__});       \
        QVERIFY2(cbmconvertFailure.isEmpty(), qPrintable(cbmconvertFailure));                      \
    } while (false)

// The same, keeping what cbmconvert said on its standard output and error in `said`: it tells
// some faults (a checksum that fails) only there, and still exits with 0.
#define CBMCONVERT_SAYING(folder, said, ...)                                                       \
    do {                                                                                           \
        if (QStandardPaths::findExecutable("cbmconvert").isEmpty())                                \
            QSKIP("cbmconvert is not installed");                                                  \
        const QString cbmconvertFailure =                                                          \
            cbmconvertFails(folder, QStringList{__VA_ARGS__}, &(said));                            \
        QVERIFY2(cbmconvertFailure.isEmpty(), qPrintable(cbmconvertFailure));                      \
    } while (false)

// Empty when cbmconvert ran and exited with 0; else what went wrong and what it wrote.
inline QString cbmconvertFails(const QString& folder, const QStringList& arguments,
                               QString* said = nullptr) {
    return outsideToolFailure("cbmconvert", folder, arguments, said).value_or(QString());
}
