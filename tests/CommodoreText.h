#pragma once

#include "document/ScreenCodes.h"

#include <QByteArray>
#include <QString>

// A test's text in screen codes, and in PETSCII's lower/upper-case set.
inline QByteArray screenCodesOf(const QString& text) {
    QByteArray codes;
    for (const QChar c : text)
        codes += char(screencodes::codeOf(c));
    return codes;
}

inline QByteArray petsciiOf(QByteArray text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (c >= 'A' && c <= 'Z')
            c = char(c + 128);
    return text;
}
