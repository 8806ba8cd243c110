/*
 * Turns the bytes of a text file of unknown layout into a one-page document, in two passes. The
 * first pass counts bytes by class; from those counts the code picks screen codes or PETSCII,
 * refuses what reads too poorly as either, and settles the paragraph mark. The second pass relies
 * on these choices: it cuts paragraphs at the mark and turns every other byte into a character or
 * a braced name. The helpers at the top define what counts as text and as a letter, so they steer
 * both the choice and the output.
 */
#include "document/GenericReader.h"

#include "convert/NamedCodes.h"
#include "convert/PetsciiUnicodeTables.h"
#include "document/ScreenCodes.h"

#include <array>

namespace generic {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kArrow = 0x1F; // ← in screen codes
constexpr std::uint8_t kReverseOn = 0x12, kReverseOff = 0x92;

bool isPetsciiText(std::uint8_t c) {
    return (c >= 0x20 && c <= 0x5D) || (c >= 0xC1 && c <= 0xDA);
}
bool isPetsciiLetter(std::uint8_t c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0xC1 && c <= 0xDA);
}
bool isScreenText(std::uint8_t c) {
    return c < 0x80 && !screencodes::textOf(c).isNull();
}
bool isScreenLetter(std::uint8_t c) {
    return (c >= 0x01 && c <= 0x1A) || (c >= 0x41 && c <= 0x5A);
}

// PETSCII text in the lower/upper-case set as the set prints it: $41-$5A lower case, $C1-$DA
// capitals, the signs and digits, [ £ and ]; a null character for any other code.
QChar petsciiTextOf(std::uint8_t c) {
    return isPetsciiText(c) ? QChar(char16_t(kLowerUpper[c])) : QChar();
}

QString braced(std::uint8_t petscii) {
    return QString::fromLatin1(namedSpellingOf(petscii));
}

} // namespace

Expected<Read, QString> read(QByteArrayView bytes, bool isPrg) {
    // A program of exactly two bytes is all load address and is refused as empty; one of a single
    // byte keeps it as text.
    const QByteArrayView text = isPrg && bytes.size() >= 2 ? bytes.sliced(2) : bytes;
    if (text.isEmpty())
        return unexpected(QStringLiteral("This file holds no text."));
    qsizetype screenText = 0, screenLetters = 0, petsciiText = 0, petsciiLetters = 0, crs = 0;
    std::array<qsizetype, 256> counts{};
    for (const char byte : text) {
        const std::uint8_t c = std::uint8_t(byte);
        ++counts[c];
        screenText += isScreenText(c);
        screenLetters += isScreenLetter(c);
        // CR counts as readable in PETSCII, but the comparison with screen codes below takes the
        // CRs out again.
        petsciiText += isPetsciiText(c) || c == kCr;
        petsciiLetters += isPetsciiLetter(c);
        crs += c == kCr;
    }
    // Screen-code text has many bytes $01-$1A (lower-case letters) and few CRs; PETSCII text
    // has its lower-case letters at $41-$5A and CRs ending its lines.
    const qsizetype lowerScreen = [&] {
        qsizetype n = 0;
        for (int c = 0x01; c <= 0x1A; ++c)
            n += counts[c];
        return n;
    }();
    // The low letters need to be more than half as many as the PETSCII letters: 30 against 50
    // passes, since 30 > 50 - 30. Codes $41-$5A are letters in both forms, so they cannot decide
    // alone. A text with no letters at all falls to PETSCII.
    const bool screen =
        lowerScreen > petsciiLetters - lowerScreen && screenText >= petsciiText - crs;
    const qsizetype readable = screen ? screenText : petsciiText;
    const qsizetype letters = screen ? screenLetters : petsciiLetters;
    // At least 60% of the bytes must be readable and 30% letters, so 100 bytes need 60 and 30.
    // Integer products avoid rounding.
    if (readable * 10 < text.size() * 6 || letters * 10 < text.size() * 3)
        return unexpected(
            QStringLiteral("This file is text neither in screen codes nor in PETSCII: only %1% "
                           "of its bytes read as letters, digits or signs.")
                .arg(readable * 100 / text.size()));
    // The paragraph mark: CR for PETSCII; for screen codes the commonest byte that is no text,
    // or the arrow ← that several of them show at a line's end.
    int mark = kCr;
    if (screen) {
        // The value -1 equals no byte, so a text without a candidate becomes one paragraph. It is
        // tested before counts[mark] is read. On a tie the lowest code stays, as a later one must
        // be strictly commoner.
        mark = -1;
        for (int c = 0; c < 256; ++c)
            if ((!isScreenText(std::uint8_t(c)) || c == kArrow) && counts[c] > 0 &&
                (mark < 0 || counts[c] > counts[mark]))
                mark = c;
    }
    Read result;
    Document& document = result.document;
    document.kind = screen ? QStringLiteral("screen-code text") : QStringLiteral("PETSCII text");
    document.pages.emplace_back();
    Paragraph paragraph;
    bool reversed = false;
    int commands = 0;
    // Writes a name just where the state changes, so three reversed characters in a row get one
    // pair of names around them.
    const auto setReverse = [&](bool on) {
        if (on != reversed)
            paragraph.append(braced(on ? kReverseOn : kReverseOff));
        reversed = on;
    };
    for (const char byte : text) {
        const std::uint8_t c = std::uint8_t(byte);
        if (c == mark) {
            // Reverse is closed before the paragraph is stored, so that each paragraph's names
            // balance within it.
            setReverse(false);
            document.pages.back().paragraphs.push_back(std::move(paragraph));
            paragraph = Paragraph();
            continue;
        }
        if (screen) {
            setReverse(c & 0x80);
            const QChar shown = screencodes::textOf(c);
            if (shown.isNull()) {
                ++commands;
                // The names are keyed by PETSCII code, so a screen code is converted first.
                paragraph.append(braced(screencodes::petsciiOf(c)));
            } else {
                paragraph.append(QString(shown));
            }
        } else {
            const QChar shown = petsciiTextOf(c);
            if (shown.isNull()) {
                ++commands;
                paragraph.append(braced(c));
            } else {
                paragraph.append(QString(shown));
            }
        }
    }
    setReverse(false);
    // Text after the last mark still makes a paragraph, flagged as lacking its mark. A text that
    // ends with the mark adds no empty one here.
    if (!paragraph.runs.empty()) {
        paragraph.endsWithMark = false;
        document.pages.back().paragraphs.push_back(std::move(paragraph));
    }
    // The mark is printed as two hex digits: 31 gives "byte $1f".
    QString where = mark < 0
                        ? QStringLiteral("it has no paragraph mark")
                        : QStringLiteral("its paragraphs end at %1")
                              .arg(screen ? QStringLiteral("byte $%1").arg(mark, 2, 16, QChar(u'0'))
                                          : QStringLiteral("CR"));
    result.assumption =
        QStringLiteral("read as %1%2; %3%4")
            .arg(document.kind,
                 isPrg ? QStringLiteral(" after a program's load address") : QString(), where,
                 commands ? QStringLiteral(", and its format codes are shown as {names}")
                          : QString());
    return result;
}

} // namespace generic
