/*
 * Translates between PETSCII bytes and the brace notation, in both directions. Writing looks each
 * byte up in a table of 256 spellings, built once from code ranges and the name lists. Reading
 * walks the text as a small state machine, inside or outside a brace, and resolves what a brace
 * held by number, then by name, then by key. Codes 123 and 125 are themselves written {$7b} and
 * {$7d}, so a brace in written text is notation and never data, which the exact round trip depends
 * on. A reader takes its blocks in order and then finish, which catches a brace left open.
 */
#include "convert/NamedCodes.h"

#include "convert/PetsciiRules.h"

#include <algorithm>
#include <array>

namespace {

// kNames and kKeyNames serve both directions, while kLongNames is searched only when reading, so a
// name added there leaves the written text as it was. Names in the first and last-but-one lists
// are compared with lowered input and must be in lower case.
struct Name {
    std::uint8_t code;
    const char* name;
};

// The names written, one per code.
constexpr Name kNames[] = {
    {5, "wht"},    {8, "dish"},   {9, "ensh"},   {14, "swlc"},  {17, "down"},  {18, "rvon"},
    {19, "home"},  {20, "del"},   {27, "esc"},   {28, "red"},   {29, "rght"},  {30, "grn"},
    {31, "blu"},   {129, "orng"}, {133, "f1"},   {134, "f3"},   {135, "f5"},   {136, "f7"},
    {137, "f2"},   {138, "f4"},   {139, "f6"},   {140, "f8"},   {141, "sret"}, {142, "swuc"},
    {144, "blk"},  {145, "up"},   {146, "rvof"}, {147, "clr"},  {148, "inst"}, {149, "brn"},
    {150, "lred"}, {151, "gry1"}, {152, "gry2"}, {153, "lgrn"}, {154, "lblu"}, {155, "gry3"},
    {156, "pur"},  {157, "left"}, {158, "yel"},  {159, "cyn"},
};

// The longer names read as well.
constexpr Name kLongNames[] = {
    {18, "rvs on"},    {146, "rvs off"},   {29, "right"},       {129, "orange"},
    {149, "brown"},    {150, "lt red"},    {151, "grey1"},      {152, "grey2"},
    {153, "lt green"}, {154, "lt blue"},   {155, "grey3"},      {148, "insert"},
    {20, "delete"},    {14, "lower case"}, {142, "upper case"}, {141, "shift return"},
    {13, "return"},
};

// The graphics codes by the key that types them, with the Commodore key or Shift. The pound and
// the up arrow are written as the notation writes their own codes, a backslash and ^.
constexpr Name kKeyNames[] = {
    {0xa1, "CBM-K"},   {0xa2, "CBM-I"},   {0xa3, "CBM-T"},   {0xa4, "CBM-@"},    {0xa5, "CBM-G"},
    {0xa6, "CBM-+"},   {0xa7, "CBM-M"},   {0xa8, "CBM-\\"},  {0xa9, "SHIFT-\\"}, {0xaa, "CBM-N"},
    {0xab, "CBM-Q"},   {0xac, "CBM-D"},   {0xad, "CBM-Z"},   {0xae, "CBM-S"},    {0xaf, "CBM-P"},
    {0xb0, "CBM-A"},   {0xb1, "CBM-E"},   {0xb2, "CBM-R"},   {0xb3, "CBM-W"},    {0xb4, "CBM-H"},
    {0xb5, "CBM-J"},   {0xb6, "CBM-L"},   {0xb7, "CBM-Y"},   {0xb8, "CBM-U"},    {0xb9, "CBM-O"},
    {0xba, "SHIFT-@"}, {0xbb, "CBM-F"},   {0xbc, "CBM-C"},   {0xbd, "CBM-X"},    {0xbe, "CBM-V"},
    {0xbf, "CBM-B"},   {0xc0, "SHIFT-*"}, {0xdb, "SHIFT-+"}, {0xdc, "CBM--"},    {0xdd, "SHIFT--"},
    {0xde, "SHIFT-^"}, {0xdf, "CBM-*"},
};

// What each code becomes in the text; 13 is the line end, handled apart.
struct Spellings {
    // The rows have no terminator; length says how much of each is set. The longest spelling,
    // {SHIFT-\}, takes 9 of the 10 bytes, so a name that is written may have at most 8 characters.
    char of[256][10];
    std::uint8_t length[256];
    Spellings() {
        for (int c = 0; c < 256; ++c) {
            QByteArray spelling;
            // Letters change case: 65 becomes a (65 + 32 = 97) and 193 becomes A (193 - 128 = 65).
            // A name found further down replaces the result of these range tests, so 20 ends as
            // {del} and not {$14}.
            if (c >= 65 && c <= 90)
                spelling = QByteArray(1, char(c + 32));
            else if (c >= 193 && c <= 218)
                spelling = QByteArray(1, char(c - 128));
            else if ((c >= 32 && c <= 64) || (c >= 91 && c <= 95))
                spelling = QByteArray(1, char(c));
            else
                spelling = "{$" + QByteArray::number(c, 16).rightJustified(2, '0') + '}';
            for (const Name& n : kNames)
                if (n.code == c)
                    spelling = QByteArray("{") + n.name + '}';
            for (const Name& n : kKeyNames)
                if (n.code == c)
                    spelling = QByteArray("{") + n.name + '}';
            length[c] = std::uint8_t(spelling.size());
            std::copy(spelling.begin(), spelling.end(), of[c]);
        }
    }
};

// Built on the first call and kept until the program ends, so views into it stay valid after the
// caller returns.
const Spellings& spellings() {
    static const Spellings s;
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key name in lower case: "cbm-" or "shift-" and the key; the pound and the up arrow may also
// be typed as themselves, in Latin-1 or UTF-8.
std::optional<std::uint8_t> keyNamed(QByteArrayView name) {
    QByteArrayView key;
    QByteArrayView prefix;
    // Only the prefix is cut off, so the key may itself be a minus: cbm-- leaves - and gives 0xdc.
    for (const QByteArrayView p : {QByteArrayView("cbm-"), QByteArrayView("shift-")})
        if (name.startsWith(p)) {
            prefix = p;
            key = name.sliced(p.size());
        }
    if (prefix.isEmpty())
        return std::nullopt;
    // The pound is one byte in Latin-1 and two in UTF-8, the up arrow three, so they are folded to
    // the table's signs before the one-byte test.
    if (key == "\xa3" || key == "\xc2\xa3")
        key = "\\";
    else if (key == "\xe2\x86\x91")
        key = "^";
    if (key.size() != 1)
        return std::nullopt;
    // The name arrives lowered but the table holds capitals, so its last letter is lowered for the
    // comparison. The length is tested before the prefix view is made, which keeps that view
    // inside the table's name.
    for (const Name& n : kKeyNames) {
        const QByteArrayView written(n.name);
        const char last = written.back();
        const char wanted = (last >= 'A' && last <= 'Z') ? char(last + 32) : last;
        if (written.size() == prefix.size() + 1 &&
            QByteArrayView(n.name, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0 &&
            wanted == key.front())
            return n.code;
    }
    return std::nullopt;
}

// The code a brace's text names: a name in any case, $ and one or two hex digits, or a decimal
// number to 255.
std::optional<std::uint8_t> codeNamed(const char* text, int length) {
    // $a0 gives 10 * 16 + 0 = 160, and two digits at most keep the value within a byte. A lone $
    // or $123 falls through to the names and matches none.
    if (length >= 2 && length <= 3 && text[0] == '$') {
        int value = 0;
        for (int i = 1; i < length; ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        return std::uint8_t(value);
    }
    // Three digits can reach 999, hence the test against 255: 160 passes and 256 gives nothing.
    // Leading zeros are accepted, so 007 is 7.
    if (length >= 1 && length <= 3 &&
        std::all_of(text, text + length, [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (int i = 0; i < length; ++i)
            value = value * 10 + (text[i] - '0');
        if (value <= 255)
            return std::uint8_t(value);
        return std::nullopt;
    }
    // Holds 16 characters, which both callers ensure: codeOfName tests the length and the reader
    // stops at kLongestName. Only ASCII letters are lowered, so the bytes of a pound or up arrow
    // reach keyNamed unchanged.
    char lower[16];
    for (int i = 0; i < length; ++i)
        lower[i] = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] + 32) : text[i];
    const QByteArrayView name(lower, length);
    for (const Name& n : kNames)
        if (name == n.name)
            return n.code;
    for (const Name& n : kLongNames)
        if (name == n.name)
            return n.code;
    return keyNamed(name);
}

class ToNamedText : public StreamRule {
public:
    explicit ToNamedText(LineEnds ends) : m_ends(ends) {}
    // Each code is written without regard to its neighbours, so a block may end anywhere and no
    // state is carried over. The returned view points into scratch and holds until scratch
    // changes.
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        scratch = namedTextOf(block, m_ends);
        return scratch;
    }

private:
    LineEnds m_ends;
};

} // namespace

std::optional<std::uint8_t> codeOfName(QByteArrayView name) {
    if (name.size() > 16)
        return std::nullopt;
    return codeNamed(name.data(), int(name.size()));
}

QByteArrayView namedSpellingOf(std::uint8_t code) {
    const Spellings& s = spellings();
    return QByteArrayView(s.of[code], s.length[code]);
}

QString NamedTextError::text() const {
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(what);
}

QByteArray namedTextOf(QByteArrayView petscii, LineEnds ends) {
    const Spellings& s = spellings();
    const int lineEnd = ends == LineEnds::CrLf ? 2 : 1;
    // Measured first, then written in one pass into text of that size.
    qsizetype size = 0;
    // This count must agree with the writing loop for every code, since that loop has no bounds
    // test. The codes 147, 72, 13 need 5 bytes for {clr}, 1 for h and 1 for the LF: 7, or 8 with
    // CR LF.
    for (const char byte : petscii) {
        const auto code = std::uint8_t(byte);
        size += code == 13 ? lineEnd : s.length[code];
    }
    QByteArray text(size, Qt::Uninitialized);
    char* out = text.data();
    for (const char byte : petscii) {
        const auto code = std::uint8_t(byte);
        if (code == 13) {
            if (lineEnd == 2)
                *out++ = '\r';
            *out++ = '\n';
            continue;
        }
        const char* spelling = s.of[code];
        const int length = s.length[code];
        for (int i = 0; i < length; ++i)
            out[i] = spelling[i];
        out += length;
    }
    return text;
}

// The place reported is that of the opening brace, not of the character at which the reading
// stopped.
Unexpected<NamedTextError> NamedTextReader::fail(const QString& what) {
    m_error = NamedTextError{m_braceLine, m_braceColumn, what};
    return unexpected(*m_error);
}

Expected<void, NamedTextError> NamedTextReader::read(QByteArrayView text, QByteArray& petscii) {
    if (m_error)
        return unexpected(*m_error);
    // Each character of the text gives at most one code.
    const qsizetype start = petscii.size();
    // Grown once, filled through a raw pointer and cut back after the loop. A brace begun in an
    // earlier block still yields just one code, at its }, so the room suffices wherever the blocks
    // are split.
    petscii.resize(start + text.size());
    char* const first = petscii.data() + start;
    char* out = first;
    Expected<void, NamedTextError> result;
    for (const char c : text) {
        // A CR ended the line; the LF of a CR LF ends nothing more.
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        // Kept between calls, so a CR LF split over two blocks still gives a single 13.
        m_afterCr = c == '\r';
        ++m_column;
        if (m_inBrace) {
            if (c == '}') {
                // The code is written only when the name gives one, so a failure keeps exactly
                // the bytes before its brace.
                m_inBrace = false;
                const auto code = codeNamed(m_name, m_nameLength);
                if (!code) {
                    result = fail(QStringLiteral("{%1} is no code name or number")
                                      .arg(QString::fromLatin1(m_name, m_nameLength)));
                    break;
                }
                *out++ = char(*code);
            } else if (c == '\r' || c == '\n' || c == '{') {
                result = fail(QStringLiteral("a { with no } after it"));
                break;
            } else if (m_nameLength == kLongestName) {
                result = fail(QStringLiteral("a name in braces is longer than %1 characters")
                                  .arg(kLongestName));
                break;
            } else {
                // The name collects in the object, so {cl in one block and r} in the next give
                // 147.
                m_name[m_nameLength++] = c;
            }
        } else if (c == '{') {
            m_inBrace = true;
            m_nameLength = 0;
            m_braceLine = m_line;
            m_braceColumn = m_column;
        } else if (c == '\r' || c == '\n') {
            *out++ = '\r';
            ++m_line;
            m_column = 0;
        } else {
            *out++ = char(ToSEQCode(std::uint8_t(c)));
        }
    }
    // Reached after a failure as well, because the branches above break instead of returning;
    // otherwise the unused room would stay in the array.
    petscii.truncate(start + (out - first));
    return result;
}

Expected<void, NamedTextError> NamedTextReader::finish() {
    if (m_error)
        return unexpected(*m_error);
    // Only the end of the text can decide this, as read must allow for the } coming in a later
    // block.
    if (m_inBrace)
        return fail(QStringLiteral("a { with no } after it"));
    return {};
}

Expected<QByteArray, NamedTextError> petsciiOfNamedText(QByteArrayView text) {
    NamedTextReader reader;
    QByteArray petscii;
    // On failure the codes gained so far are dropped and only the error is returned.
    if (auto read = reader.read(text, petscii); !read)
        return unexpected(read.error());
    if (auto finished = reader.finish(); !finished)
        return unexpected(finished.error());
    return petscii;
}

std::unique_ptr<StreamRule> toNamedTextRule(LineEnds ends) {
    return std::make_unique<ToNamedText>(ends);
}

std::unique_ptr<StreamRule> fromNamedTextRule() {
    return std::make_unique<ReaderRule<NamedTextReader>>();
}
