#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program itself run as a command, for the tests that run it (they are built with
// TEXTCONVERT_BIN naming it): its status, standard output and standard error. ProgramRun.h
// names it Run for the tests that read no documents; those that do (the document model has a
// Run of its own) include this and call it ProgramRun.
struct ProgramRun {
    int status = -1;
    QByteArray out, err;
};

// What the program said, as text: it writes its messages in the locale's encoding on POSIX and
// in UTF-8 on Windows, whatever the code page of the process that reads them.
inline QString messageText(const QByteArray& said) {
#ifdef Q_OS_WIN
    return QString::fromUtf8(said);
#else
    return QString::fromLocal8Bit(said);
#endif
}

// Starts the program in the process. A start can fail for want of the machine's resources
// (under Wine, with many programs starting at once, Windows' CreateProcess says "Internal error");
// nothing ran then, so the start is tried again, three tries in all, before it is given up.
inline bool startProgram(QProcess& process, const QStringList& arguments) {
    for (int tries = 1;; ++tries) {
        process.start(QStringLiteral(TEXTCONVERT_BIN), arguments);
        if (process.waitForStarted(60000))
            return true;
        if (process.error() != QProcess::FailedToStart || tries == 3)
            return false;
    }
}

// Runs the program in a process the caller has set up (folder, environment, streams).
inline ProgramRun runIn(QProcess& process, const QStringList& arguments,
                        const QByteArray& input = {}) {
    startProgram(process, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        const bool running = process.state() != QProcess::NotRunning;
        const bool started = process.error() != QProcess::FailedToStart;
        process.kill();
        process.waitForFinished();
        // Said where the test compares what the program wrote: a start that failed, a crash with
        // its code (on Windows the exception's, 0xc0000005 for an access violation).
        const QByteArray why =
            running ? QByteArray("the program did not finish within 60 s: ")
            : !started
                ? "the program did not start in three tries: " + process.errorString().toUtf8() +
                      ": "
                : "the program crashed (exit code 0x" +
                      QByteArray::number(uint(process.exitCode()), 16) + "): ";
        // Also in the log, for a test that compares the status first.
        qWarning("%s", why.constData());
        return {-1, {}, why + process.readAllStandardError()};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Starts the program with Qt's painting log on and waits until its main window has painted
// (or the program has ended, or 60 s have passed): then it runs as a window, not as a command.
// Empty when it did; else what went wrong. `said` gets what the program wrote meanwhile.
inline QByteArray windowShownBy(QProcess& process, const QStringList& arguments, QByteArray& said) {
    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.widgets.painting=true"));
    // On Windows the log goes to the debugger unless asked to go to standard error.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    if (!startProgram(process, arguments))
        return "the program did not start: " + process.errorString().toUtf8();
    said.clear();
    const QDeadlineTimer deadline(60000);
    while (!said.contains("Painting and flushing dirty top level") &&
           process.state() == QProcess::Running && !deadline.hasExpired()) {
        process.waitForReadyRead(int(deadline.remainingTime()));
        said += process.readAllStandardError();
    }
    said += process.readAllStandardError();
    if (said.contains("Painting and flushing dirty top level") &&
        process.state() == QProcess::Running)
        return {};
    return process.state() == QProcess::Running
               ? "the program painted no window within 60 s: " + said
               : "the program ended before it painted a window: " + said;
}

inline ProgramRun
textconvert(const QStringList& arguments, const QByteArray& input = {}, const QString& folder = {},
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    return runIn(process, arguments, input);
}
