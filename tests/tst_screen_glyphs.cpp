// The shapes the screen draws: box graphics meet without a notch and lines keep the machine's
// two-pixel vertical stroke, in both character sets, whether a shape comes from the C64 face or
// from the program's own drawing.
#include "convert/CommodoreText.h"
#include "render/ScreenGlyphs.h"
#include "render/ScreenOwnGlyphs.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace {

struct Glyph {
    CharSet set;
    std::uint8_t code;
    char32_t character;
    const GlyphRows* rows;
    QString name() const {
        return QStringLiteral("%1 $%2 (U+%3)")
            .arg(set == CharSet::UpperGraphics ? "upper" : "lower")
            .arg(code, 2, 16, QLatin1Char('0'))
            .arg(quint32(character), 4, 16, QLatin1Char('0'));
    }
};

// Every code of both sets that prints one of the characters.
std::vector<Glyph> glyphsOf(std::initializer_list<char32_t> characters) {
    std::vector<Glyph> found;
    for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper})
        for (int code = 0; code < 256; ++code) {
            const char32_t c = unicodeOf(std::uint8_t(code), set);
            if (std::find(characters.begin(), characters.end(), c) != characters.end())
                found.push_back({set, std::uint8_t(code), c, &glyphOf(set, std::uint8_t(code))});
        }
    return found;
}

// The lines, corners, tees and crosses, the face's rounded corners among them, and the eighth
// lines on the box's middle row and column.
const std::initializer_list<char32_t> kBoxCharacters = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C,  0x2524,  0x252C,
    0x2534, 0x253C, 0x256D, 0x256E, 0x256F, 0x2570, 0x1FB72, 0x1FB78,
};

// The pixels along one edge of a cell, as 8 bits: a row (top or bottom) or a column (left or
// right) read from the top.
std::uint8_t edge(const GlyphRows& rows, char side) {
    if (side == 't')
        return rows[0];
    if (side == 'b')
        return rows[7];
    std::uint8_t column = 0;
    for (int y = 0; y < 8; ++y)
        if (rows[std::size_t(y)] & (side == 'l' ? 0x80 : 0x01))
            column |= std::uint8_t(0x80 >> y);
    return column;
}

} // namespace

class ScreenGlyphsTest : public QObject {
    Q_OBJECT
private slots:
    // Every box character meets every other on each side where both have a stroke: the pixels
    // along the shared edge are the same, so a line runs into a corner, a tee or a cross with
    // no step. The strokes cross the edge on the middle pair, rows or columns 3 and 4.
    void boxGraphicsMeetWithoutNotches() {
        const std::vector<Glyph> box = glyphsOf(kBoxCharacters);
        QVERIFY(box.size() >= 2 * 15);
        for (const Glyph& g : box)
            for (const char side : {'t', 'b', 'l', 'r'}) {
                const std::uint8_t e = edge(*g.rows, side);
                if (e != 0 && e != 0x18)
                    QFAIL(qPrintable(g.name() + " crosses its " + side + " edge off the middle"));
            }
        for (const Glyph& a : box)
            for (const Glyph& b : box) {
                if (a.set != b.set)
                    continue;
                for (const auto& [from, to] : {std::pair{'r', 'l'}, {'b', 't'}}) {
                    const std::uint8_t out = edge(*a.rows, from);
                    const std::uint8_t in = edge(*b.rows, to);
                    if (out && in && out != in)
                        QFAIL(qPrintable("notch where " + a.name() + " meets " + b.name()));
                }
            }
        // The upper case set's two vertical lines are one shape, and so are its horizontal ones.
        QCOMPARE(glyphOf(CharSet::UpperGraphics, 0xC2), glyphOf(CharSet::UpperGraphics, 0xDD));
        QCOMPARE(glyphOf(CharSet::UpperGraphics, 0xC3), glyphOf(CharSet::UpperGraphics, 0xC0));
    }

    // Every line the program draws and every box character is made of runs at least two pixels
    // wide in each row: a vertical stroke is never one pixel.
    void strokesAreTwoPixelsWide() {
        std::vector<Glyph> lines = glyphsOf(kBoxCharacters);
        // The program's own shapes but the shades and the diagonal fills, which are textures.
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper})
            for (int code = 0; code < 256; ++code) {
                const char32_t c = unicodeOf(std::uint8_t(code), set);
                const bool texture = c == 0x2592 || (c >= 0x1FB8C && c <= 0x1FB99);
                if (ownGlyphOf(c) && !texture)
                    lines.push_back(
                        {set, std::uint8_t(code), c, &glyphOf(set, std::uint8_t(code))});
            }
        QVERIFY(lines.size() > 2 * 30);
        for (const Glyph& g : lines)
            for (int y = 0; y < 8; ++y) {
                const unsigned bits = (*g.rows)[std::size_t(y)];
                // A set pixel with neither neighbour set is a run of one.
                const unsigned lonely = bits & ~(bits << 1) & ~(bits >> 1);
                if (lonely)
                    QFAIL(qPrintable(
                        QStringLiteral("%1 row %2 has a one-pixel stroke").arg(g.name()).arg(y)));
            }
    }

    // The screen draws the program's own shape wherever the C64 face has none; the shades are
    // one pixel a cell and the diagonal fills continue from a cell to the one below.
    void ownShapesAreTheOnesDrawn() {
        for (const Glyph& g : glyphsOf({0x2502, 0x2592, 0x1FB98, 0x1FB99, 0x1FB7C, 0x1FB8F}))
            QCOMPARE(*g.rows, *ownGlyphOf(g.character));
        const GlyphRows& shade = *ownGlyphOf(0x2592);
        for (int y = 0; y < 8; ++y)
            QCOMPARE(shade[std::size_t(y)], std::uint8_t(y % 2 ? 0x55 : 0xAA));
        for (const char32_t fill : {U'\U0001FB98', U'\U0001FB99'}) {
            const GlyphRows& rows = *ownGlyphOf(fill);
            for (int y = 0; y < 8; ++y) {
                const std::uint8_t next = rows[std::size_t((y + 1) % 8)];
                const std::uint8_t row = rows[std::size_t(y)];
                const std::uint8_t moved = fill == 0x1FB98 ? std::uint8_t(row >> 1 | row << 7)
                                                           : std::uint8_t(row << 1 | row >> 7);
                QCOMPARE(next, moved);
            }
        }
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ScreenGlyphsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screen_glyphs.moc"
