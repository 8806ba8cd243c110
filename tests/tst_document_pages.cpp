// Documents drawn as geoWrite lays them out: GEOS fonts read from their strikes, pages laid out
// by rulers and the fonts' widths, drawn pixel for pixel, and written as PNG files and PDF.
#include "ByteLists.h"
#include "GeosFixtures.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "disk/CvtFile.h"
#include "disk/GeosFile.h"
#include "document/FontBook.h"
#include "document/GeoWriteReader.h"
#include "document/GeosFont.h"
#include "document/PageLayout.h"
#include "io/DocumentFonts.h"
#include "io/FileLayer.h"
#include "io/GeosPlaces.h"
#include "render/DocumentPages.h"
#include "render/PagePicture.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A V2.x ruler escape; V2.1 documents have the same fields 80 pixels wider.
QByteArray ruler(int left, int right, QList<int> tabs = {}, int indent = 0, int justification = 0) {
    QByteArray r = bytes({0x11}) + word(left) + word(right);
    while (tabs.size() < 8)
        tabs << right;
    for (int tab : tabs)
        r += word(tab);
    return r + word(indent) + bytes({justification, 0, 0, 0});
}

// A V1.x page's bare ruler: margins and eight tab stops.
QByteArray v1Ruler(int left, int right, QList<int> tabs = {}) {
    QByteArray r = word(left) + word(right);
    while (tabs.size() < 8)
        tabs << right;
    for (int tab : tabs)
        r += word(tab);
    return r;
}

QByteArray font(int id, int size, int style = 0) {
    return bytes({0x17}) + word(id << 6 | size) + bytes({style});
}

constexpr int kShilling = 173;

struct Made {
    GeoWriteVersion version = GeoWriteVersion::V21;
    QList<QByteArray> pages; // each without its last byte ($0C or $00)
    int pageHeight = 752;
    int headerHeight = 0;
    bool titlePage = false;
    QByteArray header; // a header record's text, with its ruler; none when empty
};

GeosFile geoWriteFile(const Made& made) {
    const char* className = made.version == GeoWriteVersion::V1    ? "Write Image V1.1"
                            : made.version == GeoWriteVersion::V20 ? "Write Image V2.0"
                                                                   : "Write Image V2.1";
    GeosFile file = emptyGeoWrite("Pages", className);
    file.setInfoBytes(0x89, word(1) + bytes({made.titlePage ? 0x80 : 0}) + word(made.headerHeight) +
                                word(0) + word(made.pageHeight));
    for (int n = 0; n < made.pages.size(); ++n)
        file.records[std::size_t(n)] = {GeosFile::Record::State::Data,
                                        made.pages[n] +
                                            (n + 1 < made.pages.size() ? '\x0C' : '\0')};
    if (!made.header.isEmpty())
        file.records[61] = {GeosFile::Record::State::Data, made.header + '\0'};
    return file;
}

Document documentOf(const Made& made) {
    auto read = geowrite::read(geoWriteFile(made), GermanLetters::No);
    return read ? std::move(*read) : Document();
}

geosfont::Font realFont(const QString& name) {
    const auto read = cvt::read(readFile(QFINDTESTDATA("data/fonts/" + name)));
    if (!read)
        return {};
    auto font = geosfont::read(read->file);
    return font ? std::move(*font) : geosfont::Font();
}

FontBook shillingBook() {
    FontBook book;
    book.add(realFont("SHILLING.cvt"));
    return book;
}

// A page the test draws itself, colour numbers as the page's pixels: white, with characters put
// on it from the strike by the rules GEOS draws styles by.
class HandPage {
public:
    HandPage(int width, int height) : m_width(width), m_height(height) {
        m_pixels.fill(1, qsizetype(width) * height);
    }

    void put(int x, int y, int color) {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_pixels[qsizetype(y) * m_width + x] = char(color);
    }

