/*
 * Tells Easy Script text by its format lines and builds on the generic reading to mark them.
 * looksLike scans the raw bytes and stops at the first format line; read does not call it, but
 * lets generic::read choose the form and split the paragraphs, then rewrites those that open with
 * a reversed star. In both, a program's two-byte load address is dropped before the text is looked
 * at.
 */
#include "document/EasyScript.h"

#include "convert/NamedCodes.h"
#include "document/ScreenCodes.h"

namespace easyscript {
namespace {

constexpr std::uint8_t kReverseStarScreen = 0x2A | 0x80;
constexpr std::uint8_t kReverseOn = 0x12, kStar = 0x2A, kCr = 0x0D;

bool isScreenLetter(std::uint8_t c) {
    // Reversed letters have the top bit set, so it is dropped first: $8C counts as $0C, the letter
    // l.
    c &= 0x7F;
    return (c >= 0x01 && c <= 0x1A) || (c >= 0x41 && c <= 0x5A);
}
bool isPetsciiLetter(std::uint8_t c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0xC1 && c <= 0xDA);
}

// At `at`, a reverse "*" in either form followed by two letters.
bool formatLineAt(QByteArrayView text, qsizetype at) {
    // Past the end this gives 0, which is neither letter nor star, so a line cut short fails the
    // test without a read beyond the text.
    const auto byte = [&](qsizetype i) { return i < text.size() ? std::uint8_t(text[i]) : 0; };
    if (byte(at) == kReverseStarScreen)
        return isScreenLetter(byte(at + 1)) && isScreenLetter(byte(at + 2));
    return byte(at) == kReverseOn && byte(at + 1) == kStar && isPetsciiLetter(byte(at + 2)) &&
           isPetsciiLetter(byte(at + 3));
}

} // namespace

bool looksLike(QByteArrayView bytes, bool isPrg) {
    const QByteArrayView text = isPrg && bytes.size() >= 2 ? bytes.sliced(2) : bytes;
    // A format line opens the text or follows a byte that ends a line in either form.
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool lineStart = at == 0 || std::uint8_t(text[at - 1]) == kCr ||
                               std::uint8_t(text[at - 1]) >= 0xA0 ||
                               std::uint8_t(text[at - 1]) == 0x1F;
        if (lineStart && formatLineAt(text, at))
            return true;
    }
    return false;
}

Expected<generic::Read, QString> read(QByteArrayView bytes, bool isPrg) {
    auto read = generic::read(bytes, isPrg);
    if (!read)
        return read;
    const QString reverseOn = QString::fromLatin1(namedSpellingOf(kReverseOn));
    const QString reverseOff = QString::fromLatin1(namedSpellingOf(kReverseOn | 0x80));
    int lines = 0;
    for (Page& page : read->document.pages)
        for (Paragraph& paragraph : page.paragraphs) {
            QString text = paragraph.text();
            // The generic reader spells a set top bit in screen codes and the PETSCII byte $12
            // with the same name, so one test finds both forms.
            if (!text.startsWith(reverseOn + u'*'))
                continue;
            text.remove(0, reverseOn.size());
            text.replace(reverseOff, QString());
            text.replace(reverseOn, QString());
            paragraph.runs = {Run{text}};
            paragraph.formatLine = true;
            ++lines;
        }
    read->document.kind = QStringLiteral("Easy Script document");
    if (lines)
        read->assumption += QStringLiteral("; lines that start with a reverse * are its format "
                                           "lines");
    return read;
}

} // namespace easyscript
