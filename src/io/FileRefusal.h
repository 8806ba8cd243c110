#pragma once

#include <QDir>
#include <QString>

// Why the file system refused an operation on a path, in plain words.
struct FileRefusal {
    QString path;
    QString reason;

    // "PATH: reason", as a message box's details or a line on standard error; the path in the
    // system's own spelling (with `\` on Windows), however it was given.
    QString text() const {
        return path.isEmpty() ? reason
                              : QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    }
};
