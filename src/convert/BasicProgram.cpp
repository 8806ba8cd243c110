#include "convert/BasicProgram.h"

#include "convert/PetsciiRules.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <vector>

namespace {

// The keywords in token order from $80: V2's, then BASIC 4's from $CC.
constexpr const char* kKeywords[] = {
    "end",       "for",    "next", "data",    "input#", "input",  "dim",     "read",   "let",
    "goto",      "run",    "if",   "restore", "gosub",  "return", "rem",     "stop",   "on",
    "wait",      "load",   "save", "verify",  "def",    "poke",   "print#",  "print",  "cont",
    "list",      "clr",    "cmd",  "sys",     "open",   "close",  "get",     "new",    "tab(",
    "to",        "fn",     "spc(", "then",    "not",    "step",   "+",       "-",      "*",
    "/",         "^",      "and",  "or",      ">",      "=",      "<",       "sgn",    "int",
    "abs",       "usr",    "fre",  "pos",     "sqr",    "rnd",    "log",     "exp",    "cos",
    "sin",       "tan",    "atn",  "peek",    "len",    "str$",   "val",     "asc",    "chr$",
    "left$",     "right$", "mid$", "go",      "concat", "dopen",  "dclose",  "record", "header",
    "collect",   "backup", "copy", "append",  "dsave",  "dload",  "catalog", "rename", "scratch",
    "directory",
};
constexpr int kFirstToken = 0x80;
constexpr int kV2Count = 0xcc - kFirstToken;
constexpr int kBasic4Count = int(std::size(kKeywords));

constexpr std::uint8_t kQuote = 0x22, kColon = 0x3a, kData = 0x83, kRem = 0x8f, kPrint = 0x99,
                       kPi = 0xff;

int keywordCount(BasicDialect dialect) {
    return dialect == BasicDialect::V2 ? kV2Count : kBasic4Count;
}

// Where a line is: in plain text (where keywords are tokens), inside quotes, after REM, or in
// DATA. The bytes of the line decide, the same way for listing and for making.
struct LineMode {
    bool quote = false, rem = false, data = false;
    bool tokens() const { return !quote && !rem && !data; }
    void after(std::uint8_t code) {
        if (rem)
            return;
        if (quote) {
            quote = code != kQuote;
        } else if (code == kQuote) {
            quote = true;
        } else if (data) {
            data = code != kColon;
        } else if (code == kRem) {
            rem = true;
        } else if (code == kData) {
            data = true;
        }
    }
};

// One thing of a line's text: a character as typed, or a code given in braces, which is that
// byte and never part of a keyword.
struct Item {
    std::uint8_t value;
    bool braced;
    int column;
};

// The keywords by their first character, each list in token order, with each keyword's length:
// a keyword's first letter matches only as itself, so only these are tried where a character
// starts one.
struct KeywordsByFirst {
    struct Keyword {
        std::uint8_t index;
        std::uint8_t length;
    };
    std::vector<Keyword> of[256];
    KeywordsByFirst() {
        for (int k = 0; k < kBasic4Count; ++k)
            of[std::uint8_t(kKeywords[k][0])].push_back(
                {std::uint8_t(k), std::uint8_t(std::strlen(kKeywords[k]))});
    }
};

const KeywordsByFirst& keywordsByFirst() {
    static const KeywordsByFirst byFirst;
    return byFirst;
}

// The keyword matching where a character `first` starts, as the editor matches it: its letters
// in lower case, or its first letters and then the next one as a capital; the first in token
// order that matches. `next(i)` gives the character i places on, or -1 where there is none that
// can be part of a keyword (a code in braces, the line's end). Gives the token and how many
// characters it takes.
template <typename Next>
std::optional<std::pair<std::uint8_t, int>> keywordMatching(const KeywordsByFirst& byFirst,
                                                            std::uint8_t first, Next&& next,
                                                            BasicDialect dialect) {
    const int count = keywordCount(dialect);
    for (const KeywordsByFirst::Keyword k : byFirst.of[first]) {
        if (k.index >= count)
            break;
        const char* keyword = kKeywords[k.index];
        int i = 1;
        for (; i < k.length; ++i) {
            const int c = next(i);
            if (c == std::uint8_t(keyword[i]))
                continue;
            if (c >= 'A' && c <= 'Z' && char(c + 32) == keyword[i])
                return std::pair{std::uint8_t(kFirstToken + k.index), i + 1};
            break;
        }
        if (i == k.length)
            return std::pair{std::uint8_t(kFirstToken + k.index), i};
    }
    return std::nullopt;
}

// The same at items[at].
std::optional<std::pair<std::uint8_t, int>> keywordAt(std::span<const Item> items, size_t at,
                                                      BasicDialect dialect) {
    if (items[at].braced)
        return std::nullopt;
    return keywordMatching(
        keywordsByFirst(), items[at].value,
        [&](size_t i) {
            return at + i >= items.size() || items[at + i].braced ? -1 : int(items[at + i].value);
        },
        dialect);
}

// The longest keyword, in items: how far past its first item a keyword's match reads.
constexpr size_t kLongestKeyword = 9;

// The byte the editor stores for the items from items[at] on, in the line's mode, and how many
// items it takes: a braced code as itself, a keyword as its token, any other character by the
// ">>>" rule.
std::pair<std::uint8_t, int> codeAt(std::span<const Item> items, size_t at, const LineMode& mode,
                                    BasicDialect dialect) {
    const Item& item = items[at];
    const char c = char(item.value);
    if (item.braced)
        return {item.value, 1};
    if (!mode.tokens() || c == ' ' || c == '"')
        return {ToSEQCode(item.value), 1};
    if (c == '?')
        return {kPrint, 1};
    if (c == '~')
        return {kPi, 1};
    if (const auto keyword = keywordAt(items, at, dialect))
        return {keyword->first, keyword->second};
    return {ToSEQCode(item.value), 1};
}

Unexpected<NamedTextError> fail(int line, int column, const QString& what) {
    return unexpected(NamedTextError{line, column, what});
}

// The code of the brace at text[at], as the notation reads it, and where its } is.
Expected<std::pair<std::uint8_t, qsizetype>, NamedTextError>
braceAt(QByteArrayView text, qsizetype at, int line, int column) {
    qsizetype close = at + 1;
    while (close < text.size() && text[close] != '}' && text[close] != '{')
        ++close;
    if (close == text.size() || text[close] == '{')
        return fail(line, column, QStringLiteral("a { with no } after it"));
    const QByteArrayView name = text.sliced(at + 1, close - at - 1);
    if (name.size() > 16)
        return fail(line, column, QStringLiteral("a name in braces is longer than 16 characters"));
    const auto code = codeOfName(name);
    if (!code)
        return fail(line, column,
                    QStringLiteral("{%1} is no code name or number")
                        .arg(QString::fromLatin1(name.data(), name.size())));
    return std::pair{*code, close};
}

// A line's text, from its first byte after the number, as items; braces as the notation reads
// them.
Expected<void, NamedTextError> itemsOf(QByteArrayView text, int line, int firstColumn,
                                       std::vector<Item>& items) {
    items.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int column = firstColumn + int(i);
        if (text[i] != '{') {
            items.push_back({std::uint8_t(text[i]), false, column});
            continue;
        }
        const auto brace = braceAt(text, i, line, column);
        if (!brace)
            return unexpected(brace.error());
        items.push_back({brace->first, true, column});
        i = brace->second;
    }
    return {};
}