    // One character of the strike with its left edge at x and the baseline on row `baseline`;
    // gives the pen's advance.
    int character(const geosfont::Strike& strike, char c, int x, int baseline, int style) {
        const std::uint8_t code = std::uint8_t(c);
        const int width = strike.width(code);
        const int b = strike.baseline;
        const auto plain = [&](int gx, int gy) { return strike.pixel(code, gx, gy); };
        // Bold: a pixel is set where the plain shape has it or one to its left.
        const auto bold = [&](int gx, int gy) {
            return plain(gx, gy) || ((style & 0x40) && plain(gx - 1, gy));
        };
        // Italic: row r leans (baseline - r) / 2 pixels to the right.
        const auto lean = [&](int gy) { return (style & 0x10) ? (b - gy) / 2 : 0; };
        const auto leaned = [&](int gx, int gy) { return bold(gx - lean(gy), gy); };
        // Outline: the pixels next to the shape that are not in it, one pixel to the right.
        const auto shaped = [&](int gx, int gy) {
            if (!(style & 0x08))
                return leaned(gx, gy);
            gx -= 1;
            if (leaned(gx, gy))
                return false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (leaned(gx + dx, gy + dy))
                        return true;
            return false;
        };
        const int advance = width + (style & 0x40 ? 1 : 0) + (style & 0x08 ? 2 : 0);
        const int lift = (style & 0x04) ? -(b + 1) / 2 : (style & 0x02) ? (b + 1) / 2 : 0;
        int ink = 0;
        if (style & 0x20) {
            for (int gy = 0; gy < strike.height; ++gy)
                for (int gx = 0; gx < advance; ++gx)
                    put(x + gx, baseline - b + gy, 0);
            ink = 1;
        }
        for (int gy = -2; gy < strike.height + 2; ++gy)
            for (int gx = -strike.height; gx < advance + strike.height; ++gx)
                if (shaped(gx, gy))
                    put(x + gx, baseline - b + gy + lift, ink);
        if (style & 0x80)
            for (int gx = 0; gx < advance; ++gx)
                put(x + gx, baseline + 1, ink);
        return advance;
    }

    int text(const geosfont::Strike& strike, const QByteArray& text, int x, int baseline,
             int style) {
        for (char c : text)
            x += character(strike, c, x, baseline, style);
        return x;
    }

    const QByteArray& pixels() const { return m_pixels; }

private:
    int m_width, m_height;
    QByteArray m_pixels;
};

// Where the two pictures differ first, for a failure's message.
QString firstDifference(const pagePicture::Pixels& drawn, const QByteArray& expected) {
    for (qsizetype i = 0; i < expected.size() && i < drawn.colors.size(); ++i)
        if (drawn.colors[i] != expected[i])
            return QStringLiteral("first difference at x %1, y %2: drawn %3, expected %4")
                .arg(i % drawn.width)
                .arg(i / drawn.width)
                .arg(int(drawn.colors[i]))
                .arg(int(expected[i]));
    return QStringLiteral("sizes %1 and %2").arg(drawn.colors.size()).arg(expected.size());
}

QStringList wordsOf(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QStringList documentWords(const std::vector<Paragraph>& paragraphs) {
    QStringList words;
    for (const Paragraph& paragraph : paragraphs)
        words << wordsOf(paragraph.text());
    return words;
}

QStringList layoutWords(const layout::DocumentLayout& pages) {
    QStringList words;
    for (const layout::Page& page : pages.pages)
        for (const layout::Line& line : page.body)
            words << wordsOf(line.text());
    return words;
}

// Runs a poppler tool; skips the test when it is not installed, fails when it fails.
#define POPPLER(tool, arguments)                                                                   \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(tool).isEmpty())                                        \
            QSKIP(tool " is not installed (Debian: poppler-utils)");                               \
        QProcess process;                                                                          \
        process.start(tool, arguments);                                                            \
        QVERIFY2(process.waitForFinished(60000), tool " did not finish within a minute");          \
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,          \
                 qPrintable(tool ": " + process.readAllStandardError()));                          \
    } while (false)

} // namespace

class DocumentPagesTest : public QObject {
    Q_OBJECT

private slots:
    // The real fonts read by their records: the id, each size's baseline, height and strike,
    // the record lengths their own (one font's info block holds text in place of them).
    void realFonts() {
        const geosfont::Font shilling = realFont("SHILLING.cvt");
        QCOMPARE(shilling.id, 173);
        QCOMPARE(shilling.summary(), QStringLiteral("id 173, 10, 12 and 24 pt"));
        QVERIFY(shilling.dropped.isEmpty());
        const struct {
            const char* file;
            int size, baseline, height, bytesPerRow, lastX;
        } rows[] = {
            {"SHILLING.cvt", 10, 7, 10, 68, 531},
            {"SHILLING.cvt", 12, 9, 12, 99, 780},
            {"SHILLING.cvt", 24, 18, 24, 160, 1271},
            {"81_Assembler.cvt", 8, 7, 8, 97, 768},
            // Its strike starts at 204, and its info block's lengths are text.
            {"fnt.GEOS_64.de.cvt", 9, 6, 9, 61, 473},
        };
        for (const auto& row : rows) {
            const geosfont::Font font = realFont(row.file);
            const geosfont::Strike* strike = font.strike(row.size);
            QVERIFY2(strike, row.file);
            QCOMPARE(strike->baseline, row.baseline);
            QCOMPARE(strike->height, row.height);
            QCOMPARE(strike->bytesPerRow, row.bytesPerRow);
            QCOMPARE(strike->bits.size(), row.bytesPerRow * row.height);
            QCOMPARE(strike->index.back(), row.lastX);
        }
        QCOMPARE(realFont("81_Assembler.cvt").summary(), QStringLiteral("id 129, 8 pt"));
        QCOMPARE(realFont("fnt.GEOS_64.de.cvt").summary(), QStringLiteral("id 173, 9 pt"));
        // The 8-point assembler font is fixed-width: every character 8 pixels.
        const geosfont::Font assembler = realFont("81_Assembler.cvt");
        const geosfont::Strike* fixed = assembler.strike(8);
        QCOMPARE(fixed->width('A'), 8);
        QCOMPARE(fixed->width('i'), 8);
        QCOMPARE(fixed->width(0x1F), 0);
        QCOMPARE(fixed->width(0x80), 0);
    }

