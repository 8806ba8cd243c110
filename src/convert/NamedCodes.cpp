#include "convert/NamedCodes.h"

#include "convert/PetsciiRules.h"

#include <algorithm>
#include <array>
#include <cstring>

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

char lowered(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Every name a brace may hold, in lower case, with its code: the names written, the longer
// ones, and the keys after "cbm-" or "shift-", where the pound and the up arrow may also be
// typed as themselves, in Latin-1 or UTF-8. Looked up by a hash of the name; where two lists
// hold one name, the first list's code is kept.
class NameTable {
public:
    NameTable() {
        for (const Name& n : kNames)
            add(n.name, n.code);
        for (const Name& n : kLongNames)
            add(n.name, n.code);
        for (const Name& n : kKeyNames) {
            QByteArray name(n.name);
            for (char& c : name)
                c = lowered(c);
            add(name, n.code);
            const QByteArray prefix = name.chopped(1);
            if (name.back() == '\\') {
                add(prefix + "\xa3", n.code);
                add(prefix + "\xc2\xa3", n.code);
            } else if (name.back() == '^') {
                add(prefix + "\xe2\x86\x91", n.code);
            }
        }
    }
    // The code of a name already in lower case.
    std::optional<std::uint8_t> find(const char* name, int length) const {
        for (std::uint32_t at = hash(name, length) & kMask;; at = (at + 1) & kMask) {
            const Slot& slot = m_slots[at];
            if (slot.length == 0)
                return std::nullopt;
            if (slot.length == length && std::memcmp(slot.name, name, size_t(length)) == 0)
                return slot.code;
        }
    }

private:
    static constexpr std::uint32_t kMask = 511; // room for five times the names
    static std::uint32_t hash(const char* name, int length) {
        std::uint32_t h = 2166136261u;
        for (int i = 0; i < length; ++i)
            h = (h ^ std::uint8_t(name[i])) * 16777619u;
        return h ^ (h >> 15);
    }
    void add(QByteArrayView name, std::uint8_t code) {
        Q_ASSERT(name.size() > 0 && name.size() <= 16);
        const int length = int(name.size());
        std::uint32_t at = hash(name.data(), length) & kMask;
        for (; m_slots[at].length != 0; at = (at + 1) & kMask)
            if (QByteArrayView(m_slots[at].name, m_slots[at].length) == name)
                return;
        Slot& slot = m_slots[at];
        std::memcpy(slot.name, name.data(), size_t(length));
        slot.length = std::uint8_t(length);
        slot.code = code;
    }
    struct Slot {
        char name[16];
        std::uint8_t length = 0; // 0 for a free slot
        std::uint8_t code = 0;
    };
    Slot m_slots[kMask + 1];
};

const NameTable& nameTable() {
    static const NameTable table;
    return table;
}

// The code a brace's text names: a name in any case, $ and one or two hex digits, or a decimal
// number to 255.
std::optional<std::uint8_t> codeNamed(const char* text, int length) {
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
    if (length >= 1 && length <= 3 &&
        std::all_of(text, text + length, [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (int i = 0; i < length; ++i)
            value = value * 10 + (text[i] - '0');
        if (value <= 255)
            return std::uint8_t(value);
        return std::nullopt;
    }
    if (length < 1 || length > 16)
        return std::nullopt;
    char lower[16];
    for (int i = 0; i < length; ++i)
        lower[i] = lowered(text[i]);
    return nameTable().find(lower, length);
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
    const std::uint8_t* const toPetscii = toSEQTable();
    // Each character of the text gives at most one code.
    const qsizetype start = petscii.size();
    petscii.resize(start + text.size());
    char* const first = petscii.data() + start;
    char* out = first;
    const char* in = text.data();
    const char* const end = in + text.size();
    // The place is kept in locals while the block is read, so that the writes of codes cannot
    // make the compiler reload it.
    int line = m_line, column = m_column;
    bool afterCr = m_afterCr;
    Expected<void, NamedTextError> result;
    const auto noCode = [&](const char* name, qsizetype length) {
        return fail(QStringLiteral("{%1} is no code name or number")
                        .arg(QString::fromLatin1(name, length)));
    };
    const auto noClose = [&] { return fail(QStringLiteral("a { with no } after it")); };
    const auto tooLong = [&] {
        return fail(
            QStringLiteral("a name in braces is longer than %1 characters").arg(kLongestName));
    };
    // A brace that an earlier block left open, read on a character at a time.
    while (m_inBrace && in < end) {
        const char c = *in++;
        ++column;
        if (c == '}') {
            // The code is written only when the name gives one, so a failure keeps exactly the
            // bytes before its brace.
            m_inBrace = false;
            const auto code = codeNamed(m_name, m_nameLength);
            if (!code) {
                result = noCode(m_name, m_nameLength);
                break;
            }
            *out++ = char(*code);
        } else if (c == '\r' || c == '\n' || c == '{') {
            result = noClose();
            break;
        } else if (m_nameLength == kLongestName) {
            result = tooLong();
            break;
        } else {
            m_name[m_nameLength++] = c;
        }
    }
    while (result && in < end) {
        const char c = *in++;
        // A CR ended the line; the LF of a CR LF ends nothing more.
        if (c == '\n' && afterCr) {
            afterCr = false;
            continue;
        }
        afterCr = c == '\r';
        ++column;
        if (c == '\r' || c == '\n') {
            *out++ = '\r';
            ++line;
            column = 0;
        } else if (c != '{') {
            *out++ = char(toPetscii[std::uint8_t(c)]);
        } else {
            m_braceLine = line;
            m_braceColumn = column;
            // The name up to its }, or to what ends it too early: within this block, or open
            // at its end.
            const char* name = in;
            const char* const limit = std::min(end, in + kLongestName + 1);
            while (in < limit && *in != '}' && *in != '\r' && *in != '\n' && *in != '{')
                ++in;
            const auto length = int(in - name);
            column += length;
            if (in == end && length <= kLongestName) {
                m_inBrace = true;
                m_nameLength = length;
                std::memcpy(m_name, name, size_t(length));
                break;
            }
            if (length > kLongestName) {
                result = tooLong();
            } else if (*in != '}') {
                result = noClose();
            } else if (const auto code = codeNamed(name, length)) {
                *out++ = char(*code);
                ++in;
                ++column;
            } else {
                result = noCode(name, length);
            }
        }
    }
    m_line = line;
    m_column = column;
    m_afterCr = afterCr;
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