// A line's text, from its first byte after the number, as the editor stores it, written at
// `out`, which has room for a byte a character: each character and each brace read as codeAt
// reads the line's items (a keyword's characters are never a brace's, so it matches the text
// as it matches the items). Fails at the first brace that is no code, or else at the first
// character or brace that would give a 0 byte, which would end the line. Counts the keywords
// it stores: a token of more than one character, and PRINT's code from anything but a brace.
Expected<void, NamedTextError> storeLineText(QByteArrayView text, int line, int firstColumn,
                                             BasicDialect dialect, char*& out, int* keywords) {
    const std::uint8_t* const toPetscii = toSEQTable();
    const KeywordsByFirst& byFirst = keywordsByFirst();
    const qsizetype size = text.size();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    LineMode mode;
    for (qsizetype i = 0; i < size;) {
        const std::uint8_t c = bytes[i];
        std::uint8_t code;
        qsizetype taken = 1;
        if (c == '{') {
            const auto brace = braceAt(text, i, line, firstColumn + int(i));
            if (!brace)
                return unexpected(brace.error());
            code = brace->first;
            taken = brace->second - i + 1;
        } else if (!mode.tokens() || c == ' ' || c == '"') {
            code = toPetscii[c];
        } else if (c == '?') {
            code = kPrint;
        } else if (c == '~') {
            code = kPi;
        } else if (const auto keyword = keywordMatching(
                       byFirst, c,
                       [&](qsizetype k) { return i + k < size ? int(bytes[i + k]) : -1; },
                       dialect)) {
            code = keyword->first;
            taken = keyword->second;
        } else {
            code = toPetscii[c];
        }
        // A keyword of letters, or PRINT's code from ? or as itself; not the one-character
        // operators.
        if (keywords && c != '{' && (taken > 1 || code == kPrint))
            ++*keywords;
        if (code == 0) {
            // A later brace that is no code is told first, as it is for a line read whole
            // before it is stored.
            for (qsizetype k = i + taken; k < size; ++k)
                if (text[k] == '{') {
                    const auto brace = braceAt(text, k, line, firstColumn + int(k));
                    if (!brace)
                        return unexpected(brace.error());
                    k = brace->second;
                }
            return fail(line, firstColumn + int(i),
                        QStringLiteral("the code 0 cannot be in a line: it ends the line"));
        }
        *out++ = char(code);
        mode.after(code);
        i += taken;
    }
    return {};
}