    // Damaged records: each size refused with its reason, the others kept; a file with no
    // readable size, or no font at all, refused.
    void damagedFonts() {
        const auto cvtFont = cvt::read(readFile(QFINDTESTDATA("data/fonts/SHILLING.cvt")));
        QVERIFY(cvtFont.ok());
        const GeosFile good = cvtFont->file;
        const QByteArray record10 = good.records[10].bytes;

        const struct {
            const char* name;
            QByteArray record;
            const char* reason;
        } rows[] = {
            {"header cut", record10.left(5), "shorter than the 8 bytes"},
            {"strike cut", record10.left(record10.size() - 1), "runs past the record's 881"},
            {"index past the end", record10.left(4) + word(900) + record10.mid(6),
             "its index at 900 runs past"},
            {"no rows", record10.left(3) + bytes({0}) + record10.mid(4), "its strike is empty"},
        };
        for (const auto& row : rows) {
            GeosFile file = good;
            file.records[10].bytes = row.record;
            const auto font = geosfont::read(file);
            QVERIFY2(font.ok(), row.name);
            QVERIFY2(!font->strike(10), row.name);
            QVERIFY2(font->strike(12) && font->strike(24), row.name);
            QCOMPARE(font->dropped.size(), 1);
            QVERIFY2(font->dropped.first().startsWith("10 pt: ") &&
                         font->dropped.first().contains(row.reason),
                     qPrintable(font->dropped.first()));
        }

        // An index that goes back empties the character before; one past the strike's width
        // is held at its edge.
        QByteArray wild = record10;
        wild.replace(8 + 2 * ('b' - 0x20), 2, word(0));
        wild.replace(8 + 2 * ('z' - 0x20), 2, word(60000));
        const auto strike = geosfont::readStrike(wild, 10);
        QVERIFY(strike.ok());
        QCOMPARE(strike->width('a'), 0);
        QCOMPARE(strike->index['z' - 0x20], 68 * 8);
        for (int code = 0x20; code < 0x80; ++code)
            for (int x = -1; x <= strike->width(std::uint8_t(code)); ++x)
                static_cast<void>(strike->pixel(std::uint8_t(code), x, 3));

        GeosFile none = good;
        for (int size : {10, 12, 24})
            none.records[std::size_t(size)].bytes = QByteArray(4, '\0');
        const auto refused = geosfont::read(none);
        QVERIFY(!refused.ok());
        QVERIFY2(refused.error().startsWith("No point size of this GEOS font can be read: 10 pt"),
                 qPrintable(refused.error()));
        GeosFile document = good;
        document.setGeosType(7);
        QCOMPARE(geosfont::read(document).error(),
                 QStringLiteral("This is no GEOS font: a font is a VLIR file of GEOS type 8, "
                                "and this one is of type 7"));
    }

