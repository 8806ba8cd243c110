#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// Runs cc1541, the disk-image tool the image tests check against, in a folder; false when it
// is not installed or fails.
inline bool runCc1541(const QString& folder, const QStringList& arguments) {
    if (QStandardPaths::findExecutable("cc1541").isEmpty())
        return false;
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start("cc1541", arguments);
    return tool.waitForFinished(30000) && tool.exitCode() == 0;
}
