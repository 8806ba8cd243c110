#pragma once

#include "base/Expected.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A PNG file's picture, decoded over zlib: every colour type (grey, true colour, palette, each
// with or without transparency) at every depth the format allows, interlaced or not. Chunks
// the picture does not need (text, gamma, time) are passed over; one whose check sum is wrong
// is refused.
namespace png {

// A picture in true colour: one 0xAARRGGBB a pixel, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

struct Size {
    int width = 0;
    int height = 0;
};

// The picture's size from its header alone; nothing when the bytes are no PNG file.
std::optional<Size> sizeOf(QByteArrayView file);

// The picture, or the reason it cannot be read. A picture of more than `largestPixels` pixels
// is refused before anything is decoded.
Expected<Image, QString> read(QByteArrayView file, qint64 largestPixels);

} // namespace png
