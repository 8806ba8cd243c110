#pragma once

#include <QByteArray>

#include <cstdint>

// Bytes as GCR, four to five, each nibble five bits, as a 1541 writes them.
inline QByteArray gcr(const QByteArray& bytes) {
    static const int codes[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                  0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};
    QByteArray out;
    quint64 bits = 0;
    int count = 0;
    for (char c : bytes) {
        bits = bits << 10 | quint64(codes[std::uint8_t(c) >> 4]) << 5 | codes[c & 0x0F];
        count += 10;
        while (count >= 8) {
            out.append(char(bits >> (count - 8)));
            count -= 8;
        }
    }
    return out;
}