void appendHex(QByteArray& text, std::uint8_t code) {
    text += "{$";
    text += QByteArray::number(code, 16).rightJustified(2, '0');
    text += '}';
}

// One byte of a line as text, in the line's mode before it; braced, it is written as {$xx}.
void appendByteText(QByteArray& text, std::uint8_t code, bool braced, const LineMode& mode,
                    BasicDialect dialect) {
    if (braced)
        appendHex(text, code);
    else if (!mode.tokens() || code < kFirstToken)
        text += namedSpellingOf(code);
    else if (code < kFirstToken + keywordCount(dialect))
        text += kKeywords[code - kFirstToken];
    else if (code == kPi)
        text += '~';
    else
        appendHex(text, code);
}

// A line's bytes as text; the bytes marked are written as {$xx}.
QByteArray lineText(QByteArrayView bytes, const std::vector<bool>& braced, BasicDialect dialect) {
    QByteArray text;
    text.reserve(bytes.size() * 2);
    LineMode mode;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto code = std::uint8_t(bytes[i]);
        appendByteText(text, code, braced[size_t(i)], mode, dialect);
        mode.after(code);
    }
    return text;
}

// Whether the editor's reading at the first of these items, where keywords are tokens, is
// settled by these items alone: every keyword tried before the one that matches (or all of
// them, when none does) is told apart within them, without the items that follow.
bool readingEndsWithin(std::span<const Item> items, BasicDialect dialect) {
    const Item& first = items.front();
    if (first.braced || first.value == ' ' || first.value == '"' || first.value == '?' ||
        first.value == '~')
        return true;
    for (const KeywordsByFirst::Keyword k : keywordsByFirst().of[first.value]) {
        if (k.index >= keywordCount(dialect))
            break;
        const char* keyword = kKeywords[k.index];
        bool differs = false;
        for (size_t i = 1; keyword[i] && !differs; ++i) {
            if (i >= items.size())
                return false; // the items that follow decide
            const char c = char(items[i].value);
            if (items[i].braced ||
                (c != keyword[i] && !(c >= 'A' && c <= 'Z' && char(c + 32) == keyword[i])))
                differs = true;
            else if (c != keyword[i])
                return true; // an abbreviation ends here
        }
        if (!differs)
            return true; // the whole keyword is in the items
    }
    return true;
}

// What each byte is written as outside braces, and the items the editor reads in that text,
// for a place where keywords are tokens and for one where they are not; made once a dialect.
// The longest spelling is a keyword's or a name's in braces, a few characters.
struct ByteSpellings {
    static constexpr int kLongest = 16;
    struct Spelling {
        char text[kLongest];
        std::uint8_t textSize = 0;
        std::uint8_t itemCount = 0;
        // Whether the editor's reading where this spelling starts does not depend on what
        // follows it, and then whether it gives the byte back from exactly these items.
        bool alone = false;
        bool readsBack = false;
        // Otherwise how many items the reading looks at: the longest keyword it may start.
        std::uint8_t readsAhead = 0;
        Item items[kLongest];
    };
    Spelling of[2][256]; // [keywords are tokens][code]
    // A line's mode as one of its five states (plain, quote, REM, DATA, a quote in DATA), and
    // the state after each code: the mode's rule as a table.
    static constexpr std::uint8_t kPlain = 0;
    std::uint8_t nextState[5][256];
    static LineMode modeOf(std::uint8_t state) {
        LineMode mode;
        mode.quote = state == 1 || state == 4;
        mode.rem = state == 2;
        mode.data = state == 3 || state == 4;
        return mode;
    }
    static std::uint8_t stateOf(const LineMode& mode) {
        return mode.rem ? 2 : mode.data ? (mode.quote ? 4 : 3) : mode.quote ? 1 : 0;
    }

