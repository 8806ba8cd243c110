#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program itself run as a command, for the tests that run it (they are built with
// TEXTCONVERT_BIN naming it): its status, standard output and standard error.
struct Run {
    int status = -1;
    QByteArray out, err;
};

// Runs the program in a process the caller has set up (folder, environment, streams).
inline Run runIn(QProcess& process, const QStringList& arguments, const QByteArray& input = {}) {
    process.start(QStringLiteral(TEXTCONVERT_BIN), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

inline Run
textconvert(const QStringList& arguments, const QByteArray& input = {}, const QString& folder = {},
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    return runIn(process, arguments, input);
}
