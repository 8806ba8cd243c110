#pragma once

#include "base/Expected.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

// Where a text read as UTF-8 went wrong, or a character that cannot be taken stood: both
// counted from 1, the column in characters.
struct UnicodeTextError {
    int line = 0, column = 0;
    QString what;
    QString text() const;
};

// UTF-8 read into characters, in blocks of any size, keeping its place between them: a byte
// order mark at the start is skipped, and every character is given with its line and column.
// A line feed, CR LF or a lone CR ends a line; its characters (both of a CR LF) are given at
// column 0 of the line it begins. Characters are Unicode's scalar values: no surrogate, none
// above U+10FFFF and no longer form than the shortest.
class Utf8Reader {
public:
    // Gives each character of the block to `take(char32_t character, int line, int column)`,
    // which returns false to stop the reading there (the rest of the block is not read). False
    // where take stopped, or at the first byte that is no UTF-8, which error() then tells; the
    // characters before it were given. After an error every later call fails again.
    template <typename Take> [[nodiscard]] bool read(QByteArrayView block, Take&& take);
    // The end of the text: false when it ends inside a character.
    [[nodiscard]] bool finish();
    const std::optional<UnicodeTextError>& error() const { return m_error; }

private:
    enum class Fault { BadStart, CutShort, NoSuchCharacter, EndsInside };
    bool fail(Fault fault, std::uint8_t byte, int line, int column);

    // The bits of a character whose bytes are still coming, how many are to come, and the
    // smallest character its length may hold.
    char32_t m_partial = 0;
    int m_missingBytes = 0;
    char32_t m_least = 0;
    int m_line = 1, m_column = 0; // the place of the last character given
    bool m_afterCr = false;
    bool m_atStart = true;
    std::optional<UnicodeTextError> m_error;
};

// A whole UTF-8 text as a QString for the document makers, which hold no character beyond
// U+FFFF: each such character stands in the text as one unit, kWideStandIn, which no text read
// holds and no document can hold, so that a maker replaces or refuses it as one character, at
// its own line and column.
struct DocumentText {
    static constexpr char16_t kWideStandIn = 0xDFFF; // a lone surrogate
    QString text;
    char32_t firstWide = 0; // the first character beyond U+FFFF; 0 when there is none
    // A maker's message with the stand-in named as the character it stands for: a maker that
    // holds no such character refuses the first.
    QString named(QString message) const;
};
Expected<DocumentText, UnicodeTextError> documentTextOf(QByteArrayView utf8);

template <typename Take> bool Utf8Reader::read(QByteArrayView block, Take&& take) {
    if (m_error)
        return false;
    const auto* in = reinterpret_cast<const std::uint8_t*>(block.data());
    const auto* const end = in + block.size();
    // The place is kept in locals while the block is read, so that writes through the caller's
    // pointers cannot make the compiler reload it, and stored back when the reading stops.
    int line = m_line, column = m_column;
    bool afterCr = m_afterCr, atStart = m_atStart;
    const auto keep = [&] {
        m_line = line;
        m_column = column;
        m_afterCr = afterCr;
        m_atStart = atStart;
    };
    const auto give = [&](char32_t c) {
        if (atStart) [[unlikely]] {
            atStart = false;
            if (c == 0xFEFF)
                return true;
        }
        if (c == U'\n') {
            if (!afterCr)
                ++line;
            column = 0;
            afterCr = false;
        } else if (c == U'\r') {
            ++line;
            column = 0;
            afterCr = true;
        } else {
            afterCr = false;
            ++column;
        }
        if (take(c, line, column))
            return true;
        keep();
        return false;
    };
    char32_t c = m_partial;
    int missing = m_missingBytes;
    char32_t least = m_least;
    for (;;) {
        // The rest of a character begun: its continuation bytes.
        for (; missing > 0; --missing, ++in) {
            if (in == end) {
                m_partial = c;
                m_missingBytes = missing;
                m_least = least;
                keep();
                return true;
            }
            if ((*in & 0xC0) != 0x80)
                return fail(Fault::CutShort, 0, line, column);
            c = (c << 6) | (*in & 0x3F);
        }
        if (least != 0) {
            if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
                return fail(Fault::NoSuchCharacter, 0, line, column);
            least = 0;
            if (!give(c))
                return false;
        }
        // Characters of one byte, then the first byte of a longer one.
        for (;;) {
            if (in == end) {
                m_missingBytes = 0;
                m_least = 0;
                keep();
                return true;
            }
            const std::uint8_t b = *in++;
            if (b < 0x80) {
                if (!give(b))
                    return false;
                continue;
            }
            if (b >= 0xC2 && b < 0xE0) {
                c = b & 0x1F;
                missing = 1;
                least = 0x80;
            } else if (b >= 0xE0 && b < 0xF0) {
                c = b & 0x0F;
                missing = 2;
                least = 0x800;
            } else if (b >= 0xF0 && b < 0xF5) {
                c = b & 0x07;
                missing = 3;
                least = 0x10000;
            } else {
                return fail(Fault::BadStart, b, line, column);
            }
            break;
        }
    }
}
