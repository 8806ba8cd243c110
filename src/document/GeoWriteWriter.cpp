#include "document/Document.h"
#include "document/GeosDocumentFile.h"
#include "document/MadeDocument.h"
#include "document/MarkedText.h"

namespace {

constexpr int kPageLimit = 7000; // a page record stays below this many bytes
constexpr int kMostPages = 61;
constexpr int kRightMargin = 639;
constexpr char16_t kGermanLetters[] = u"\u00A7\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF";
// Each position has the same index as its letter above, "[" for Ä being the second of both, so the
// two orders have to match.
constexpr char kGermanPositions[] = "@[\\]{|}~";

// A page icon: a sheet with a folded corner and lines of text.
QByteArray documentIcon() {
    QByteArray icon;
    for (int row = 0; row < 21; ++row) {
        std::uint32_t bits = 0;
        if (row == 0 || row == 20)
            bits = 0xFFFFF0;
        else
            bits = 0x800010 | ((row % 3 == 0 && row > 1 && row < 19) ? 0x1FFF00 : 0);
        icon.append(char(bits >> 16)).append(char(bits >> 8)).append(char(bits));
    }
    return icon;
}

QByteArray ruler() {
    QByteArray bytes(27, '\0');
    const auto word = [&](int at, int value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char(value >> 8);
    };
    bytes[0] = 0x11;
    word(1, 0);
    word(3, kRightMargin);
    for (int tab = 0; tab < 8; ++tab)
        word(5 + 2 * tab, kRightMargin);
    return bytes;
}

QByteArray fontEscape(std::uint8_t style) {
    // The length is given because the bytes end in a zero, which would otherwise end the string
    // early. The word $0009 is font 0 at 9 points.
    return QByteArray("\x17\x09\x00", 3) + char(style);
}

} // namespace

Expected<GeosFile, MakeRefusal> makeGeoWrite(const QString& text, const MakeOptions& options) {
    std::vector<QByteArray> pages;
    QByteArray page;
    std::uint8_t style = 0;
    std::uint8_t paragraphStyle = 0; // the style the paragraph being made starts in
    const auto startPage = [&] { page = ruler() + fontEscape(paragraphStyle); };
    startPage();
    QByteArray paragraph; // the paragraph being made, kept whole on one page where it fits
    const auto endPage = [&](char last) {
        pages.push_back(page + last);
        startPage();
    };
    const auto placeParagraph = [&] {
        // A paragraph that does not fit starts a new page; one too long for any page is cut.
        if (page.size() + paragraph.size() + 1 >= kPageLimit && page.size() > 31)
            endPage('\x0C');
        while (page.size() + paragraph.size() + 1 >= kPageLimit) {
            const qsizetype room = kPageLimit - 1 - page.size() - 1;
            page += paragraph.left(room);
            paragraph.remove(0, room);
            endPage('\x0C');
        }
        page += paragraph;
        paragraph.clear();
        paragraphStyle = style;
    };
    // The byte a character is written as: German GEOS's letters at their positions, which
    // then hold no sign of their own; -1 for a character the document cannot hold.
    const auto codeOf = [&](char16_t c) -> int {
        if (options.germanLetters) {
            const qsizetype at = QStringView(kGermanLetters).indexOf(QChar(c));
            if (at >= 0)
                return kGermanPositions[at];
            if (c < 128 && QByteArrayView(kGermanPositions).contains(char(c)))
                return -1;
        }
        return c == u'\t' || (c >= 0x20 && c <= 0x7E) ? int(c) : -1;
    };
    MarkedChars chars(text, options.markdown);
    for (MarkedChar c; chars.next(c);) {
        if (c.kind == MarkedChar::EndOfParagraph) {
            paragraph += '\x0D';
            placeParagraph();
            continue;
        }
        if (c.kind == MarkedChar::PageBreak) {
            placeParagraph();
            endPage('\x0C');
            continue;
        }
        if (c.style != style) {
            style = c.style;
            paragraph += fontEscape(style);
        }
        int code = codeOf(c.c);
        if (code < 0) {
            // A stand-in is a character the document holds, but no TAB.
            code = options.replacement && options.replacement->unicode() != u'\t'
                       ? codeOf(options.replacement->unicode())
                       : -1;
            if (code < 0)
                return unexpected(MakeRefusal{c.line, c.column, cannotHold("geoWrite", c.c)});
        }
        paragraph += char(code);
    }
    placeParagraph();
    if (page.size() > 31 || pages.empty())
        pages.push_back(page + '\0');
    else
        pages.back().back() = '\0';
    if (int(pages.size()) > kMostPages)
        return unexpected(MakeRefusal{
            0, 0,
            QStringLiteral("The text needs %1 pages; a geoWrite document holds at most %2.")
                .arg(pages.size())
                .arg(kMostPages)});

    GeosFile file = newGeosDocument(options.name, options.date, documentIcon(), "Write Image V2.1",
                                    "geoWrite    V2.1");
    for (std::size_t n = 0; n < pages.size(); ++n)
        file.records[n] = {GeosFile::Record::State::Data, pages[n]};
    file.setInfoBytes(GeosFile::kPrivateAt, QByteArray("\x01\x00\x00\x00\x00\x00\x00\xF0\x02", 9));
    file.setBlocks(file.blocksOwned());
    return file;
}
