#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// Runs disk2zip or zip2disk, the ZipCode tools the set tests check against, in a folder. Gives
// nothing when the tool ran well, and otherwise why not.
inline std::optional<QString> zipCodeToolFailure(const QString& tool, const QString& folder,
                                                 const QStringList& arguments) {
    QProcess run;
    run.setWorkingDirectory(folder);
    run.start(tool, arguments);
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 %2 did not finish").arg(tool, arguments.join(' '));
    if (run.exitCode() != 0)
        return QStringLiteral("%1 %2 exited %3: %4")
            .arg(tool, arguments.join(' '))
            .arg(run.exitCode())
            .arg(QString::fromLocal8Bit(run.readAllStandardError() + run.readAllStandardOutput()));
    return std::nullopt;
}

// Runs the tool as a statement of a test function: the test is skipped when the tool is not
// installed and fails, with the tool's words, when the call fails.
#define ZIPCODE_TOOL(tool, folder, ...)                                                            \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(tool).isEmpty())                                        \
            QSKIP(tool " is not installed");                                                       \
        if (const auto why = zipCodeToolFailure(tool, (folder), QStringList(__VA_ARGS__)))         \
            QFAIL(qPrintable(*why));                                                               \
    } while (false)
