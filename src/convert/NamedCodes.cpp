#include "convert/NamedCodes.h"

#include "convert/PetsciiRules.h"

#include <algorithm>
#include <array>

namespace {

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

// What each code becomes in the text; 13 is the line end, handled apart.
struct Spellings {
    std::array<QByteArray, 256> of;
    Spellings() {
        for (int c = 0; c < 256; ++c) {
            if (c >= 65 && c <= 90)
                of[c] = QByteArray(1, char(c + 32));
            else if (c >= 193 && c <= 218)
                of[c] = QByteArray(1, char(c - 128));
            else if ((c >= 32 && c <= 64) || (c >= 91 && c <= 95))
                of[c] = QByteArray(1, char(c));
            else
                of[c] = "{$" + QByteArray::number(c, 16).rightJustified(2, '0') + '}';
        }
        for (const Name& n : kNames)
            of[n.code] = QByteArray("{") + n.name + '}';
    }
};

const Spellings& spellings() {
    static const Spellings s;
    return s;
}

// The most a brace may hold; the longest name is 12 characters.
constexpr qsizetype kLongestName = 16;

std::optional<std::uint8_t> codeNamed(const QByteArray& inside) {
    const QByteArray name = inside.toLower();
    for (const Name& n : kNames)
        if (name == n.name)
            return n.code;
    for (const Name& n : kLongNames)
        if (name == n.name)
            return n.code;
    bool ok = false;
    if (name.startsWith('$') && name.size() >= 2 && name.size() <= 3) {
        const uint value = name.mid(1).toUInt(&ok, 16);
        if (ok && !name.contains('+') && !name.contains('-'))
            return std::uint8_t(value);
        return std::nullopt;
    }
    if (!name.isEmpty() && name.size() <= 3 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const uint value = name.toUInt(&ok);
        if (ok && value <= 255)
            return std::uint8_t(value);
    }
    return std::nullopt;
}

class ToNamedText : public StreamRule {
public:
    explicit ToNamedText(LineEnds ends) : m_ends(ends) {}
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        scratch = namedTextOf(block, m_ends);
        return scratch;
    }

private:
    LineEnds m_ends;
};

class FromNamedText : public StreamRule {
public:
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        scratch.clear();
        if (!m_reader.read(block, scratch))
            setFailure(m_reader.error()->text());
        return scratch;
    }
    QByteArrayView finish(QByteArray& scratch) override {
        scratch.clear();
        if (failure().isEmpty() && !m_reader.finish(scratch))
            setFailure(m_reader.error()->text());
        return scratch;
    }

private:
    NamedTextReader m_reader;
};

} // namespace

QString NamedTextError::text() const {
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(what);
}

QByteArray namedTextOf(QByteArrayView petscii, LineEnds ends) {
    const Spellings& s = spellings();
    const QByteArray lineEnd = ends == LineEnds::CrLf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray text;
    text.reserve(petscii.size() + petscii.size() / 4);
    for (const char byte : petscii) {
        const auto code = std::uint8_t(byte);
        if (code == 13)
            text.append(lineEnd);
        else
            text.append(s.of[code]);
    }
    return text;
}

bool NamedTextReader::fail(const QString& what) {
    m_error = NamedTextError{m_braceLine, m_braceColumn, what};
    return false;
}

void NamedTextReader::endLine() {
    ++m_line;
    m_column = 0;
}

bool NamedTextReader::closeBrace(QByteArray& petscii) {
    m_inBrace = false;
    const auto code = codeNamed(m_name);
    if (!code)
        return fail(
            QStringLiteral("{%1} is no code name or number").arg(QString::fromLatin1(m_name)));
    petscii.append(char(*code));
    return true;
}

bool NamedTextReader::read(QByteArrayView text, QByteArray& petscii) {
    if (m_error)
        return false;
    petscii.reserve(petscii.size() + text.size());
    for (const char c : text) {
        // A CR ended the line; the LF of a CR LF ends nothing more.
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == '\r';
        ++m_column;
        if (m_inBrace) {
            if (c == '}') {
                if (!closeBrace(petscii))
                    return false;
            } else if (c == '\r' || c == '\n' || c == '{' || m_name.size() >= kLongestName) {
                return fail(QStringLiteral("a { with no } after it"));
            } else {
                m_name.append(c);
            }
            continue;
        }
        if (c == '{') {
            m_inBrace = true;
            m_name.clear();
            m_braceLine = m_line;
            m_braceColumn = m_column;
        } else if (c == '\r' || c == '\n') {
            petscii.append('\r');
            endLine();
        } else {
            petscii.append(char(ToSEQCode(std::uint8_t(c))));
        }
    }
    return true;
}

bool NamedTextReader::finish(QByteArray&) {
    if (m_error)
        return false;
    if (m_inBrace)
        return fail(QStringLiteral("a { with no } after it"));
    return true;
}

std::optional<QByteArray> petsciiOfNamedText(QByteArrayView text, NamedTextError* error) {
    NamedTextReader reader;
    QByteArray petscii;
    if (reader.read(text, petscii) && reader.finish(petscii))
        return petscii;
    *error = *reader.error();
    return std::nullopt;
}

std::unique_ptr<StreamRule> toNamedTextRule(LineEnds ends) {
    return std::make_unique<ToNamedText>(ends);
}

std::unique_ptr<StreamRule> fromNamedTextRule() {
    return std::make_unique<FromNamedText>();
}
