#pragma once

#include <QByteArray>
#include <QString>

// The bytes the program writes a message or a listing in: the locale's own on POSIX, UTF-8 on
// Windows, whose 8-bit code page cannot hold every name (a console is asked for UTF-8 there).
inline QByteArray messageBytes(const QString& text) {
#ifdef Q_OS_WIN
    return text.toUtf8();
#else
    return text.toLocal8Bit();
#endif
}
