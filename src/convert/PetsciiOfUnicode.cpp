/*
 * Turns UTF-8 text into PETSCII for one character set, by inverting the code-to-character map of
 * each set into a paged table built on first use. UnicodeTextReader drives the work: its UTF-8
 * reader hands over one character at a time, the table gives the code, and takeFormless deals with
 * a character that has none. Blocks go through read in text order and finish comes last; the
 * line-end state and the first error carry over between calls. petsciiOfUnicodeText runs the whole
 * text through both sets and keeps the one that changes fewer characters.
 */
#include "convert/PetsciiOfUnicode.h"

#include "convert/CaseCodes.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::uint8_t kReturn = 13;

// A copy of another code's character: 96-127 copy 192-223, 224-255 copy 160-191 (255 prints
// as 222 does).
bool isCopy(int code) {
    return (code >= 0x60 && code < 0x80) || code >= 0xE0;
}

// Each set's code for every character, with a line end read as 13, looked up in pages of 256
// characters; the pages that hold no code share one.
class CharacterCodes {
public:
    explicit CharacterCodes(CharSet set) {
        // Must come first: the loop below asks of() whether a character already has a code, and
        // place() replaces without asking.
        std::fill(&m_pages[0][0], &m_pages[0][0] + sizeof m_pages / sizeof(std::int16_t), kNone);
        std::fill(std::begin(m_pageOf), std::end(m_pageOf), std::uint8_t(0));
        // The keyboard's codes first; a copy is kept only for a character no other code
        // prints.
        for (const bool copies : {false, true})
            for (int code = 0; code < 256; ++code)
                if (const char32_t c = unicodeOf(std::uint8_t(code), set);
                    c != 0 && isCopy(code) == copies && of(c) == kNone)
                    place(c, std::int16_t(code));
        // Runs after the capitals have their codes: 'a' takes what 'A' holds, 65.
        if (set == CharSet::UpperGraphics)
            for (char32_t c = U'a'; c <= U'z'; ++c)
                place(c, of(c - (U'a' - U'A')));
        // Both line ends give 13 here, so petsciiCodeOf has to turn them away itself.
        place(U'\r', kReturn);
        place(U'\n', kReturn);
    }
    // The code; kNone for none.
    std::int16_t of(char32_t c) const { return m_pages[m_pageOf[c >> 8]][c & 0xFF]; }
    static constexpr std::int16_t kNone = -1;

private:
    void place(char32_t c, std::int16_t code) {
        std::uint8_t& page = m_pageOf[c >> 8];
        // Page 0 is the shared empty one, so a block's first code claims a page of its own;
        // written to page 0, the code would turn up in every block without codes.
        if (page == 0) {
            Q_ASSERT(m_used < kPages);
            page = std::uint8_t(m_used++);
        }
        m_pages[page][c & 0xFF] = code;
    }
    static constexpr int kPages = 16; // the sets' characters lie in 8 pages
    std::int16_t m_pages[kPages][256];
    // One entry for each block of 256 characters up to U+10FFFF; callers of of() have to stay
    // within that bound.
    std::uint8_t m_pageOf[0x110000 >> 8];
    int m_used = 1; // page 0 holds no code
};

const CharacterCodes& codesOf(CharSet set) {
    static const CharacterCodes upper(CharSet::UpperGraphics), lower(CharSet::LowerUpper);
    return set == CharSet::UpperGraphics ? upper : lower;
}

QString setName(CharSet set) {
    return set == CharSet::UpperGraphics ? QStringLiteral("upper case / graphics set")
                                         : QStringLiteral("lower/upper case set");
}

CharSet otherSet(CharSet set) {
    return set == CharSet::UpperGraphics ? CharSet::LowerUpper : CharSet::UpperGraphics;
}

} // namespace

std::optional<std::uint8_t> petsciiCodeOf(char32_t character, CharSet set) {
    if (character > 0x10FFFF || character == U'\r' || character == U'\n')
        return std::nullopt;
    const std::int16_t code = codesOf(set).of(character);
    if (code == CharacterCodes::kNone)
        return std::nullopt;
    return std::uint8_t(code);
}

