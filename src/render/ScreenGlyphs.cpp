#include "render/ScreenGlyphs.h"

#include "render/ScreenOwnGlyphs.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>

const char* const kScreenFace = "C-64";
const char* const kScreenFallbackFace = "Unifont";

namespace {

constexpr int kCell = 8;

// The character drawn in a face at a pixel size, as rows of 8 bits, `height` rows.
template <int Height>
std::array<std::uint8_t, Height> drawn(const QFont& face, char32_t character) {
    std::array<std::uint8_t, Height> rows{};
    QImage image(kCell, Height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(face);
    painter.setPen(Qt::white);
    painter.drawText(0, QFontMetrics(face).ascent(), QString::fromUcs4(&character, 1));
    painter.end();
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < kCell; ++x)
            if (qGreen(image.pixel(x, y)) >= 128)
                rows[std::size_t(y)] |= std::uint8_t(0x80 >> x);
    return rows;
}

QFont faceAt(const char* family, int pixels) {
    QFont face(QString::fromLatin1(family));
    face.setPixelSize(pixels);
    face.setStyleStrategy(QFont::NoAntialias);
    return face;
}

struct GlyphTable {
    std::array<GlyphRows, 256> sets[2];
    GlyphTable() {
        // The C64 face draws at 8 pixels to the em in the machine's own 8 by 8 cells.
        const QFont c64 = faceAt(kScreenFace, kCell);
        const bool haveC64 = QFontInfo(c64).family() == QLatin1String(kScreenFace);
        const QRawFont c64Glyphs = QRawFont::fromFont(c64);
        // Unifont draws 8 by 16, its block graphics filling the box.
        const QFont unifont = faceAt(kScreenFallbackFace, 2 * kCell);
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
            for (int code = 0; code < 256; ++code) {
                const char32_t c = unicodeOf(std::uint8_t(code), set);
                GlyphRows& glyph = sets[int(set)][std::size_t(code)];
                glyph = {};
                if (c == 0 || c == U' ' || c == 0xA0)
                    continue;
                if (const GlyphRows* own = ownGlyphOf(c)) {
                    glyph = *own;
                    continue;
                }
                if (haveC64 && c64Glyphs.supportsCharacter(c)) {
                    glyph = drawn<kCell>(c64, c);
                    continue;
                }
                // Without the C64 face: two Unifont rows to a cell row, the upper of the pair on
                // even rows and the lower on odd ones, so that the middle of a letter stays in
                // the middle.
                const auto tall = drawn<2 * kCell>(unifont, c);
                for (int y = 0; y < kCell; ++y)
                    glyph[std::size_t(y)] = tall[std::size_t(2 * y + (y & 1))];
            }
        }
    }
};

} // namespace

const GlyphRows& glyphOf(CharSet set, std::uint8_t code) {
    static const GlyphTable table;
    return table.sets[int(set)][code];
}
