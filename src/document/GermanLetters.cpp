#include "document/GermanLetters.h"

#include <array>
#include <cstring>

namespace {

constexpr char16_t kPositions[] = u"@[\\]{|}~";
constexpr char16_t kLetters[] = u"\u00A7\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF";

bool isLowerPosition(QChar c) {
    return c == u'{' || c == u'|' || c == u'}' || c == u'~';
}
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The eight positions, by code, for a scan that passes over most bytes at one look each.
constexpr auto kIsPosition = [] {
    std::array<bool, 128> table{};
    for (char c : {'@', '[', '\\', ']', '{', '|', '}', '~'})
        table[std::size_t(c)] = true;
    return table;
}();

bool isPosition(char16_t c) {
    return c < 128 && kIsPosition[c];
}

char16_t codeOf(QStringView text, qsizetype i) {
    return text[i].unicode();
}
char16_t codeOf(QByteArrayView text, qsizetype i) {
    return std::uint8_t(text[i]);
}

// From `i` on, the first place where eight bytes may hold one of the positions; the bytes
// before it hold none. With bit 5 cleared the positions fall on $40 and $5B-$5E.
qsizetype skipToPosition(QByteArrayView text, qsizetype i) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        const std::uint64_t y = x & (kOnes * 0xDF) & (kOnes * 0x7F);
        const std::uint64_t at = y ^ (kOnes * 0x40);
        const std::uint64_t isAt = (at - kOnes) & ~at & kHighs;
        const std::uint64_t between =
            (kOnes * (127 + 0x5F) - y) & ~y & (y + kOnes * (127 - 0x5A)) & kHighs;
        if (isAt | between)
            return i;
    }
    return i;
}
qsizetype skipToPosition(QStringView, qsizetype i) {
    return i;
}

template <typename View> GermanSigns countSigns(View text) {
    GermanSigns signs;
    const auto at = [&](qsizetype i) -> char16_t {
        return i >= 0 && i < text.size() ? codeOf(text, i) : u' ';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i % 8 == 0)
            i = skipToPosition(text, i);
        if (i >= text.size())
            break;
        const char16_t c = codeOf(text, i);
        if (!isPosition(c))
            continue;
        const QChar before(at(i - 1)), after(at(i + 1));
        const bool letterBefore = isAsciiLetter(before);
        const bool letterAfter = isAsciiLetter(after);
        const bool wordBefore = letterBefore || isLowerPosition(before);
        const bool wordAfter = letterAfter || isLowerPosition(after);
        const bool inWord = isLowerPosition(QChar(c)) &&
                            ((wordBefore && wordAfter && (letterBefore || letterAfter)) ||
                             (c == u'~' && letterBefore));
        ++(inWord ? signs.inWords : signs.elsewhere);
    }
    return signs;
}

} // namespace

GermanSigns germanSignsOf(QStringView text) {
    return countSigns(text);
}

GermanSigns germanSignsOf(QByteArrayView text) {
    return countSigns(text);
}

bool looksGerman(const QString& text) {
    return germanSignsOf(QStringView(text)).looksGerman();
}

QString germanLettersOf(const QString& text) {
    QString converted = text;
    for (QChar& c : converted) {
        const qsizetype at = c.unicode() < 128 ? QStringView(kPositions).indexOf(c) : -1;
        if (at >= 0)
            c = QChar(kLetters[at]);
    }
    return converted;
}
