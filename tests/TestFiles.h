#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Every byte value once, then CR LF pairs, lone CRs and lone LFs in several neighbourhoods.
inline QByteArray everyByteFixture() {
    QByteArray bytes;
    for (int c = 0; c < 256; ++c)
        bytes.append(char(c));
    static const char tail[] = "\r\nline\r\rlone cr\n\nlone lf\n\r\r\n\xa0\x00\x0d";
    bytes.append(tail, sizeof tail - 1);
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
