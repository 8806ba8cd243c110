#pragma once

#include <QString>

// Why the file system refused an operation on a path, in plain words.
struct FileRefusal {
    QString path;
    QString reason;

    // "PATH: reason", as a message box's details or a line on standard error.
    QString text() const { return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason; }
};
