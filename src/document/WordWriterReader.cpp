/*
 * Recognises a Word Writer file and turns its text into a document of one page. The first bytes
 * suggest a layout, the layout tells where the text starts, and the text itself must then look
 * like screen codes before the layout is accepted. Reading repeats that test first, then walks the
 * bytes from the same start until an end-of-text code or the last byte.
 */
#include "document/WordWriter.h"

#include "convert/NamedCodes.h"
#include "document/ScreenCodes.h"

#include <optional>

namespace wordwriter {
namespace {

constexpr int kVersion3Header = 256;
constexpr int kLongestHeader = 512;
enum Code : std::uint8_t {
    kFormatLine = 0x7A,
    kTab = 212,
    kStop = 249,
    kLineField = 250,
    kSkipField = 251,
    kEndOfRecord = 252,
    kEndOfText = 253,
    kSoftReturn = 254,
    kHardReturn = 255,
};

// Where the text starts after the layout's header; -1 when the header has no end.
qsizetype textStart(QByteArrayView seq, Layout layout) {
    switch (layout) {
    case Layout::Plain:
        return 0;
    case Layout::Version3:
        return seq.size() >= kVersion3Header ? kVersion3Header : -1;
    case Layout::Version4:
    case Layout::Version5:
        break;
    }
    // The search covers the first 512 bytes only, so a $00 far into the text is not taken for a
    // header's end. With the $00 at index 5 the text starts at 6.
    const qsizetype end = seq.first(std::min<qsizetype>(seq.size(), kLongestHeader)).indexOf('\0');
    return end < 0 ? -1 : end + 1;
}

// Whether the text bytes read as Word Writer's: screen-code text and its codes.
bool isWordWriterText(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    qsizetype readable = 0, hardReturns = 0;
    for (const char byte : text) {
        const std::uint8_t code = std::uint8_t(byte);
        hardReturns += code == kHardReturn;
        readable += code >= kStop || code == kTab || code == kFormatLine ||
                    !screencodes::textOf(code).isNull();
    }
    // At least one hard return, and nine readable bytes in ten: of 100 bytes, 90 pass and 89 fail.
    // Reverse characters are readable too, as textOf ignores bit 7.
    return hardReturns > 0 && readable * 10 >= text.size() * 9;
}

} // namespace

std::optional<Layout> layoutOf(QByteArrayView seq) {
    if (seq.isEmpty())
        return std::nullopt;
    Layout layout = Layout::Plain;
    if (std::uint8_t(seq[0]) == 0xFF) {
        layout = Layout::Version3;
    } else if (std::uint8_t(seq[0]) == 0xFE) {
        // Version 5 needs at least one $FF, then at least one digit, then the $00: FE FF 31 00
        // passes, with the digits found at index 2, while FE 31 00 is taken as Version4.
        qsizetype at = 1;
        while (at < seq.size() && std::uint8_t(seq[at]) == 0xFF)
            ++at;
        const qsizetype digits = at;
        while (at < seq.size() && seq[at] >= '0' && seq[at] <= '9')
            ++at;
        layout = digits > 1 && at > digits && at < seq.size() && seq[at] == '\0' ? Layout::Version5
                                                                                 : Layout::Version4;
    }
    const qsizetype start = textStart(seq, layout);
    // A file that is all header is refused here as well, since empty text does not pass.
    if (start < 0 || !isWordWriterText(seq.sliced(start)))
        return std::nullopt;
    return layout;
}

QString layoutName(Layout layout) {
    switch (layout) {
    case Layout::Plain:
        return QStringLiteral("Word Writer");
    case Layout::Version3:
        return QStringLiteral("Word Writer 3");
    case Layout::Version4:
        return QStringLiteral("Word Writer 4 or later");
    case Layout::Version5:
        break;
    }
    return QStringLiteral("Word Writer 5");
}

Expected<Document, QString> read(QByteArrayView seq) {
    const std::optional<Layout> layout = layoutOf(seq);
    if (!layout)
        return unexpected(QStringLiteral(
            "This is no Word Writer document: its bytes are not Word Writer's screen-code text."));
    Document document;
    document.kind = layoutName(*layout) + QStringLiteral(" document");
    document.pages.emplace_back();
    Paragraph paragraph;
    const auto endParagraph = [&] {
        document.pages.back().paragraphs.push_back(std::move(paragraph));
        paragraph = Paragraph();
    };
    bool ended = false;
    // The layout was accepted above, so textStart has a start to give and not -1.
    for (qsizetype at = textStart(seq, *layout); at < seq.size() && !ended; ++at) {
        const std::uint8_t code = std::uint8_t(seq[at]);
        switch (code) {
        case kHardReturn:
            endParagraph();
            break;
        case kSoftReturn:
            // A soft return only wraps the line: it becomes a space and the paragraph goes on.
            paragraph.append(QStringLiteral(" "), 0);
            break;
        case kEndOfText:
            ended = true;
            break;
        case kTab:
            paragraph.append(QStringLiteral("\t"), 0);
            break;
        case kStop:
            paragraph.append(QStringLiteral("{stop}"), 0);
            break;
        case kLineField:
            paragraph.append(QStringLiteral("{line field}"), 0);
            break;
        case kSkipField:
            paragraph.append(QStringLiteral("{skip field}"), 0);
            break;
        case kEndOfRecord:
            paragraph.append(QStringLiteral("{end of record}"), 0);
            break;
        case kFormatLine:
            // The check mark opens a format line only while the paragraph is empty; further on it
            // is handled as an ordinary code.
            if (paragraph.runs.empty()) {
                paragraph.formatLine = true;
                paragraph.append(QStringLiteral("\u2713"), 0);
                break;
            }
            [[fallthrough]];
        default: {
            // Bit 7 becomes the reverse style and the character is looked up without it, so 0x81
            // is an a in reverse. A graphic has no text character and is spelled out by the name
            // of its PETSCII code.
            const QChar c = screencodes::textOf(code);
            paragraph.append(
                c.isNull() ? QString::fromLatin1(namedSpellingOf(screencodes::petsciiOf(code)))
                           : QString(c),
                code & 0x80 ? kReverse : 0);
        }
        }
    }
    // Text with no hard return after it is kept, marked as having no return of its own.
    if (!paragraph.runs.empty()) {
        paragraph.endsWithMark = false;
        endParagraph();
    }
    return document;
}

} // namespace wordwriter
