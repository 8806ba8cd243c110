/*
 * Paints a text screen and its border into pixel rows, delivered as a band of an RGB32 image, a
 * whole indexed image or a PNG. All three go through drawRows, which takes a table of pixel values
 * by colour number, so the same loop writes 32-bit colours or 8-bit palette indexes. A band
 * depends only on the screen, the scale and its top, so bands can be drawn in any order. Only the
 * PNG path applies the height limit.
 */
#include "render/ScreenPicture.h"

#include "convert/C64Colors.h"
#include "convert/CommodoreScreen.h"
#include "convert/PalettePng.h"
#include "render/ScreenGlyphs.h"

#include <algorithm>
#include <array>
#include <vector>

namespace screenPicture {

namespace {

constexpr std::array<QRgb, 16> kOpaqueRgb = [] {
    std::array<QRgb, 16> opaque{};
    for (std::size_t i = 0; i < opaque.size(); ++i)
        opaque[i] = 0xFF000000u | kC64Rgb[i];
    return opaque;
}();

// Each colour number maps to itself, so drawRows writes indexes into a colour table that keeps the
// order of kOpaqueRgb.
constexpr std::array<std::uint8_t, 16> kColorNumbers = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        8, 9, 10, 11, 12, 13, 14, 15};

// Draws `height` pixel rows of the picture at `scale`, from `top` pixels down, each row
// `stride` pixels after the one before; `pixelOf` gives the pixel of each colour number.
template <typename Pixel>
void drawRows(const CommodoreScreen& screen, int scale, int top, int height, Pixel* rows,
              qsizetype stride, const std::array<Pixel, 16>& pixelOf) {
    const int width = baseSize(screen).width() * scale;
    const Pixel border = pixelOf[screen.border() & 15];
    const Pixel paper = pixelOf[screen.background() & 15];
    // The whole band starts as border; the cells then overwrite the part inside it.
    for (int y = 0; y < height; ++y)
        std::fill_n(rows + y * stride, width, border);
    const int cellSize = kCellPixels * scale;
    const int screenTop = kBorderHeight * scale;
    const int screenLeft = kBorderWidth * scale;
    const int screenBottom = screenTop + screen.rows() * cellSize;
    // Each screen pixel of a cell is `scale` pixels wide: the bit of the glyph column a pixel
    // shows, for each pixel across a cell.
    std::vector<std::uint8_t> columnBit(static_cast<std::size_t>(cellSize));
    // At scale 2 a cell is 16 pixels wide: x 0 and 1 give 0x80, x 14 and 15 give 0x01.
    for (int x = 0; x < cellSize; ++x)
        columnBit[std::size_t(x)] = std::uint8_t(0x80 >> (x / scale));

    // Clips the band to the screen area. At scale 1 a band of 8 rows from 32 covers 32 to 39, but
    // cells start at 36, so only its last four rows get cells.
    for (int y = std::max(top, screenTop); y < std::min(top + height, screenBottom); ++y) {
        const int row = (y - screenTop) / cellSize;
        const int yInCell = (y - screenTop) % cellSize;
        Pixel* line = rows + (y - top) * stride + screenLeft;
        for (int column = 0; column < CommodoreScreen::kColumns; ++column) {
            const ScreenCell& cell = screen.cell(row, column);
            const Pixel color = pixelOf[cell.color & 15];
            const Pixel ink = cell.reversed ? paper : color;
            const Pixel ground = cell.reversed ? color : paper;
            const std::uint8_t bits =
                glyphOf(screen.charSet(), cell.code)[std::size_t(yInCell / scale)];
            for (int x = 0; x < cellSize; ++x)
                line[x] = (bits & columnBit[std::size_t(x)]) ? ink : ground;
            line += cellSize;
        }
    }
}

} // namespace

QSize baseSize(const CommodoreScreen& screen) {
    return {CommodoreScreen::kColumns * kCellPixels + 2 * kBorderWidth,
            screen.rows() * kCellPixels + 2 * kBorderHeight};
}

std::optional<QString> refusalOf(const CommodoreScreen& screen) {
    // 124991 rows make exactly 1000000 pixels with the border, so that count is still accepted.
    if (screen.rows() <= kTallestScreen)
        return std::nullopt;
    return QStringLiteral("The screen is too tall for a picture: its %1 rows would be %2 pixels "
                          "tall, and a PNG picture opens only up to %3 pixels (%4 rows)")
        .arg(screen.rows())
        .arg(qint64(screen.rows()) * kCellPixels + 2 * kBorderHeight)
        .arg(kTallestPicture)
        .arg(kTallestScreen);
}

void drawBand(const CommodoreScreen& screen, int scale, int top, QImage& band) {
    // The stride is counted in pixels, so the line length in bytes is divided by the pixel size.
    drawRows(screen, scale, top, band.height(), reinterpret_cast<QRgb*>(band.bits()),
             band.bytesPerLine() / qsizetype(sizeof(QRgb)), kOpaqueRgb);
}

QImage whole(const CommodoreScreen& screen, int scale) {
    QImage picture(baseSize(screen) * scale, QImage::Format_Indexed8);
    // A null image has no pixel memory for drawRows to write to.
    if (picture.isNull())
        return picture;
    picture.setColorTable(QList<QRgb>(kOpaqueRgb.begin(), kOpaqueRgb.end()));
    drawRows(screen, scale, 0, picture.height(), picture.bits(), picture.bytesPerLine(),
             kColorNumbers);
    return picture;
}

Png pngOf(const CommodoreScreen& screen) {
    if (const auto refused = refusalOf(screen))
        return {{}, *refused};
    const QSize size = baseSize(screen);
    PalettePng png(size.width(), size.height(), kOpaqueRgb);
    // A row of cells at a time.
    std::vector<std::uint8_t> band(std::size_t(size.width()) * kCellPixels);
    // A 25-row screen is 272 pixels tall and takes 34 bands. As the border is 36 pixels, a band
    // can hold the lower half of one cell row and the upper half of the next.
    for (int top = 0; top < size.height(); top += kCellPixels) {
        const int height = std::min(kCellPixels, size.height() - top);
        drawRows(screen, 1, top, height, band.data(), size.width(), kColorNumbers);
        if (!png.addRows(band.data(), height, size.width()))
            break;
    }
    QByteArray bytes = png.finish();
    return {std::move(bytes), png.failure()};
}

} // namespace screenPicture
