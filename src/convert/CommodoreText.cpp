#include "convert/CommodoreText.h"

#include "convert/CaseCodes.h"
#include "convert/PetsciiUnicodeTables.h"

#include <algorithm>
#include <cstring>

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

namespace {

// What one code writes in a set: its character already in UTF-8 (a line feed for the two
// returns, nothing for the other control codes), and the set the next code is read in.
struct alignas(8) EncodedCode {
    char bytes[4];
    std::uint8_t size;
    CharSet next;
};

struct EncodedSets {
    EncodedCode codes[2][256];
};

EncodedSets encodedSets() {
    EncodedSets sets{};
    for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
        for (int code = 0; code < 256; ++code) {
            EncodedCode& encoded = sets.codes[int(set)][code];
            encoded.next = set;
            QByteArray utf8;
            if (const char32_t c = unicodeOf(std::uint8_t(code), set))
                appendUtf8(c, utf8);
            else if (code == kReturn || code == kShiftReturn)
                utf8 = "\n";
            else if (code == kToLowerUpper)
                encoded.next = CharSet::LowerUpper;
            else if (code == kToUpperGraphics)
                encoded.next = CharSet::UpperGraphics;
            std::copy(utf8.begin(), utf8.end(), encoded.bytes);
            encoded.size = std::uint8_t(utf8.size());
        }
    }
    return sets;
}

} // namespace

void UnicodeTextWriter::write(QByteArrayView petscii, QByteArray& utf8) {
    static const EncodedSets sets = encodedSets();
    // Room for the longest character each, written through a pointer and cut to what was
    // written: the loop does a copy of four bytes and an add a code, no call and no check.
    const qsizetype start = utf8.size();
    utf8.resize(start + 4 * petscii.size());
    char* out = utf8.data() + start;
    // The set in a local: the writes through `out` may alias any member.
    CharSet set = m_set;
    const EncodedCode* codes = sets.codes[int(set)];
    for (const char byte : petscii) {
        const EncodedCode& encoded = codes[std::uint8_t(byte)];
        std::memcpy(out, encoded.bytes, 4);
        out += encoded.size;
        if (encoded.next != set) {
            set = encoded.next;
            codes = sets.codes[int(set)];
        }
    }
    m_set = set;
    utf8.resize(out - utf8.constData());
}

QByteArray unicodeTextOf(QByteArrayView petscii, CharSet start) {
    QByteArray utf8;
    UnicodeTextWriter(start).write(petscii, utf8);
    return utf8;
}
