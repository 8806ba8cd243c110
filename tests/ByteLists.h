#pragma once

#include <QByteArray>

#include <initializer_list>

// Bytes a test writes out as numbers: byte values in order, and a 16-bit word low byte first.
inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray word(int value) {
    return bytes({value & 0xFF, value >> 8 & 0xFF});
}
