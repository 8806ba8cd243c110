/*
 * Turns SpeedScript's screen codes into a paged document, and judges from byte counts whether a
 * file holds such text. Reading is one pass over the bytes: plain codes become characters, a
 * return mark closes the paragraph being built, and reverse codes act as commands. Underline
 * carries over from one paragraph to the next, while alignment and the format-line flag start
 * afresh with each.
 */
#include "document/SpeedScript.h"

#include "document/ScreenCodes.h"

namespace speedscript {
namespace {

constexpr QStringView kCommandLetters = u"walrtbsnhf@p?xmigj";
constexpr std::uint8_t kReverse = 0x80;

} // namespace

Expected<Document, QString> read(QByteArrayView bytes, bool isPrg) {
    if (isPrg && bytes.size() < 2)
        return unexpected(QStringLiteral("This is no SpeedScript document: it is shorter than a "
                                         "program's load address."));
    const QByteArrayView text = isPrg ? bytes.sliced(2) : bytes;
    Document document;
    document.kind = QStringLiteral("SpeedScript document");
    // Paragraphs go to the last page, so one must exist before the first return mark.
    document.pages.emplace_back();
    Paragraph paragraph;
    bool underline = false;
    int printerCodes = 0;
    const auto endParagraph = [&] {
        // A line that only says "next page" is the page break itself.
        if (!(paragraph.formatLine && paragraph.text() == u"n"))
            document.pages.back().paragraphs.push_back(std::move(paragraph));
        paragraph = Paragraph();
    };
    const auto append = [&](QChar c) {
        paragraph.append(QStringView(&c, 1), underline ? kUnderline : 0);
    };
    for (const char byte : text) {
        const std::uint8_t code = std::uint8_t(byte);
        if (code == kReturnMark) {
            endParagraph();
            continue;
        }
        if (!(code & kReverse)) {
            const QChar c = screencodes::textOf(code);
            append(c.isNull() ? QChar(u'\uFFFD') : c);
            continue;
        }
        const QChar letter = screencodes::textOf(code).toLower();
        // A code that appends nothing leaves the line's start open: after a reverse c, a reverse w
        // still begins a format line.
        const bool lineStart = paragraph.runs.empty() && !paragraph.formatLine;
        if (letter == u'c' || letter == u'e') {
            paragraph.ruler.alignment = letter == u'c' ? Alignment::Centre : Alignment::Right;
        } else if (letter == u'u') {
            underline = !underline;
        } else if (letter == u'#') {
            append(u'#');
        } else if (lineStart && kCommandLetters.contains(letter)) {
            // A format line: its commands as they were typed, up to the return mark.
            paragraph.formatLine = true;
            // The page is added at once, so other commands on the same line land on the new page.
            // A later n in a format line is kept as a letter and starts no page.
            if (letter == u'n') // next page: a forced page break
                document.pages.emplace_back();
            append(letter);
        } else if (paragraph.formatLine) {
            append(letter.isNull() ? QChar(u'\uFFFD') : letter);
        } else {
            ++printerCodes;
        }
    }
    // Text after the last return mark is kept as a paragraph without one; a document that ends in
    // the mark gains no empty paragraph.
    if (!paragraph.runs.empty()) {
        paragraph.endsWithMark = false;
        endParagraph();
    }
    if (printerCodes)
        document.dropped << QStringLiteral("%1 printer codes were left out").arg(printerCodes);
    return document;
}

bool looksLike(QByteArrayView prg) {
    if (prg.size() < 3)
        return false;
    qsizetype returns = 0, letters = 0, graphics = 0;
    for (qsizetype at = 2; at < prg.size(); ++at) {
        const std::uint8_t code = std::uint8_t(prg[at]);
        if (code == kReturnMark)
            ++returns;
        else if (!(code & kReverse) && screencodes::textOf(code).isLetter())
            ++letters;
        else if (!(code & kReverse) && screencodes::textOf(code).isNull())
            ++graphics;
        else if (code == 0x0D)
            return false;
    }
    const qsizetype text = prg.size() - 2;
    // Of 100 text bytes at least 51 must be letters and at most 2 graphics; reverse codes count
    // towards the 100 alone.
    return returns > 0 && letters * 2 > text && graphics * 50 <= text;
}

} // namespace speedscript
