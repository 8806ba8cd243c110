/*
 * Finds eight ASCII signs that can stand for German letters, counts how many sit inside words, and
 * turns them into the letters. Finding and counting share one lookup table, while the conversion
 * uses two parallel strings. The conversion changes each such sign it meets, wherever it stands,
 * so whether to convert must be settled before it is called.
 */
#include "document/GermanLetters.h"

#include <algorithm>
#include <array>

namespace {

// Index n here belongs to index n in kLetters, so "[" at 1 becomes Ä; both must keep the same
// order and length.
constexpr char16_t kPositions[] = u"@[\\]{|}~";
constexpr char16_t kLetters[] = u"\u00A7\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF";

bool isLowerPosition(QChar c) {
    return c == u'{' || c == u'|' || c == u'}' || c == u'~';
}
bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr auto kIsPosition = [] {
    std::array<bool, 128> table{};
    for (char c : {'@', '[', '\\', ']', '{', '|', '}', '~'})
        table[std::size_t(c)] = true;
    return table;
}();

bool isPosition(char16_t c) {
    // The test against 128 comes first, since it keeps the index inside the table.
    return c < 128 && kIsPosition[c];
}

} // namespace

bool holdsGermanPosition(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isPosition(c.unicode()); });
}

GermanSigns germanSignsOf(QStringView text) {
    GermanSigns signs;
    const auto at = [&](qsizetype i) -> char16_t {
        // Past either end a blank is given, so a sign at the text's edge has no word on that side.
        return i >= 0 && i < text.size() ? text[i].unicode() : u' ';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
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

QString germanLettersOf(const QString& text) {
    QString converted = text;
    for (QChar& c : converted) {
        const qsizetype at = c.unicode() < 128 ? QStringView(kPositions).indexOf(c) : -1;
        if (at >= 0)
            c = QChar(kLetters[at]);
    }
    return converted;
}
