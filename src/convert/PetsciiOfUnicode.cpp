/*
 * Turns UTF-8 text into PETSCII for one character set. read decodes the bytes, keeping an
 * unfinished character between blocks, and hands each whole one to take, which treats line ends
 * and finds the code through petsciiCodeOf in a table inverted from unicodeOf. A failure is stored
 * in m_error and repeated by later calls. finish follows the last block and catches a character
 * cut off there. petsciiOfUnicodeText runs the whole text through each set and keeps the result
 * that changes fewer characters.
 */
#include "convert/PetsciiOfUnicode.h"

#include "convert/CaseCodes.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::uint8_t kReturn = 13;
constexpr char32_t kByteOrderMark = 0xFEFF;

// A copy of another code's character: 96-127 copy 192-223, 224-255 copy 160-191 (255 prints
// as 222 does).
bool isCopy(int code) {
    return (code >= 0x60 && code < 0x80) || code >= 0xE0;
}

// Each set's characters and their codes, sorted by character for a binary search.
struct CharacterCodes {
    // Indexed by the value of CharSet. A character appears once in a set, with the lowest code
    // that is no copy, or the lowest copy if there is no other.
    std::vector<std::pair<char32_t, std::uint8_t>> sets[2];
    CharacterCodes() {
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
            auto& codes = sets[int(set)];
            // The keyboard's codes first; a copy is kept only for a character no other code
            // prints.
            for (const bool copies : {false, true})
                for (int code = 0; code < 256; ++code)
                    if (const char32_t c = unicodeOf(std::uint8_t(code), set);
                        c != 0 && isCopy(code) == copies &&
                        std::none_of(codes.begin(), codes.end(),
                                     [&](const auto& entry) { return entry.first == c; }))
                        codes.emplace_back(c, std::uint8_t(code));
            std::sort(codes.begin(), codes.end());
        }
    }
};

QString setName(CharSet set) {
    return set == CharSet::UpperGraphics ? QStringLiteral("upper case / graphics set")
                                         : QStringLiteral("lower/upper case set");
}

CharSet otherSet(CharSet set) {
    return set == CharSet::UpperGraphics ? CharSet::LowerUpper : CharSet::UpperGraphics;
}

} // namespace

std::optional<std::uint8_t> petsciiCodeOf(char32_t character, CharSet set) {
    static const CharacterCodes table;
    // Small letters are looked up as capitals in this set: a (0x61) less 0x20 is A (0x41).
    if (set == CharSet::UpperGraphics && character >= U'a' && character <= U'z')
        character -= U'a' - U'A';
    const auto& codes = table.sets[int(set)];
    // Pairs compare by character first and 0 is the lowest code, so the search lands on the
    // character's entry if there is one.
    const auto found = std::lower_bound(codes.begin(), codes.end(),
                                        std::pair<char32_t, std::uint8_t>{character, 0});
    if (found == codes.end() || found->first != character)
        return std::nullopt;
    return found->second;
}

QString shownCharacter(char32_t character) {
    // Padded to four hex digits, so 0xE9 gives U+00E9. A space or unprintable character would show
    // nothing between the quotes and gets the number alone.
    const QString number =
        QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    const QString text = QString::fromUcs4(&character, 1);
    if (!QChar::isPrint(character) || QChar::isSpace(character))
        return number;
    return QStringLiteral("\u201C%1\u201D (%2)").arg(text, number);
}

QString UnicodeTextError::text() const {
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(what);
}

Unexpected<UnicodeTextError> UnicodeTextReader::fail(QString what) {
    m_error = UnicodeTextError{m_line, m_column, std::move(what)};
    return unexpected(*m_error);
}

// The C64 starts in the upper case set, so text for the other one must begin with the switching
// code. finish calls this too, so a text that came without a single block also gets it; m_started
// prevents a second one.
void UnicodeTextReader::start(QByteArray& petscii) {
    if (m_started)
        return;
    m_started = true;
    if (m_reading.set == CharSet::LowerUpper)
        petscii.append(char(kToLowerUpper));
}