    explicit ByteSpellings(BasicDialect dialect) {
        for (std::uint8_t state = 0; state < 5; ++state) {
            for (int code = 0; code < 256; ++code) {
                LineMode mode = modeOf(state);
                mode.after(std::uint8_t(code));
                nextState[state][code] = stateOf(mode);
            }
        }
        LineMode inQuotes;
        inQuotes.quote = true;
        std::vector<Item> items;
        for (const bool tokens : {false, true}) {
            const LineMode mode = tokens ? LineMode{} : inQuotes;
            for (int code = 0; code < 256; ++code) {
                QByteArray text;
                appendByteText(text, std::uint8_t(code), false, mode, dialect);
                (void)itemsOf(text, 0, 0, items);
                Q_ASSERT(text.size() <= kLongest && items.size() <= size_t(kLongest));
                Spelling& spelling = of[tokens][code];
                std::copy(text.begin(), text.end(), spelling.text);
                spelling.textSize = std::uint8_t(text.size());
                std::copy(items.begin(), items.end(), spelling.items);
                spelling.itemCount = std::uint8_t(items.size());
                spelling.alone = !tokens || readingEndsWithin(items, dialect);
                spelling.readsBack =
                    spelling.alone && codeAt(items, 0, mode, dialect) ==
                                          std::pair{std::uint8_t(code), int(items.size())};
                for (const KeywordsByFirst::Keyword k : keywordsByFirst().of[items.front().value])
                    if (k.index < keywordCount(dialect))
                        spelling.readsAhead = std::max(spelling.readsAhead, k.length);
            }
        }
    }
    static const ByteSpellings& forDialect(BasicDialect dialect) {
        static const ByteSpellings v2(BasicDialect::V2), basic4(BasicDialect::Basic4);
        return dialect == BasicDialect::V2 ? v2 : basic4;
    }
};

// The plain spelling of a line's bytes, appended to `text` when the editor reads it back as
// exactly those bytes, as it does for almost every line a machine saved; false, and nothing
// appended, when some byte needs braces (or could: a false here only costs time). The reading
// is checked a byte at a time: a spelling that reads alone by its table, one that may start a
// keyword with the items of the next few bytes, which must give the byte and take exactly its
// own items.
bool appendPlainLineText(QByteArrayView bytes, BasicDialect dialect, QByteArray& text) {
    using Spelling = ByteSpellings::Spelling;
    const ByteSpellings& spellings = ByteSpellings::forDialect(dialect);
    // Each spelling is copied whole, its room and then some, and the text cut to what it holds.
    const qsizetype start = text.size();
    text.resize(start + (bytes.size() + 1) * ByteSpellings::kLongest);
    char* out = text.data() + start;
    // A keyword's reading looks at most the longest keyword's length of items past the first
    // spelling: the window holds that one and what the next bytes add.
    Item window[ByteSpellings::kLongest * 2 + kLongestKeyword];
    std::uint8_t state = ByteSpellings::kPlain;
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const auto code = std::uint8_t(bytes[k]);
        const Spelling& spelled = spellings.of[state == ByteSpellings::kPlain][code];
        if (spelled.alone) {
            if (!spelled.readsBack) {
                text.resize(start);
                return false;
            }
        } else {
            // Only where keywords are tokens: elsewhere every spelling reads alone.
            size_t filled = 0;
            std::uint8_t ahead = state;
            for (qsizetype j = k; j < bytes.size() && (j == k || filled < spelled.readsAhead);
                 ++j) {
                const auto next = std::uint8_t(bytes[j]);
                const Spelling& more = spellings.of[ahead == ByteSpellings::kPlain][next];
                std::copy(more.items, more.items + more.itemCount, window + filled);
                filled += more.itemCount;
                ahead = spellings.nextState[ahead][next];
            }
            if (codeAt(std::span<const Item>(window, filled), 0, LineMode{}, dialect) !=
                std::pair{code, int(spelled.itemCount)}) {
                text.resize(start);
                return false;
            }
        }
        std::memcpy(out, spelled.text, ByteSpellings::kLongest);
        out += spelled.textSize;
        state = spellings.nextState[state][code];
    }
    text.resize(out - text.constData());
    return true;
}

