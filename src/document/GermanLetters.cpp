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

bool isLowerLetter(QChar c) {
    return c >= u'a' && c <= u'z';
}
bool isWordPart(QChar c) {
    return isAsciiLetter(c) || isLowerPosition(c);
}

// Whether a word of ASCII letters and lower positions, at least one of them, has the shape of a
// German word: two letters or more, lower case after its first character, no ß first, and not
// enclosed by signs as a bracket encloses a word.
bool isGermanShaped(QStringView word) {
    qsizetype letters = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (isAsciiLetter(c)) {
            ++letters;
            if (i > 0 && !isLowerLetter(c))
                return false;
        }
    }
    const bool signFirst = isLowerPosition(word.front()), signLast = isLowerPosition(word.back());
    return letters >= 2 && word.front() != u'~' && !(signFirst && signLast);
}

} // namespace

bool holdsGermanPosition(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isPosition(c.unicode()); });
}

GermanSigns germanSignsOf(QStringView text) {
    GermanSigns signs;
    qsizetype start = 0;
    while (start < text.size()) {
        if (!isWordPart(text[start])) {
            ++start;
            continue;
        }
        qsizetype end = start;
        bool holdsSign = false, holdsLetter = false;
        for (; end < text.size() && isWordPart(text[end]); ++end) {
            holdsSign = holdsSign || isLowerPosition(text[end]);
            holdsLetter = holdsLetter || isAsciiLetter(text[end]);
        }
        // Signs that touch no letter stand apart from the words and are not counted.
        if (holdsSign && holdsLetter)
            ++(isGermanShaped(text.sliced(start, end - start)) ? signs.germanWords
                                                               : signs.otherWords);
        start = end;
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