Expected<void, UnicodeTextError> UnicodeTextReader::read(QByteArrayView utf8, QByteArray& petscii) {
    if (m_error)
        return unexpected(*m_error);
    start(petscii);
    for (const char byte : utf8) {
        const auto b = std::uint8_t(byte);
        if (m_missingBytes > 0) {
            // Columns are counted in take, which a broken character never reaches, so the column
            // is advanced here to point at it.
            if ((b & 0xC0) != 0x80) {
                ++m_column;
                return fail(QStringLiteral("the text is not UTF-8: a character is cut short"));
            }
            // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            m_partial = (m_partial << 6) | (b & 0x3F);
            if (--m_missingBytes > 0)
                continue;
            const char32_t c = m_partial;
            // m_least refuses a character written in more bytes than it needs, such as E0 80 80
            // for 0. Surrogates and values above 0x10FFFF are no characters either.
            if (c < m_least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
                ++m_column;
                return fail(QStringLiteral("the text is not UTF-8: no character is written so"));
            }
            take(c, petscii);
        } else if (b < 0x80) {
            take(b, petscii);
        } else if (b >= 0xC2 && b < 0xF5) {
            // The lead byte tells how many bytes follow, and the mask keeps its own bits: 0x1F,
            // 0x0F or 0x07. C0 and C1 are excluded above because they could begin only overlong
            // forms.
            m_missingBytes = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
            m_least = m_missingBytes == 1 ? 0x80 : m_missingBytes == 2 ? 0x800 : 0x10000;
            m_partial = b & (0x3F >> m_missingBytes);
            continue;
        } else {
            ++m_column;
            return fail(QStringLiteral("the text is not UTF-8: byte $%1 starts no character")
                            .arg(QString::number(b, 16).toUpper()));
        }
        // take returns nothing, so a character without a code is noticed only through m_error.
        if (m_error)
            return unexpected(*m_error);
    }
    return {};
}

void UnicodeTextReader::take(char32_t c, QByteArray& petscii) {
    // Cleared by the first character, whatever it is, so a byte order mark is dropped only at the
    // very start; later ones are looked up like other characters.
    const bool atStart = std::exchange(m_atStart, false);
    if (c == U'\n' && m_afterCr) {
        m_afterCr = false;
        return;
    }
    m_afterCr = c == U'\r';
    if (c == U'\r' || c == U'\n') {
        petscii.append(char(kReturn));
        ++m_line;
        m_column = 0;
        return;
    }
    if (c == kByteOrderMark && atStart)
        return;
    ++m_column;
    if (const auto code = petsciiCodeOf(c, m_reading.set)) {
        petscii.append(char(*code));
        return;
    }
    if (!m_reading.replacement) {
        QString what = shownCharacter(c) + QStringLiteral(" has no PETSCII form");
        if (petsciiCodeOf(c, otherSet(m_reading.set)))
            what += QStringLiteral(" in the ") + setName(m_reading.set) + QStringLiteral(" (the ") +
                    setName(otherSet(m_reading.set)) + QStringLiteral(" has one)");
        (void)fail(what);
        return;
    }
    petscii.append(char(*m_reading.replacement));
    // One entry for each character, holding the place of its first use; repeats only raise the
    // count.
    const auto seen = std::find_if(m_replaced.begin(), m_replaced.end(),
                                   [&](const ReplacedCharacter& r) { return r.character == c; });
    if (seen != m_replaced.end())
        ++seen->count;
    else
        m_replaced.push_back({c, m_line, m_column, 1});
}

Expected<void, UnicodeTextError> UnicodeTextReader::finish(QByteArray& petscii) {
    if (m_error)
        return unexpected(*m_error);
    start(petscii);
    if (m_missingBytes > 0) {
        ++m_column;
        return fail(QStringLiteral("the text is not UTF-8: it ends inside a character"));
    }
    return {};
}

Expected<UnicodeImport, UnicodeTextError> petsciiOfUnicodeText(QByteArrayView utf8,
                                                               std::uint8_t replacement) {
    std::optional<UnicodeImport> best;
    int bestChanged = 0;
    // The upper case set goes first and the comparison below is strict, so it wins a tie: HELLO
    // stays in it, while Hello counts 4 small letters there and goes to the lower/upper set.
    for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
        UnicodeTextReader reader({set, replacement});
        UnicodeImport import{{}, set, {}};
        // With a replacement given, a character without a code is no error, so only broken UTF-8
        // ends the import here.
        if (auto read = reader.read(utf8, import.petscii); !read)
            return unexpected(read.error());
        if (auto finished = reader.finish(import.petscii); !finished)
            return unexpected(finished.error());
        import.replaced = reader.replaced();
        // What the set does not keep as it is: the characters replaced, and in the upper case
        // set the small letters shown as capitals.
        int changed = 0;
        for (const ReplacedCharacter& r : import.replaced)
            changed += r.count;
        // Counting bytes is exact, since the bytes of a longer UTF-8 character are all 0x80 or
        // more.
        if (set == CharSet::UpperGraphics)
            changed += int(std::count_if(utf8.begin(), utf8.end(),
                                         [](char c) { return c >= 'a' && c <= 'z'; }));
        if (!best || changed < bestChanged) {
            best = std::move(import);
            bestChanged = changed;
        }
    }
    return std::move(*best);
}

std::unique_ptr<StreamRule> fromUnicodeRule(UnicodeReading reading) {
    return std::make_unique<ReaderRule<UnicodeTextReader>>(reading);
}