// The editor's reading of a line's text, made one stored byte at a time and only as far as it
// is asked for, so that bracing a byte rereads the line from a little before that byte instead
// of from its start. Each stored byte comes from a group of items (a keyword's letters, or one
// character); a group reads at most the longest keyword's length of items, so groups that start
// further back than that before a changed byte's items are as they were.
class LineReading {
public:
    LineReading(QByteArrayView bytes, std::vector<bool>& braced, BasicDialect dialect)
        : m_bytes(bytes), m_braced(braced), m_dialect(dialect), m_firstItem(bytes.size() + 1) {
        LineMode mode;
        for (const char c : bytes) {
            m_modeBefore.push_back(mode);
            mode.after(std::uint8_t(c));
        }
    }

    // The bytes stored so far, read on until the first that differs from the line's own or
    // the text runs out.
    const QByteArray& readToMismatch() {
        for (;;) {
            const size_t k = size_t(m_stored.size());
            if (k > 0 && (k > size_t(m_bytes.size()) || m_stored[k - 1] != m_bytes[k - 1]))
                break;
            itemsUpTo(m_nextItem + kLongestKeyword + 1);
            if (m_nextItem >= m_items.size())
                break;
            m_groups.push_back({m_nextItem, m_mode});
            const auto [code, taken] = codeAt(m_items, m_nextItem, m_mode, m_dialect);
            m_stored.append(char(code));
            m_mode.after(code);
            m_nextItem += size_t(taken);
        }
        return m_stored;
    }

    // Braces the byte at `at`; what was read from its items on, and from a keyword's length
    // before them, is read again, and so is everything from `before`, the first stored byte
    // that differed.
    void brace(size_t at, size_t before) {
        m_braced[at] = true;
        size_t keep = std::min(before, m_groups.size());
        if (at < m_generated) {
            const size_t changed = m_firstItem[at];
            while (keep > 0 && m_groups[keep - 1].item + kLongestKeyword + 1 > changed)
                --keep;
            m_items.resize(changed);
            m_generated = at;
        }
        if (keep < m_groups.size()) {
            m_nextItem = m_groups[keep].item;
            m_mode = m_groups[keep].mode;
            m_groups.resize(keep);
            m_stored.truncate(qsizetype(keep));
        }
    }

private:
    struct Group {
        size_t item;
        LineMode mode;
    };

    // Turns bytes into items until there are `count` of them or the line ends.
    void itemsUpTo(size_t count) {
        std::vector<Item> some;
        while (m_items.size() < count && m_generated < size_t(m_bytes.size())) {
            const size_t k = m_generated++;
            m_firstItem[k] = m_items.size();
            QByteArray text;
            appendByteText(text, std::uint8_t(m_bytes[qsizetype(k)]), m_braced[k], m_modeBefore[k],
                           m_dialect);
            (void)itemsOf(text, 0, 0, some);
            m_items.insert(m_items.end(), some.begin(), some.end());
        }
    }

    QByteArrayView m_bytes;
    std::vector<bool>& m_braced;
    BasicDialect m_dialect;
    std::vector<LineMode> m_modeBefore;
    std::vector<Item> m_items;
    std::vector<size_t> m_firstItem;
    size_t m_generated = 0;
    std::vector<Group> m_groups;
    QByteArray m_stored;
    size_t m_nextItem = 0;
    LineMode m_mode;
};

