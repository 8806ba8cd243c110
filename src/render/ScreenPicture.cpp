#include "render/ScreenPicture.h"

#include "convert/C64Colours.h"
#include "convert/CommodoreScreen.h"
#include "render/ScreenGlyphs.h"

#include <QBuffer>

#include <algorithm>
#include <vector>

namespace screenPicture {

namespace {

QRgb rgbOf(std::uint8_t colour) {
    return 0xFF000000u | kC64Rgb[colour & 15];
}

} // namespace

QSize baseSize(const CommodoreScreen& screen) {
    return {CommodoreScreen::kColumns * kCellPixels + 2 * kBorderWidth,
            screen.rows() * kCellPixels + 2 * kBorderHeight};
}

void drawBand(const CommodoreScreen& screen, int scale, int top, QImage& band) {
    const QRgb border = rgbOf(screen.border());
    const QRgb paper = rgbOf(screen.background());
    band.fill(border);
    const int cellSize = kCellPixels * scale;
    const int screenTop = kBorderHeight * scale;
    const int screenLeft = kBorderWidth * scale;
    const int screenBottom = screenTop + screen.rows() * cellSize;
    // Each screen pixel of a cell is `scale` pixels wide: the bit of the glyph column a pixel
    // shows, for each pixel across a cell.
    std::vector<std::uint8_t> columnBit(static_cast<std::size_t>(cellSize));
    for (int x = 0; x < cellSize; ++x)
        columnBit[std::size_t(x)] = std::uint8_t(0x80 >> (x / scale));

    for (int y = std::max(top, screenTop); y < std::min(top + band.height(), screenBottom); ++y) {
        const int row = (y - screenTop) / cellSize;
        const int yInCell = (y - screenTop) % cellSize;
        auto* line = reinterpret_cast<QRgb*>(band.scanLine(y - top)) + screenLeft;
        for (int column = 0; column < CommodoreScreen::kColumns; ++column) {
            const ScreenCell& cell = screen.cell(row, column);
            const QRgb ink = cell.reversed ? paper : rgbOf(cell.colour);
            const QRgb ground = cell.reversed ? rgbOf(cell.colour) : paper;
            const std::uint8_t bits =
                glyphOf(screen.charSet(), cell.code)[std::size_t(yInCell / scale)];
            for (int x = 0; x < cellSize; ++x)
                line[x] = (bits & columnBit[std::size_t(x)]) ? ink : ground;
            line += cellSize;
        }
    }
}

QImage whole(const CommodoreScreen& screen, int scale) {
    const QSize size = baseSize(screen) * scale;
    QImage picture(size, QImage::Format_RGB32);
    drawBand(screen, scale, 0, picture);
    return picture;
}

QByteArray pngOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace screenPicture
