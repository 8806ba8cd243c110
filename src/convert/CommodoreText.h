#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// The C64's two character sets: the one it starts in, and the one code 14 switches to.
enum class CharSet : std::uint8_t { UpperGraphics, LowerUpper };

// The Unicode character a code prints as in a set; 0 for a code that prints nothing.
char32_t unicodeOf(std::uint8_t code, CharSet set);
bool printsSomething(std::uint8_t code);

// PETSCII to Unicode text in UTF-8: printable codes become their characters in the set in
// force, 13 and 141 a line feed, 14 and 142 switch the set, every other code is dropped. The
// writer keeps the set between calls, so a long stream can go through in blocks.
class UnicodeTextWriter {
public:
    explicit UnicodeTextWriter(CharSet start = CharSet::UpperGraphics) : m_set(start) {}
    // Appends the text of `petscii` to `utf8`, whose capacity grows to four bytes a code while
    // it writes: a caller writing block after block into one array reuses that room.
    void write(QByteArrayView petscii, QByteArray& utf8);
    CharSet set() const { return m_set; }

private:
    CharSet m_set;
};

QByteArray unicodeTextOf(QByteArrayView petscii, CharSet start = CharSet::UpperGraphics);

// Appends one character in UTF-8.
void appendUtf8(char32_t character, QByteArray& utf8);