// The text of one line that gives back exactly its bytes. The plain spelling almost always
// does; where the editor would read it otherwise (a literal `?`, letters that spell a keyword, a
// keyword followed by what makes a longer one), the bytes in question are written in braces.
QByteArray losslessLineText(QByteArrayView bytes, BasicDialect dialect) {
    std::vector<bool> braced(size_t(bytes.size()), false);
    std::vector<bool> triedNext(size_t(bytes.size()), false);
    LineReading reading(bytes, braced, dialect);
    for (;;) {
        // Every stored byte read matches the line's but perhaps the last.
        const QByteArray& made = reading.readToMismatch();
        const qsizetype read = made.size();
        const bool lastDiffers =
            read > 0 && (read > bytes.size() || made[read - 1] != bytes[read - 1]);
        const qsizetype at = lastDiffers ? std::min(read - 1, bytes.size()) : read;
        if (at == bytes.size() && read == bytes.size())
            return lineText(bytes, braced, dialect);
        const auto i = size_t(at);
        // A keyword that reads as a longer one with what follows: the next byte goes in braces.
        if (i + 1 < braced.size() && !triedNext[i] && !braced[i + 1] &&
            std::uint8_t(bytes[at]) >= kFirstToken) {
            triedNext[i] = true;
            reading.brace(i + 1, i);
        } else if (i < braced.size() && !braced[i]) {
            reading.brace(i, i);
        } else {
            // Cannot happen: a byte in braces is always read back as itself.
            std::fill(braced.begin(), braced.end(), true);
            return lineText(bytes, braced, dialect);
        }
    }
}

std::uint16_t wordAt(QByteArrayView bytes, qsizetype at) {
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

// A line number in decimal, with no string made for it.
void appendNumber(QByteArray& text, int number) {
    char digits[8];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0)
        text += digits[--count];
}