    // A page of each version, its styles and ruler drawn with the real font, pixel for pixel
    // against the page drawn here from the strike.
    void pagesDrawnFromTheStrike_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("V1.x") << int(GeoWriteVersion::V1);
        QTest::newRow("V2.0") << int(GeoWriteVersion::V20);
        QTest::newRow("V2.1") << int(GeoWriteVersion::V21);
    }
    void pagesDrawnFromTheStrike() {
        QFETCH(int, version);
        const auto v = GeoWriteVersion(version);
        const FontBook book = shillingBook();
        const geosfont::Strike& ten = *book.strike({kShilling, 10});
        const geosfont::Strike& twelve = *book.strike({kShilling, 12});
        const int shift = v == GeoWriteVersion::V21 ? 80 : 0;
        const int left = 16 + shift, indent = v == GeoWriteVersion::V1 ? left : 40 + shift;
        const int tab = 200 + shift;
        const QByteArray start = v == GeoWriteVersion::V1 ? v1Ruler(left, 300 + shift, {tab})
                                                          : ruler(left, 300 + shift, {tab}, indent);
        // Plain, bold and underlined at 10 points, then after the TAB reversed at 12; then
        // italic, outline, superscript and subscript.
        const QByteArray text =
            font(kShilling, 10) + "abc" + font(kShilling, 10, 0x40) + "de" +
            font(kShilling, 10, 0x80) + "fg" + "\t" + font(kShilling, 12, 0x20) + "hi\r" +
            font(kShilling, 10, 0x10) + "jk" + font(kShilling, 10, 0x08) + "mn" +
            font(kShilling, 10, 0x04) + "op" + font(kShilling, 10, 0x02) + "qr\r";
        Made made;
        made.version = v;
        made.pages = {start + text};
        made.pageHeight = 100;
        made.headerHeight = v == GeoWriteVersion::V20 ? 20 : 0;
        const Document document = documentOf(made);
        QCOMPARE(int(document.pages.size()), 1);
        const layout::DocumentLayout pages = layout::layOut(document, book);
        QCOMPARE(int(pages.pages.size()), 1);
        QVERIFY(pages.standIns.empty());

        const int width = v == GeoWriteVersion::V21 ? 640 : 480;
        HandPage hand(width, 100);
        // Line 1: 10 and 12 points: 10 rows above the baseline and its own, 2 below, 2 apart.
        const int top = made.headerHeight;
        int baseline = top + 9;
        int x = hand.text(ten, "abc", indent, baseline, 0);
        x = hand.text(ten, "de", x, baseline, 0x40);
        hand.text(ten, "fg", x, baseline, 0x80);
        hand.text(twelve, "hi", tab, baseline, 0x20);
        // Line 2, 14 rows on, a paragraph of its own at the indent: outline adds a row above
        // and below the 10 points' 8 and 2.
        baseline = top + 14 + 8;
        x = hand.text(ten, "jk", indent, baseline, 0x10);
        x = hand.text(ten, "mn", x, baseline, 0x08);
        x = hand.text(ten, "op", x, baseline, 0x04);
        hand.text(ten, "qr", x, baseline, 0x02);

        const pagePicture::Pixels drawn = pagePicture::draw(pages.pages[0], document, book);
        QCOMPARE(drawn.width, width);
        QCOMPARE(drawn.height, 100);
        QVERIFY2(drawn.colors == hand.pixels(), qPrintable(firstDifference(drawn, hand.pixels())));
        QCOMPARE(pages.pages[0].body.size(), std::size_t(2));
        QCOMPARE(pages.pages[0].body[0].text(), QStringLiteral("abcdefg\thi"));
    }

    // A paragraph's lines break where the font's widths fill them, as a greedy fill by the
    // widths computed here gives them, in each alignment.
    void lineBreaks_data() {
        QTest::addColumn<int>("justification");
        QTest::addColumn<int>("right");
        QTest::newRow("left") << 0 << 239;
        QTest::newRow("centre") << 1 << 239;
        QTest::newRow("right") << 2 << 239;
        QTest::newRow("justified") << 3 << 239;
        QTest::newRow("narrow") << 0 << 140;
        // A right margin past the page's edge is held at it.
        QTest::newRow("past the page") << 3 << 900;
    }
    void lineBreaks() {
        QFETCH(int, justification);
        QFETCH(int, right);
        const FontBook book = shillingBook();
        const geosfont::Strike& ten = *book.strike({kShilling, 10});
        const QByteArray paragraph =
            "the quick brown fox jumps over the lazy dog and a very "
            "abcdefghijklmnopqrtuvwxyzabcdefghijklmnopqrtuvwxyz word then more";
        const int left = 20;
        Made made;
        made.pages = {ruler(left, right, {}, 0, justification) + font(kShilling, 10) + paragraph +
                      "\r"};
        const Document document = documentOf(made);
        const layout::DocumentLayout pages = layout::layOut(document, book);
        right = std::min(right, 639);

        // The greedy fill: words while they end by the right margin, a word wider than a line
        // cut where its next character would pass it.
        const auto widthOf = [&](const QByteArray& text) {
            int w = 0;
            for (char c : text)
                w += ten.width(std::uint8_t(c));
            return w;
        };
        QList<QByteArray> expected;
        QByteArray line;
        for (QByteArray w : paragraph.split(' ')) {
            for (;;) {
                const QByteArray tried = line.isEmpty() ? w : line + ' ' + w;
                if (left + widthOf(tried) <= right + 1) {
                    line = tried;
                    break;
                }
                if (!line.isEmpty()) {
                    expected << line;
                    line.clear();
                    continue;
                }
                int fit = 1;
                while (fit < w.size() && left + widthOf(w.left(fit + 1)) <= right + 1)
                    ++fit;
                expected << w.left(fit);
                w = w.mid(fit);
            }
        }
        expected << line;

        const std::vector<layout::Line>& lines = pages.pages[0].body;
        QCOMPARE(int(lines.size()), int(expected.size()));
        for (int n = 0; n < int(lines.size()); ++n) {
            const layout::Line& laid = lines[std::size_t(n)];
            QCOMPARE(laid.text().toLatin1(), expected[n]);
            QCOMPARE(laid.top, n * 12);
            const int used = widthOf(expected[n]);
            const int free = right + 1 - left - used;
            const bool last = n + 1 == int(lines.size());
            const int firstX = justification == 1   ? left + free / 2
                               : justification == 2 ? left + free
                                                    : left;
            QCOMPARE(laid.runs.front().x, firstX);
            const layout::GlyphRun& run = laid.runs.back();
            const int end = run.x + run.width;
            if (justification == 3 && !last && expected[n].contains(' '))
                QCOMPARE(end, right + 1);
            else if (justification != 3)
                QCOMPARE(end, firstX + used);
        }
    }

    // Tab stops, a decimal tab, the first-line indent and line spacing.
    void rulerPlaces() {
        const FontBook book = shillingBook();
        const geosfont::Strike& ten = *book.strike({kShilling, 10});
        const int decimal = 0x8000 | 200;
        Made made;
        made.pages = {ruler(10, 400, {100, decimal}, 30, 0x04) + font(kShilling, 10) +
                      "ab\tcd\t12.34 and on past the right margin, which wraps this line\rxy\r"};
        const Document document = documentOf(made);
        const layout::DocumentLayout pages = layout::layOut(document, book);
        const std::vector<layout::Line>& lines = pages.pages[0].body;
        QCOMPARE(lines.size(), std::size_t(3));
        const std::vector<layout::GlyphRun>& runs = lines[0].runs;
        QCOMPARE(runs.size(), std::size_t(3));
        QCOMPARE(runs[0].x, 30);
        QCOMPARE(runs[1].x, 100);
        // The decimal point stands at the stop.
        QCOMPARE(runs[2].x + runs[2].offsets[2], 200);
        QCOMPARE(runs[2].x, 200 - ten.width('1') - ten.width('2'));
        // One and a half lines: (8 + 2 + 2) * 1.5; the paragraph's next line at the left
        // margin, the next paragraph's first at the indent.
        QCOMPARE(lines[1].top, 18);
        QCOMPARE(lines[1].runs[0].x, 10);
        QCOMPARE(lines[2].text(), QStringLiteral("xy"));
        QCOMPARE(lines[2].runs[0].x, 30);
    }

    // The header on every page but a title page, its PAGE the page's number; lines that do not
    // fit a page go on to one after it, none lost.
    void headersAndPagesThatOverflow() {
        const FontBook book = shillingBook();
        Made made;
        QByteArray many;
        for (int n = 0; n < 12; ++n)
            many += "line " + QByteArray::number(n) + "\r";
        made.pages = {ruler(0, 479) + font(kShilling, 10) + many,
                      ruler(0, 479) + font(kShilling, 10) + "last\r"};
        made.pageHeight = 100;
        made.headerHeight = 16;
        made.header = ruler(0, 479) + font(kShilling, 10) + "PAGE of PAGES";
        const Document document = documentOf(made);
        const layout::DocumentLayout pages = layout::layOut(document, book);
        // 84 rows hold 7 lines of 12.
        QCOMPARE(int(pages.pages.size()), 3);
        QCOMPARE(pages.pages[0].body.size(), std::size_t(7));
        QCOMPARE(pages.pages[1].body.size(), std::size_t(5));
        QVERIFY(pages.pages[1].continued);
        QCOMPARE(pages.pages[1].record, 0);
        QCOMPARE(pages.pages[2].record, 1);
        QCOMPARE(pages.pages[1].body[0].top, 16);
        QCOMPARE(layoutWords(pages), documentWords(document.pages[0].paragraphs) +
                                         documentWords(document.pages[1].paragraphs));
        for (int n = 0; n < 3; ++n)
            QCOMPARE(pages.pages[std::size_t(n)].header.at(0).text(),
                     QStringLiteral("%1 of PAGES").arg(n + 1));
        // A title page shows no header, and its text starts where the others' does.
        made.titlePage = true;
        const layout::DocumentLayout titled = layout::layOut(documentOf(made), book);
        QVERIFY(titled.pages[0].header.empty());
        QCOMPARE(titled.pages[0].body[0].top, 16);
        QCOMPARE(titled.pages[1].header.at(0).text(), QStringLiteral("2 of PAGES"));
    }

    // The system font and fonts not found are laid out in the stand-in's widths and said.
    void standIns() {
        const FontBook book = shillingBook();
        Made made;
        made.pages = {ruler(0, 479) + font(0, 9) + "system " + font(99, 10) + "missing " +
                      font(kShilling, 11) + "no size " + font(kShilling, 10) + "held\r"};
        const Document document = documentOf(made);
        const layout::DocumentLayout pages = layout::layOut(document, book);
        const std::vector<FontKey> expected{{0, 9}, {99, 10}, {kShilling, 11}};
        QVERIFY(pages.standIns == expected);
        QCOMPARE(layout::standInNote(pages, book),
                 QStringLiteral("drawn in DejaVu Sans Mono in place of: the system font at 9 "
                                "pt, font 99 at 10 pt, font 173 (SHILLING) at 11 pt"));
        const std::vector<layout::GlyphRun>& runs = pages.pages[0].body[0].runs;
        QCOMPARE(runs.size(), std::size_t(4));
        QCOMPARE(runs[0].width, 7 * standIn::advance(9));
        QCOMPARE(runs[1].x, 7 * standIn::advance(9));
        QVERIFY(runs[0].standIn && runs[1].standIn && runs[2].standIn && !runs[3].standIn);
        // Drawn, the stand-in's ink stays on its line.
        const pagePicture::Pixels drawn = pagePicture::draw(pages.pages[0], document, book);
        int inked = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                if (drawn.at(x, y) == 0) {
                    ++inked;
                    QVERIFY2(y < pages.pages[0].body[0].height, qPrintable(QString::number(y)));
                }
        QVERIFY(inked > 50);
    }

    // The PDF: pdftotext reads each line's text, and pdftoppm draws the pages as the PNG files
    // show them.
    void pdfThroughPoppler() {
        const FontBook book = shillingBook();
        Made made;
        made.pages = {ruler(0, 300, {150}) + font(kShilling, 10) +
                          "the quick brown fox jumps over the lazy dog\tand tab\r" +
                          font(kShilling, 12, 0x40) + "bold line\r",
                      ruler(0, 300) + font(0, 9) + "Stand-in (1) & \\ back\r"};
        made.pageHeight = 120;
        const Document document = documentOf(made);
        const layout::DocumentLayout pages = layout::layOut(document, book);
        QCOMPARE(int(pages.pages.size()), 2);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath("pages.pdf");
        QVERIFY(writeFile(pdf, documentPages::pdfFile(document, pages, book, 1, "Pages")));

        const QString text = folder.filePath("pages.txt");
        POPPLER("pdftotext", (QStringList{"-layout", pdf, text}));
        const QStringList read = QString::fromUtf8(readFile(text)).split('\f');
        QCOMPARE(read.size(), 3); // two pages, and the empty rest after the last form feed
        for (int n = 0; n < 2; ++n) {
            QStringList lines;
            for (const layout::Line& line : pages.pages[std::size_t(n)].body)
                lines << wordsOf(line.text()).join(' ');
            QStringList got;
            for (const QString& line : read[n].split('\n', Qt::SkipEmptyParts))
                got << wordsOf(line).join(' ');
            QVERIFY2(got == lines, qPrintable(got.join('|') + " against " + lines.join('|')));
        }
        QCOMPARE(read[1].trimmed(), QStringLiteral("Stand-in (1) & \\ back"));

        // At four times the points' resolution each picture's pixel is four device pixels
        // square, drawn without smoothing: the PNG at scale 4.
        POPPLER("pdftoppm", (QStringList{"-r", "288", "-png", pdf, folder.filePath("drawn")}));
        QString failure;
        const std::vector<QByteArray> pngs =
            documentPages::pngFiles(document, pages, book, 4, failure);
        QCOMPARE(int(pngs.size()), 2);
        for (int n = 0; n < 2; ++n) {
            const QImage drawn(folder.filePath(QStringLiteral("drawn-%1.png").arg(n + 1)));
            const QImage png = QImage::fromData(pngs[std::size_t(n)]);
            QCOMPARE(drawn.size(), QSize(pages.pages[0].width * 4, 120 * 4));
            QCOMPARE(png.size(), drawn.size());
            QVERIFY(drawn.convertToFormat(QImage::Format_RGB32) ==
                    png.convertToFormat(QImage::Format_RGB32));
        }
    }

    // Every geoWrite document of the real disk laid out and drawn with its fonts stood in for,
    // and with the real font its sources are written in: nothing of the text lost.
    void realDiskDocuments() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString disk = folder.filePath("geos.d64");
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), disk));
        FileLayer& files = FileLayer::system();
        const QStringList names = {
            "README.TXT.usr",    "ass.SD2RTC.src.usr", "config.SDRTC.de.usr", "config.SDRTC.en.usr",
            "src.geoSD2RTC.usr", "src.geoRTC2SD.usr",  "inc.SD2RTC.usr",      "TopSym.usr",
            "TopSym.MP3.usr",    "TopSym.SYS.usr"};
        for (const QString& name : names) {
            const Location where = Location::inImage(disk, name);
            const auto file = readGeosFile(files, where);
            QVERIFY2(file.ok(), qPrintable(name));
            const auto document = geowrite::read(*file);
            QVERIFY2(document.ok(), qPrintable(name));
            for (bool withFonts : {false, true}) {
                const FoundFonts fonts =
                    findFonts(files, where, withFonts ? QFINDTESTDATA("data/fonts") : QString(),
                              fontIdsOf(*document));
                QVERIFY2(fonts.notes.isEmpty(), qPrintable(fonts.notes.join('\n')));
                const layout::DocumentLayout pages = layout::layOut(*document, fonts.book);
                QVERIFY(pages.pages.size() >= document->pages.size());
                QStringList expected;
                for (const Page& page : document->pages)
                    expected << documentWords(page.paragraphs);
                QCOMPARE(layoutWords(pages), expected);
                const bool assembler = std::find(pages.standIns.begin(), pages.standIns.end(),
                                                 FontKey{129, 8}) != pages.standIns.end();
                QCOMPARE(assembler,
                         !withFonts && fontIdsOf(*document).count(129) && name != "TopSym.usr");
                for (const layout::Page& page : pages.pages) {
                    const pagePicture::Pixels drawn =
                        pagePicture::draw(page, *document, fonts.book);
                    QCOMPARE(drawn.colors.size(), qsizetype(page.width) * page.height);
                }
            }
        }
    }

    // Fonts are found on the document's own disk or in its folder first, then in the place
    // given; of two fonts of one id the first found keeps its sizes.
    void fontsFound() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        FileLayer& files = FileLayer::system();
        const QString fonts = QFINDTESTDATA("data/fonts");
        const std::set<int> wanted{129, 173};
        // In a folder: sorted by name, fnt.GEOS 64.de comes before SHILLING.
        const FoundFonts beside =
            findFonts(files, Location::file(fonts + "/doc.cvt"), QString(), wanted);
        QVERIFY(beside.notes.isEmpty());
        QCOMPARE(beside.book.ids(), (std::vector<int>{129, 173}));
        QCOMPARE(beside.book.font(173)->name, QByteArray("fnt.GEOS 64.de"));
        QCOMPARE(beside.book.font(173)->summary(), QStringLiteral("id 173, 9, 10, 12 and 24 pt"));
        // Only the ids wanted are read.
        const FoundFonts one =
            findFonts(files, Location::file(fonts + "/doc.cvt"), QString(), {129});
        QCOMPARE(one.book.ids(), std::vector<int>{129});

        // On the document's disk: SHILLING written there wins over the folder's 173.
        const QString disk = folder.filePath("geos.d64");
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), disk));
        QVERIFY(QFile::setPermissions(disk, QFile::ReadOwner | QFile::WriteOwner));
        const auto shilling = cvt::read(readFile(fonts + "/SHILLING.cvt"));
        QVERIFY(writeGeosFile(files, Location::inImage(disk, "SHILLING"), shilling->file).ok());
        const FoundFonts onDisk =
            findFonts(files, Location::inImage(disk, "README.TXT.usr"), fonts, wanted);
        QVERIFY(onDisk.notes.isEmpty());
        QCOMPARE(onDisk.book.font(173)->name, QByteArray("SHILLING"));
        QCOMPARE(onDisk.book.font(173)->summary(), QStringLiteral("id 173, 9, 10, 12 and 24 pt"));
        QVERIFY(onDisk.book.font(129));

        // A place that is not there, or no folder or image, is said; a damaged font too.
        const FoundFonts missing =
            findFonts(files, Location::standardStream(), folder.filePath("nowhere"), wanted);
        QCOMPARE(missing.notes, QStringList{folder.filePath("nowhere") + ": It does not exist"});
        QVERIFY(writeFile(folder.filePath("plain.txt"), "x"));
        QCOMPARE(findFonts(files, Location::standardStream(), folder.filePath("plain.txt"), wanted)
                     .notes,
                 QStringList{folder.filePath("plain.txt") +
                             ": It is neither a folder nor a disk image"});
        GeosFile damaged = shilling->file;
        damaged.records[12].bytes.truncate(100);
        QVERIFY(writeFile(folder.filePath("bad.cvt"), cvt::build(damaged)));
        const FoundFonts bad =
            findFonts(files, Location::file(folder.filePath("doc.cvt")), QString(), wanted);
        QCOMPARE(bad.notes.size(), 1);
        QVERIFY2(bad.notes.first().startsWith(folder.filePath("bad.cvt") + ": 12 pt: its"),
                 qPrintable(bad.notes.first()));
        QVERIFY(bad.book.strike({173, 10}));
    }

    // The command: a PNG file a page named from -o, or one PDF; the status names the
    // stand-ins; refusals that write nothing; the pages land together or not at all.
    void command() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Made made;
        made.pages = {ruler(0, 479) + font(kShilling, 10) + "one\r",
                      ruler(0, 479) + font(0, 9) + "two\r"};
        QVERIFY(writeFile(folder.filePath("doc.cvt"), cvt::build(geoWriteFile(made))));
        const QString fonts = QFINDTESTDATA("data/fonts");
        const ProgramRun png = textconvert({"--document", "doc.cvt", "--format", "png", "-o",
                                            "page.png", "--fonts", fonts, "--scale", "2"},
                                           {}, folder.path());
        QCOMPARE(png.status, 0);
        QCOMPARE(QString::fromUtf8(png.err),
                 QStringLiteral("textconvert: doc.cvt: warning: drawn in DejaVu Sans Mono in "
                                "place of: the system font at 9 pt\n"));
        QVERIFY(!QFile::exists(folder.filePath("page.png")));
        for (int n : {1, 2})
            QCOMPARE(QImage(folder.filePath(QStringLiteral("page-%1.png").arg(n))).size(),
                     QSize(1280, 1504));
        QVERIFY(!QFile::exists(folder.filePath("page-3.png")));

        const ProgramRun pdf = textconvert(
            {"--document", "doc.cvt", "--format", "pdf", "-o", "doc.pdf", "--fonts", fonts}, {},
            folder.path());
        QCOMPARE(pdf.status, 0);
        QVERIFY(readFile(folder.filePath("doc.pdf")).startsWith("%PDF-1.4"));
        const ProgramRun toOut =
            textconvert({"--document", "doc.cvt", "--format", "pdf"}, {}, folder.path());
        QCOMPARE(toOut.status, 0);
        QVERIFY(toOut.out.startsWith("%PDF-1.4") && toOut.out.endsWith("%%EOF\n"));
        QVERIFY(QDir().mkpath(folder.filePath("out")));
        QCOMPARE(textconvert({"--document", "doc.cvt", "--format", "png", "-d", "out"}, {},
                             folder.path())
                     .status,
                 0);
        QVERIFY(QFile::exists(folder.filePath("out/doc-1.png")));
        QVERIFY(QFile::exists(folder.filePath("out/doc-2.png")));

        const struct {
            QStringList arguments;
            int status;
            const char* error;
        } refusals[] = {
            {{"--document", "doc.cvt", "--format", "png"},
             1,
             "textconvert: standard output: PNG pages are files of their own: give -o or -d\n"},
            {{"--document", "doc.cvt", "--format", "png", "--scale", "9", "-o", "x.png"},
             2,
             "textconvert: --scale needs a whole number from 1 to 8, not '9'; try 'textconvert "
             "--help'\n"},
            {{"--document", "doc.cvt", "doc.cvt", "--format", "pdf", "-o", "x.png"},
             1,
             "textconvert: x.png: A PDF file holds one document: give one FILE, or -d\n"},
            {{"--document", "doc.cvt", "--scale", "2"},
             2,
             "textconvert: --scale goes with --format png or pdf; try 'textconvert --help'\n"},
            // The pages are named by their files, -o's own name being none of them.
            {{"--document", "doc.cvt", "missing.cvt", "--format", "png", "-o", "x.png"},
             1,
             "textconvert: doc.cvt: warning: drawn in DejaVu Sans Mono in place of: the system "
             "font at 9 pt, font 173 at 10 pt\n"
             "textconvert: missing.cvt: No such file or directory\n"
             "textconvert: x-1.png: Not written, because an input failed\n"},
        };
        for (const auto& refusal : refusals) {
            const ProgramRun run = textconvert(refusal.arguments, {}, folder.path());
            QCOMPARE(run.status, refusal.status);
            QCOMPARE(QString::fromUtf8(run.err), QString::fromUtf8(refusal.error));
            QVERIFY(!QFile::exists(folder.filePath("x.png")) &&
                    !QFile::exists(folder.filePath("x-1.png")));
        }

        // A page that cannot land keeps every page as it was.
        QVERIFY(writeFile(folder.filePath("kept-1.png"), "old"));
        QVERIFY(QDir().mkpath(folder.filePath("kept-2.png")));
        const ProgramRun blocked = textconvert(
            {"--document", "doc.cvt", "--format", "png", "-o", "kept.png"}, {}, folder.path());
        QCOMPARE(blocked.status, 1);
        QVERIFY2(blocked.err.endsWith("textconvert: kept-2.png: Is a directory\n"
                                      "textconvert: kept-1.png: Not written, because kept-2.png "
                                      "could not be written\n"),
                 blocked.err.constData());
        QCOMPARE(readFile(folder.filePath("kept-1.png")), QByteArray("old"));
    }
};

QTEST_MAIN(DocumentPagesTest)
#include "tst_document_pages.moc"