QString shownCharacter(char32_t character) {
    const QString number =
        QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    const QString text = QString::fromUcs4(&character, 1);
    if (!QChar::isPrint(character) || QChar::isSpace(character))
        return number;
    return QStringLiteral("\u201C%1\u201D (%2)").arg(text, number);
}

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
    // Each character takes at least one byte and gives at most one code.
    const qsizetype before = petscii.size();
    // Room for the worst case, so that out can advance without a check and the buffer does not
    // move while the callback writes.
    petscii.resize(before + utf8.size());
    char* const first = petscii.data() + before;
    char* out = first;
    const CharacterCodes& codes = codesOf(m_reading.set);
    bool afterCr = m_afterCr;
    const bool read = m_utf8.read(utf8, [&](char32_t c, int line, int column) {
        // A CR gave the line's 13; the line feed of a CR LF gives nothing more.
        if (c == U'\n' && afterCr) {
            afterCr = false;
            return true;
        }
        afterCr = c == U'\r';
        if (const std::int16_t code = codes.of(c); code != CharacterCodes::kNone) [[likely]] {
            *out++ = char(code);
            return true;
        }
        return takeFormless(c, line, column, out);
    });
    // Kept for the next block: a CR at the end of one and the LF at the start of the next still
    // give a single 13.
    m_afterCr = afterCr;
    // Cuts the unused room also after a failure, which leaves exactly the codes before the error.
    petscii.truncate(before + (out - first));
    if (!read) {
        // An m_error already set came from takeFormless; otherwise the UTF-8 itself was at fault.
        if (!m_error)
            m_error = m_utf8.error();
        return unexpected(*m_error);
    }
    return {};
}

bool UnicodeTextReader::takeFormless(char32_t c, int line, int column, char*& out) {
    if (!m_reading.replacement) {
        QString what = shownCharacter(c) + QStringLiteral(" has no PETSCII form");
        if (petsciiCodeOf(c, otherSet(m_reading.set)))
            what += QStringLiteral(" in the ") + setName(m_reading.set) + QStringLiteral(" (the ") +
                    setName(otherSet(m_reading.set)) + QStringLiteral(" has one)");
        m_error = UnicodeTextError{line, column, what};
        return false;
    }
    *out++ = char(*m_reading.replacement);
    // The size before push_back is the index the new entry will get; for a character seen before,
    // try_emplace leaves the stored index alone.
    const auto [seen, isNew] = m_replacedAt.try_emplace(c, m_replaced.size());
    if (isNew)
        m_replaced.push_back({c, line, column, 1});
    else
        ++m_replaced[seen->second].count;
    return true;
}

Expected<void, UnicodeTextError> UnicodeTextReader::finish(QByteArray& petscii) {
    if (m_error)
        return unexpected(*m_error);
    // An empty text may reach this without any read, and still gets its switch code.
    start(petscii);
    if (!m_utf8.finish()) {
        m_error = m_utf8.error();
        return unexpected(*m_error);
    }
    return {};
}

Expected<UnicodeImport, UnicodeTextError> petsciiOfUnicodeText(QByteArrayView utf8,
                                                               std::uint8_t replacement) {
    std::optional<UnicodeImport> best;
    int bestChanged = 0;
    for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
        UnicodeTextReader reader({set, replacement});
        UnicodeImport import{{}, set, {}};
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
        // Counting bytes is enough, as the bytes of a longer UTF-8 sequence are all 128 or more.
        if (set == CharSet::UpperGraphics)
            changed += int(std::count_if(utf8.begin(), utf8.end(),
                                         [](char c) { return c >= 'a' && c <= 'z'; }));
        // Strictly fewer, so a tie stays with the upper case set, tried first: HELLO changes
        // nothing in either set, while Hello changes 4 letters in the first and none in the
        // second.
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