QString hex4(int value) {
    return QStringLiteral("$%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The listing's first line for another load address, and its reading.
constexpr QByteArrayView kLoadComment = "; load address ";

std::optional<std::uint16_t> loadAddressComment(QByteArrayView line) {
    if (!line.startsWith(kLoadComment))
        return std::nullopt;
    QByteArrayView value = line.sliced(kLoadComment.size()).trimmed();
    if (!value.startsWith('$') || value.size() < 2 || value.size() > 5)
        return std::nullopt;
    bool ok = false;
    const uint address = value.sliced(1).toByteArray().toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::uint16_t(address);
}

} // namespace

namespace {

// The listing of a program of which only the first bytes are held, `notHeld` more following
// them; `needsMore` says whether its end lies beyond what is held, when the listing is not whole.
BasicListing listingOf(QByteArrayView prg, const BasicListingOptions& options, qsizetype notHeld,
                       bool* needsMore) {
    BasicListing listing;
    const QByteArrayView eol = options.ends == LineEnds::CrLf ? "\r\n" : "\n";
    if (prg.size() < 2) {
        listing.warnings << QStringLiteral(
            "The program is shorter than its two bytes of load address: there is nothing to list.");
        return listing;
    }
    const std::uint16_t load = wordAt(prg, 0);
    if (load != kBasicStart)
        listing.text += kLoadComment.toByteArray() + hex4(load).toLatin1() + eol.toByteArray();
    qsizetype at = 2;
    int address = load;
    int previous = -1;
    // Most listings are a little longer than their programs.
    listing.text.reserve(listing.text.size() + prg.size() * 5 / 4 + 64);
    bool ended = false, cut = false;
    auto lineName = [](int number, int address) {
        return QStringLiteral("Line %1 (at %2)").arg(number).arg(hex4(address));
    };
    while (at < prg.size()) {
        if (at + 2 > prg.size()) {
            listing.warnings << QStringLiteral("The program ends at %1 inside a line's link.")
                                    .arg(hex4(address));
            cut = true;
            break;
        }
        const std::uint16_t link = wordAt(prg, at);
        if (link == 0) {
            at += 2;
            ended = true;
            break;
        }
        if (at + 4 > prg.size()) {
            listing.warnings << QStringLiteral("The program ends at %1 inside a line's number.")
                                    .arg(hex4(address));
            cut = true;
            break;
        }
        const int number = wordAt(prg, at + 2);
        qsizetype end = prg.indexOf('\0', at + 4);
        const bool complete = end >= 0;
        if (!complete)
            end = prg.size();
        const QByteArrayView bytes = prg.sliced(at + 4, end - at - 4);
        const int next = address + int(end + 1 - at);
        cut = !complete;
        if (!complete)
            listing.warnings << QStringLiteral("%1 has no 0 byte at its end: the file ends in it.")
                                    .arg(lineName(number, address));
        else if (link != (next & 0xffff))
            listing.warnings << QStringLiteral("%1 links to %2, but the next line starts at %3.")
                                    .arg(lineName(number, address), hex4(link),
                                         hex4(next & 0xffff));
        if (number > 63999)
            listing.warnings
                << QStringLiteral("%1 has a number over 63999.").arg(lineName(number, address));
        if (number <= previous)
            listing.warnings << QStringLiteral("%1 comes after line %2.")
                                    .arg(lineName(number, address))
                                    .arg(previous);
        appendNumber(listing.text, number);
        if (!bytes.isEmpty()) {
            listing.text += ' ';
            if (!appendPlainLineText(bytes, options.dialect, listing.text))
                listing.text += losslessLineText(bytes, options.dialect);
        }
        listing.text += eol;
        previous = number;
        address = next;
        at = end + 1;
    }
    if (address + 2 > 0x10000)
        listing.warnings << QStringLiteral("The program runs past $FFFF, the top of memory.");
    if (!ended && !cut)
        listing.warnings << QStringLiteral(
            "The program has no end: its last link of 0 is missing.");
    if (ended && at < prg.size() + notHeld)
        listing.warnings << QStringLiteral("%1 bytes after the program's end at %2 are not listed.")
                                .arg(prg.size() + notHeld - at)
                                .arg(hex4(address + 2));
    *needsMore = notHeld > 0 && !ended;
    return listing;
}

} // namespace

BasicListing listingOfProgram(QByteArrayView prg, const BasicListingOptions& options) {
    bool needsMore = false;
    return listingOf(prg, options, 0, &needsMore);
}

namespace {

// The program of a listing, counting the keywords it made.
Expected<QByteArray, NamedTextError>
makeProgram(QByteArrayView text, const BasicProgramOptions& options, int* keywords) {
    // Every line's stored bytes, one after the other, each at most a byte a character of the
    // text.
    QByteArray stored(text.size(), Qt::Uninitialized);
    char* out = stored.data();
    struct Line {
        int number;
        int textLine;
        qsizetype start, size; // in `stored`
    };
    std::vector<Line> lines;
    std::uint16_t load = options.loadAddress;
    int lineNumber = 0;
    for (qsizetype at = 0; at <= text.size();) {
        // A line feed, CR LF or a lone CR ends a line of text.
        qsizetype end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArrayView line = text.sliced(at, end - at);
        ++lineNumber;
        at = end + 1;
        if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n')
            ++at;
        if (end == text.size())
            at = text.size() + 1;

        qsizetype i = 0;
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i == line.size())
            continue;
        if (line[i] == ';') {
            if (const auto address = loadAddressComment(line.sliced(i)))
                load = *address;
            continue;
        }
        if (line[i] < '0' || line[i] > '9') {
            return fail(lineNumber, int(i) + 1, QStringLiteral("the line has no line number"));
        }
        const qsizetype first = i;
        qint64 number = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
            number = qMin<qint64>(number * 10 + (line[i] - '0'), 1000000);
            ++i;
        }
        if (number > 63999) {
            return fail(lineNumber, int(first) + 1,
                        QStringLiteral("%1 is over 63999, the highest line number")
                            .arg(QString::fromLatin1(line.sliced(first, i - first))));
        }
        if (i < line.size() && line[i] == ' ')
            ++i;
        // Each byte of a line is spelled in at most a name of 16 characters in braces, so a
        // line with more text than that for every byte of memory cannot fit; it is refused
        // before its text is read.
        constexpr qsizetype kLongestLineText = (16 + 2) * 0x10000;
        if (line.size() - i > kLongestLineText)
            return fail(
                lineNumber, 1,
                QStringLiteral("the program does not fit in memory: line %1 would end past $FFFF")
                    .arg(number));
        char* const lineStart = out;
        if (auto read = storeLineText(line.sliced(i), lineNumber, int(i) + 1, options.dialect, out,
                                      keywords);
            !read)
            return unexpected(read.error());
        lines.push_back({int(number), lineNumber, lineStart - stored.data(), out - lineStart});
    }
    // Sorted by number; of lines with one number, the last in the text is the one kept.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.number < b.number; });
    const auto kept = std::unique(lines.rbegin(), lines.rend(), [](const Line& a, const Line& b) {
                          return a.number == b.number;
                      }).base();
    lines.erase(lines.begin(), kept);

    QByteArray prg;
    prg.reserve(2 + (out - stored.data()) + 5 * qsizetype(lines.size()) + 2);
    prg.append(char(load & 0xff)).append(char(load >> 8));
    int address = load;
    for (const Line& line : lines) {
        const int next = address + 4 + int(line.size) + 1;
        if (next + 2 > 0x10000) {
            return fail(
                line.textLine, 1,
                QStringLiteral("the program does not fit in memory: line %1 would end past $FFFF")
                    .arg(line.number));
        }
        const char head[4] = {char(next & 0xff), char(next >> 8), char(line.number & 0xff),
                              char(line.number >> 8)};
        prg.append(head, 4).append(stored.constData() + line.start, line.size).append('\0');
        address = next;
    }
    prg.append(2, '\0');
    return prg;
}

