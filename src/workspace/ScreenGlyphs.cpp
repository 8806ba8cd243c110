/*
 * Glyph shapes are had by painting each character into a small image and reading the pixels back
 * as bits. The first call of glyphOf draws both character sets, 512 glyphs, and later calls only
 * look them up, so the references it gives stay valid until the program ends.
 */
#include "workspace/ScreenGlyphs.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

const char* const kScreenFace = "Unifont";

namespace {

// A Unifont glyph is 8 by 16 pixels at 16 pixels to the em, block graphics filling the whole box.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

GlyphRows drawGlyph(const QFont& face, int ascent, char32_t character) {
    GlyphRows rows{};
    // Codes without a character and both kinds of space keep their all-zero rows.
    if (character == 0 || character == U' ' || character == 0xA0)
        return rows;
    QImage image(kGlyphWidth, kGlyphHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(face);
    painter.setPen(Qt::white);
    // drawText takes the baseline, so the ascent puts the top of the glyph box on row 0.
    painter.drawText(0, ascent, QString::fromUcs4(&character, 1));
    painter.end();
    // Column 0 sets 0x80 and column 7 sets 0x01.
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            if (qGreen(image.pixel(x, y)) >= 128)
                rows[std::size_t(y)] |= std::uint8_t(0x80 >> x);
    return rows;
}

struct GlyphTable {
    // The character set's numeric value is the index, so the two sets must be 0 and 1.
    std::array<GlyphRows, 256> sets[2];
    GlyphTable() {
        QFont face(QString::fromLatin1(kScreenFace));
        face.setPixelSize(kGlyphHeight);
        // Smoothed edges would leave greys for the threshold in drawGlyph to round either way.
        face.setStyleStrategy(QFont::NoAntialias);
        const int ascent = QFontMetrics(face).ascent();
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper})
            for (int code = 0; code < 256; ++code)
                sets[int(set)][std::size_t(code)] =
                    drawGlyph(face, ascent, unicodeOf(std::uint8_t(code), set));
    }
};

} // namespace

const GlyphRows& glyphOf(CharSet set, std::uint8_t code) {
    static const GlyphTable table;
    return table.sets[int(set)][code];
}
