#pragma once

#include <QByteArray>

#include <zlib.h>

#include <cstdint>

// PNG files as a test builds them from the format's layout: the signature, numbers big-endian,
// chunks with their length and check sum, and the header chunk's fields.
namespace pngLayout {

inline QByteArray signature() {
    return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

inline QByteArray bigEndian(std::uint32_t value) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char(value >> shift));
    return bytes;
}

// The data's length, the type and the data, then the CRC of the type and the data.
inline QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return bigEndian(std::uint32_t(data.size())) + body +
           bigEndian(std::uint32_t(
               crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// What IHDR holds: the size, the bit depth and colour type, the one compression and filter
// method, and the interlace method.
inline QByteArray header(int width, int height, int depth, int colorType, int interlace) {
    QByteArray fields = bigEndian(std::uint32_t(width)) + bigEndian(std::uint32_t(height));
    fields.append(char(depth)).append(char(colorType)).append('\0').append('\0');
    return fields.append(char(interlace));
}

} // namespace pngLayout