// The listing with its capitals in lower case, but inside braces, where names keep theirs.
QByteArray inLowerCase(QByteArrayView text) {
    QByteArray lower(text.data(), text.size());
    bool braced = false;
    for (char& c : lower) {
        if (c == '{' || c == '}')
            braced = c == '{';
        else if (!braced && c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return lower;
}

} // namespace

Expected<QByteArray, NamedTextError>
programOfListing(QByteArrayView text, const BasicProgramOptions& options, QStringList* warnings) {
    int keywords = 0;
    auto prg = makeProgram(text, options, &keywords);
    if (!prg || !warnings || keywords > 0)
        return prg;
    // No keyword at all: told only when the same listing in lower case makes some.
    int inLower = 0;
    if (makeProgram(inLowerCase(text), options, &inLower) && inLower > 0)
        *warnings << QStringLiteral(
                         "No keyword was made: capitals are the shifted letters, so a listing "
                         "typed in capitals (PRINT) makes none, where in lower case (print) it "
                         "makes %1. Turn it to lower case first, for example with tr A-Z a-z.")
                         .arg(inLower == 1 ? QStringLiteral("one")
                                           : QStringLiteral("%1 keywords").arg(inLower));
    return prg;
}

namespace {

// Takes the whole listing, up to kLargestListingBytes, and makes the program at its end.
class BasicProgramRule : public StreamRule {
public:
    explicit BasicProgramRule(const BasicProgramOptions& options) : m_options(options) {}
    QByteArrayView convert(QByteArray& block, QByteArray&) override {
        if (block.size() > kLargestListingBytes - m_input.size()) {
            setFailure(QStringLiteral("It is larger than the %1 MiB this program reads of a "
                                      "listing, far more than the listing of any program that "
                                      "fits in memory")
                           .arg(kLargestListingBytes >> 20));
            m_input = QByteArray();
            return {};
        }
        m_input += block;
        return {};
    }
    QByteArrayView finish(QByteArray& scratch) override {
        QStringList warnings;
        if (auto prg = programOfListing(m_input, m_options, &warnings))
            scratch = std::move(*prg);
        else
            setFailure(prg.error().text());
        setWarnings(std::move(warnings));
        return scratch;
    }

private:
    BasicProgramOptions m_options;
    QByteArray m_input;
};

// Holds no more of its input than the largest program a Commodore machine loads, and counts
// the rest: bytes after the program's end are only told, and a program that does not end in
// what is held could not have been loaded.
class BasicListingRule : public StreamRule {
public:
    explicit BasicListingRule(const BasicListingOptions& options) : m_options(options) {}
    QByteArrayView convert(QByteArray& block, QByteArray&) override {
        const qsizetype held = std::min(block.size(), kLargestProgramBytes - m_program.size());
        m_program.append(block.first(held));
        m_notHeld += block.size() - held;
        return {};
    }
    QByteArrayView finish(QByteArray& scratch) override {
        bool needsMore = false;
        BasicListing listing = listingOf(m_program, m_options, m_notHeld, &needsMore);
        if (needsMore) {
            setFailure(QStringLiteral("It is no BASIC program a Commodore machine could load: the "
                                      "file has %1 bytes, and its program does not end in the "
                                      "first %2 (a load address and 64 KB of memory)")
                           .arg(m_program.size() + m_notHeld)
                           .arg(kLargestProgramBytes));
            return {};
        }
        setWarnings(std::move(listing.warnings));
        scratch = std::move(listing.text);
        return scratch;
    }

private:
    BasicListingOptions m_options;
    QByteArray m_program;
    qsizetype m_notHeld = 0;
};

} // namespace

std::unique_ptr<StreamRule> basicListingRule(const BasicListingOptions& options) {
    return std::make_unique<BasicListingRule>(options);
}

std::unique_ptr<StreamRule> basicProgramRule(const BasicProgramOptions& options) {
    return std::make_unique<BasicProgramRule>(options);
}
