#include "convert/CommodoreText.h"

#include "convert/CaseCodes.h"
#include "convert/PetsciiUnicodeTables.h"

namespace {

constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kShiftReturn = 141;

} // namespace

char32_t unicodeOf(std::uint8_t code, CharSet set) {
    return set == CharSet::UpperGraphics ? kUpperGraphics[code] : kLowerUpper[code];
}

bool printsSomething(std::uint8_t code) {
    return kUpperGraphics[code] != 0;
}

void appendUtf8(char32_t c, QByteArray& utf8) {
    if (c < 0x80) {
        utf8.append(char(c));
    } else if (c < 0x800) {
        utf8.append(char(0xC0 | (c >> 6)));
        utf8.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        utf8.append(char(0xE0 | (c >> 12)));
        utf8.append(char(0x80 | ((c >> 6) & 0x3F)));
        utf8.append(char(0x80 | (c & 0x3F)));
    } else {
        utf8.append(char(0xF0 | (c >> 18)));
        utf8.append(char(0x80 | ((c >> 12) & 0x3F)));
        utf8.append(char(0x80 | ((c >> 6) & 0x3F)));
        utf8.append(char(0x80 | (c & 0x3F)));
    }
}

void UnicodeTextWriter::write(QByteArrayView petscii, QByteArray& utf8) {
    utf8.reserve(utf8.size() + petscii.size());
    for (const char byte : petscii) {
        const auto code = std::uint8_t(byte);
        if (const char32_t c = unicodeOf(code, m_set))
            appendUtf8(c, utf8);
        else if (code == kReturn || code == kShiftReturn)
            utf8.append('\n');
        else if (code == kToLowerUpper)
            m_set = CharSet::LowerUpper;
        else if (code == kToUpperGraphics)
            m_set = CharSet::UpperGraphics;
    }
}

QByteArray unicodeTextOf(QByteArrayView petscii, CharSet start) {
    QByteArray utf8;
    UnicodeTextWriter(start).write(petscii, utf8);
    return utf8;
}
