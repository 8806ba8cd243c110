#include "document/BankStreet.h"

#include "convert/NamedCodes.h"
#include "convert/PetsciiUnicodeTables.h"

#include <algorithm>

namespace bankstreet {
namespace {

constexpr qsizetype kTextStart = 2; // after the load address
constexpr std::uint8_t kCr = 0x0D, kHardSpace = 0x8E;
constexpr std::uint8_t kEmphasis[] = {0x03, 0xF4, 0xF7, 0xF9};
const QByteArrayView kEnd("\0\0", 2);

bool isEmphasis(std::uint8_t code) {
    return std::find(std::begin(kEmphasis), std::end(kEmphasis), code) != std::end(kEmphasis);
}

// PETSCII in the lower/upper-case set as the set prints it: $41-$5A lower case, $C1-$DA and
// $61-$7A (which print alike) upper case, the signs and digits, [ £ ] ↑ and ←; a null character
// for any other code.
QChar textOf(std::uint8_t code) {
    const bool text = (code >= 0x20 && code <= 0x5F) || (code >= 0x61 && code <= 0x7A) ||
                      (code >= 0xC1 && code <= 0xDA);
    return text ? QChar(char16_t(kLowerUpper[code])) : QChar();
}

// The text, from after the load address to the two $00 bytes that end it or the file's end.
QByteArrayView textIn(QByteArrayView bytes) {
    const QByteArrayView text = bytes.sliced(kTextStart);
    const qsizetype end = text.indexOf(kEnd);
    return end < 0 ? text : text.first(end);
}

// PETSCII text: its letters at least 3 in 10 of its bytes (the single $00 bytes aside), and
// more of them than codes $01-$1A, where screen-code text keeps its lower-case letters.
bool isPetsciiText(QByteArrayView text) {
    qsizetype bytes = 0, letters = 0, lowCodes = 0;
    for (const char byte : text) {
        const std::uint8_t code = std::uint8_t(byte);
        bytes += code != 0;
        letters += textOf(code).isLetter();
        lowCodes += code >= 0x01 && code <= 0x1A && code != kCr && !isEmphasis(code);
    }
    return letters > 0 && letters * 10 >= bytes * 3 && lowCodes < letters;
}

QString named(std::uint8_t code) {
    return QString::fromLatin1(namedSpellingOf(code));
}

} // namespace

bool fits(QByteArrayView bytes) {
    if (bytes.size() < kTextStart || bytes[0] != '\0' || std::uint8_t(bytes[1]) != 0x80)
        return false;
    const QByteArrayView text = textIn(bytes);
    // An empty document is its load address and the end of its text.
    return text.isEmpty() ? bytes.sliced(kTextStart).startsWith(kEnd) : isPetsciiText(text);
}

std::optional<generic::Read> read(QByteArrayView bytes, bool isPrg) {
    if (!fits(bytes))
        return std::nullopt;
    const QByteArrayView text = textIn(bytes);
    generic::Read result;
    Document& document = result.document;
    document.kind = QStringLiteral("Bank Street Writer document");
    document.pages.emplace_back();
    Paragraph paragraph;
    int emphasis = 0, otherCodes = 0;
    for (const char byte : text) {
        const std::uint8_t code = std::uint8_t(byte);
        if (code == 0)
            continue;
        if (code == kCr) {
            document.pages.back().paragraphs.push_back(std::move(paragraph));
            paragraph = Paragraph();
        } else if (code == kHardSpace) {
            paragraph.append(QStringLiteral("\u00A0"));
        } else if (isEmphasis(code)) {
            ++emphasis;
            paragraph.append(named(code));
        } else if (const QChar c = textOf(code); !c.isNull()) {
            paragraph.append(QString(c));
        } else {
            ++otherCodes;
            paragraph.append(named(code));
        }
    }
    if (!paragraph.runs.empty()) {
        paragraph.endsWithMark = false;
        document.pages.back().paragraphs.push_back(std::move(paragraph));
    }

    QString& said = result.assumption;
    said = QStringLiteral("read by the published Bank Street Writer layout, not yet confirmed on "
                          "a real file");
    if (!isPrg)
        said += QStringLiteral(", after its load address $8000, although the file is no program");
    said += QStringLiteral("; its paragraphs end at CR, which the layout does not give");
    if (emphasis)
        said += QStringLiteral("; its emphasis codes are shown as {names}, as the layout does not "
                               "give their kind");
    if (otherCodes)
        said += QStringLiteral("; its other codes are shown as {names}");
    const qsizetype after = bytes.size() - kTextStart - text.size() - kEnd.size();
    if (after == 1)
        said += QStringLiteral("; the byte after the end of its text is not read");
    else if (after > 1)
        said += QStringLiteral("; the %1 bytes after the end of its text are not read").arg(after);
    return result;
}

} // namespace bankstreet
