#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// Runs an outside tool the tests check against (cc1541, cbmconvert, disk2zip, zip2disk) in a
// folder, waiting at most 30 s for it. Gives nothing when it ran and exited with 0, and
// otherwise why not, with what it wrote. With `said`, its standard output and error are taken
// together and kept there when it ran well.
inline std::optional<QString> outsideToolFailure(const QString& tool, const QString& folder,
                                                 const QStringList& arguments,
                                                 QString* said = nullptr) {
    QProcess run;
    run.setWorkingDirectory(folder);
    if (said)
        run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(tool, arguments);
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 %2 did not finish: %3")
            .arg(tool, arguments.join(' '), run.errorString());
    if (run.exitCode() != 0)
        return QStringLiteral("%1 %2 exited %3: %4")
            .arg(tool, arguments.join(' '))
            .arg(run.exitCode())
            .arg(QString::fromLocal8Bit(run.readAllStandardError() + run.readAllStandardOutput()));
    if (said)
        *said = QString::fromLocal8Bit(run.readAll());
    return std::nullopt;
}
