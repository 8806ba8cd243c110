#pragma once

#include "base/Expected.h"
#include "convert/CommodoreText.h"
#include "convert/StreamRules.h"
#include "convert/Utf8Reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Unicode text in UTF-8 back to PETSCII in one character set, the inverse of the PETSCII to
// Unicode rule: each character becomes the code that prints it in the set, so that the Unicode
// text of the result is the text read. Where several codes print one character (the copies
// 96-127 of 192-223 and 224-254 of 160-190, and 126, 222 and 255), the code the keyboard types
// is taken: 192-223 and 160-191, and 222 for the π or the checkerboard. In the upper case /
// graphics set, which has no small letters, a-z become the capitals the set shows (65-90). A
// line feed, CR LF or a lone CR becomes 13; a byte order mark at the start is skipped.

// The code that prints the character in the set by that rule; nothing when none does.
std::optional<std::uint8_t> petsciiCodeOf(char32_t character, CharSet set);

// A character shown in a message: “é” (U+00E9), or U+0009 alone for one that prints nothing.
QString shownCharacter(char32_t character);

// A character with no PETSCII form that was replaced: where it first came and how often.
struct ReplacedCharacter {
    char32_t character = 0;
    int line = 0, column = 0;
    int count = 0;
};

struct UnicodeReading {
    CharSet set = CharSet::UpperGraphics;
    // The code written for a character with no form; none refuses such a character.
    std::optional<std::uint8_t> replacement;
};

// Reads the text in blocks of any size, keeping its place between them. The lower/upper case
// set's switch code, 14, is written first, so that the result prints in the set it was read
// for.
class UnicodeTextReader {
public:
    explicit UnicodeTextReader(UnicodeReading reading) : m_reading(reading) {}
    // Appends the block's codes; the error at the first character with no form (without a
    // replacement) or the first byte that is no UTF-8, with exactly the codes before it
    // appended. After an error every later call gives it again.
    Expected<void, UnicodeTextError> read(QByteArrayView utf8, QByteArray& petscii);
    // The end of the text: the error when it ends inside a character.
    Expected<void, UnicodeTextError> finish(QByteArray& petscii);
    // The characters replaced so far, each once, in the order they first came.
    const std::vector<ReplacedCharacter>& replaced() const { return m_replaced; }

private:
    // A character with no code in the set, at its place: its replacement written, or the
    // error noted.
    bool takeFormless(char32_t character, int line, int column, char*& out);
    void start(QByteArray& petscii);

    UnicodeReading m_reading;
    Utf8Reader m_utf8;
    bool m_started = false;
    bool m_afterCr = false;
    std::optional<UnicodeTextError> m_error;
    std::vector<ReplacedCharacter> m_replaced;
    std::unordered_map<char32_t, size_t> m_replacedAt; // where in m_replaced each character is
};

// A whole text read, and the characters replaced.
struct UnicodeImport {
    QByteArray petscii;
    CharSet set = CharSet::UpperGraphics;
    std::vector<ReplacedCharacter> replaced;
};
// A whole text in the set that keeps more of its characters as they are (the lower/upper case
// set for a text with small letters, the upper case set on a tie), each character with no form
// replaced by the code given.
Expected<UnicodeImport, UnicodeTextError> petsciiOfUnicodeText(QByteArrayView utf8,
                                                               std::uint8_t replacement);

// The same as a stream rule for the command line.
std::unique_ptr<StreamRule> fromUnicodeRule(UnicodeReading reading);
