#include "document/PaperClip.h"

#include "convert/NamedCodes.h"
#include "document/ScreenCodes.h"

#include <algorithm>

namespace paperclip {
namespace {

constexpr qsizetype kZeros = 16;
constexpr qsizetype kLoadAddress = 2;
constexpr int kColumnWidth = 8;  // the rulers' units a column takes: a screen character's pixels
constexpr int kPageColumns = 80; // the page's width, unless a margin lies beyond it
constexpr int kLargestNumber = 999;
constexpr int kWidestSpacing = 9;

enum Code : std::uint8_t {
    kOtherQuote = 0x1B,
    kLineEnd = 0x1F,
    kColon = 0x3A,
    kSuperscriptOff = 0x65,
    kSuperscriptOn = 0x67,
    kSubscriptOn = 0x6A,
    kBoldOn = 0x6D,
    kQuote = 0x70,
    kSubscriptOff = 0x74,
    kCommand = 0x7A,
    kItalicOn = 0x7C,
    kBoldOff = 0x7D,
    kItalicOff = 0x7E,
};

struct Toggle {
    std::uint8_t code;
    std::uint8_t style;
    bool on;
};
constexpr Toggle kToggles[] = {
    {kBoldOn, kBold, true},
    {kBoldOff, kBold, false},
    {kItalicOn, kItalic, true},
    {kItalicOff, kItalic, false},
    {kSuperscriptOn, kSuperscript, true},
    {kSuperscriptOff, kSuperscript, false},
    {kSubscriptOn, kSubscript, true},
    {kSubscriptOff, kSubscript, false},
};

// Turns a style on or off when the code is one of the toggles; false for any other code.
bool toggled(std::uint8_t code, std::uint8_t& style) {
    for (const Toggle& toggle : kToggles)
        if (toggle.code == code) {
            style = toggle.on ? style | toggle.style : style & ~toggle.style;
            return true;
        }
    return false;
}

enum class Command {
    Centre,
    Justify,
    LeftMargin,
    RightMargin,
    Spacing,
    PageBreak,
    Header,
    Footer,
    NextFile
};
struct CommandName {
    QLatin1StringView name;
    Command command;
};
const CommandName kCommands[] = {
    {QLatin1StringView("cn"), Command::Centre},     {QLatin1StringView("ju"), Command::Justify},
    {QLatin1StringView("lm"), Command::LeftMargin}, {QLatin1StringView("rm"), Command::RightMargin},
    {QLatin1StringView("sp"), Command::Spacing},    {QLatin1StringView("pg"), Command::PageBreak},
    {QLatin1StringView("hd"), Command::Header},     {QLatin1StringView("ft"), Command::Footer},
    {QLatin1StringView("nx"), Command::NextFile},
};

// The commands whose argument is the text up to the line's end rather than a number.
bool takesText(Command command) {
    return command == Command::Header || command == Command::Footer || command == Command::NextFile;
}

bool isLowerLetter(int code) {
    return code >= 0x01 && code <= 0x1A;
}
bool isDigit(int code) {
    return code >= 0x30 && code <= 0x39;
}

// Screen-code text: its letters (a-z at $01-$1A, A-Z at $41-$5A) at least 3 in 10 of its bytes,
// and at least a quarter of them lower case, which PETSCII text holds at $41-$5A instead.
bool isScreenCodeText(QByteArrayView text) {
    if (text.isEmpty())
        return true;
    qsizetype letters = 0, lower = 0;
    for (const char byte : text) {
        const std::uint8_t code = std::uint8_t(byte);
        lower += isLowerLetter(code);
        letters += isLowerLetter(code) || (code >= 0x41 && code <= 0x5A);
    }
    return letters > 0 && letters * 10 >= text.size() * 3 && lower * 4 >= letters;
}

bool zerosAt(QByteArrayView bytes, qsizetype at) {
    return bytes.size() >= at + kZeros &&
           std::all_of(bytes.begin() + at, bytes.begin() + at + kZeros,
                       [](char byte) { return byte == 0; });
}

std::uint8_t reversed(std::uint8_t code) {
    return code & 0x80 ? kReverse : 0;
}

// What a code shows as text: its screen-code character (a reverse one too), a double quote for
// the layout's two quote codes, and any other code the {name} of the PETSCII code it prints as,
// counted.
QString shownOf(std::uint8_t code, int& otherCodes) {
    if (code == kQuote || code == kOtherQuote)
        return QStringLiteral("\"");
    const QChar c = screencodes::textOf(code);
    if (!c.isNull())
        return QString(c);
    ++otherCodes;
    return QString::fromLatin1(namedSpellingOf(screencodes::petsciiOf(code)));
}

class TextReader {
public:
    explicit TextReader(QByteArrayView text) : m_text(text) {
        m_document.kind = QStringLiteral("PaperClip document");
        m_document.pages.emplace_back();
    }

    Document read() {
        while (m_at < m_text.size())
            step();
        if (!m_paragraph.runs.empty()) {
            m_paragraph.endsWithMark = false;
            endParagraph();
        }
        m_document.pageWidth = std::max(kPageColumns, m_widest) * kColumnWidth;
        return std::move(m_document);
    }

    int otherCodes = 0;
    int unknownCommands = 0;
    QString nextFile;

private:
    int byteAt(qsizetype at) const { return at < m_text.size() ? std::uint8_t(m_text[at]) : -1; }

    void step() {
        const std::uint8_t code = std::uint8_t(m_text[m_at]);
        if (code == kLineEnd) {
            ++m_at;
            lineEnd();
            return;
        }
        // A colon starts a command only where a line's commands stand: at its start, or right
        // after another command; elsewhere it is a colon.
        const bool commandPlace = m_paragraph.runs.empty() || m_afterCommand;
        if ((code == kCommand || (code == kColon && commandPlace)) && command())
            return;
        m_afterCommand = false;
        ++m_at;
        if (toggled(code, m_style))
            return;
        append(shownOf(code, otherCodes), m_style | reversed(code));
        m_hasText = true;
    }

    // The command at m_at, read and applied; false when the bytes there are no command.
    bool command() {
        const bool colon = std::uint8_t(m_text[m_at]) == kColon;
        const int first = byteAt(m_at + 1), second = byteAt(m_at + 2);
        if (!isLowerLetter(first) || !isLowerLetter(second))
            return false;
        const QString name = QString(QChar(u'a' + first - 1)) + QChar(u'a' + second - 1);
        const auto found =
            std::find_if(std::begin(kCommands), std::end(kCommands),
                         [&](const CommandName& known) { return known.name == name; });
        qsizetype at = m_at + 3;
        if (found == std::end(kCommands)) {
            if (colon)
                return false;
            // A command the layout does not give, kept as typed: "z", its letters and digits.
            QString typed = QStringLiteral("z") + name;
            while (isDigit(byteAt(at)))
                typed += QChar(char16_t(byteAt(at++)));
            append(typed, 0);
            ++unknownCommands;
        } else if (takesText(found->command)) {
            qsizetype end = at;
            while (end < m_text.size() && std::uint8_t(m_text[end]) != kLineEnd)
                ++end;
            textCommand(found->command, m_text.sliced(at, end - at));
            at = end;
        } else {
            int number = -1;
            for (; isDigit(byteAt(at)); ++at)
                number = std::min(kLargestNumber, std::max(number, 0) * 10 + byteAt(at) - 0x30);
            // After a colon, which text holds too, a command needs its number.
            if (colon && number < 0 && found->command != Command::PageBreak)
                return false;
            numberCommand(found->command, number);
        }
        m_at = at;
        m_lineHadCommand = true;
        m_afterCommand = true;
        return true;
    }

    void numberCommand(Command command, int number) {
        switch (command) {
        case Command::Centre:
            m_centre = number != 0;
            break;
        case Command::Justify:
            m_justify = number != 0;
            break;
        case Command::LeftMargin:
            if (number >= 0)
                m_left = number;
            break;
        case Command::RightMargin:
            if (number >= 0)
                m_right = number;
            break;
        case Command::Spacing:
            if (number >= 1)
                m_spacing = std::min(number, kWidestSpacing);
            break;
        case Command::PageBreak:
            // What the line held before the break stays on the page before it.
            if (!m_paragraph.runs.empty()) {
                m_paragraph.endsWithMark = false;
                endParagraph();
            }
            m_document.pages.emplace_back();
            break;
        default:
            break;
        }
        m_widest = std::max({m_widest, m_right, m_left + 1});
    }

    // A header or footer replaces the one before, as the document holds one of each for all its
    // pages; an empty one leaves none.
    void textCommand(Command command, QByteArrayView text) {
        if (command == Command::NextFile) {
            QString name;
            for (const char byte : text)
                name += shownOf(std::uint8_t(byte), otherCodes);
            if (name.startsWith(u':'))
                name.remove(0, 1);
            nextFile = name.trimmed();
            return;
        }
        Paragraph line;
        line.ruler = ruler();
        std::uint8_t style = 0;
        for (const char byte : text) {
            const std::uint8_t code = std::uint8_t(byte);
            if (!toggled(code, style))
                line.append(shownOf(code, otherCodes), style | reversed(code));
        }
        std::vector<Paragraph>& part =
            command == Command::Header ? m_document.header : m_document.footer;
        part.clear();
        if (!line.runs.empty())
            part.push_back(std::move(line));
    }

    Ruler ruler() const {
        Ruler ruler;
        ruler.alignment = m_centre    ? Alignment::Centre
                          : m_justify ? Alignment::Justified
                                      : Alignment::Left;
        ruler.leftMargin = m_left * kColumnWidth;
        ruler.rightMargin = m_right > 0 ? m_right * kColumnWidth - 1 : 0;
        ruler.spacingTenths = m_spacing * 10;
        return ruler;
    }

    // A paragraph takes the ruler that holds where its text begins.
    void append(const QString& text, std::uint8_t style) {
        if (m_paragraph.runs.empty())
            m_paragraph.ruler = ruler();
        m_paragraph.append(text, style);
    }

    // A line of commands alone leaves no paragraph; an empty line is an empty paragraph.
    void lineEnd() {
        if (!m_paragraph.runs.empty() || !m_lineHadCommand)
            endParagraph();
        m_lineHadCommand = false;
        m_afterCommand = false;
    }

    // A paragraph of commands the layout does not give, and nothing else, is a format line.
    void endParagraph() {
        if (m_paragraph.runs.empty())
            m_paragraph.ruler = ruler();
        m_paragraph.formatLine = !m_paragraph.runs.empty() && !m_hasText;
        m_document.pages.back().paragraphs.push_back(std::move(m_paragraph));
        m_paragraph = Paragraph();
        m_hasText = false;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
    Document m_document;
    Paragraph m_paragraph;
    bool m_hasText = false;        // the paragraph holds text, not only commands kept as typed
    bool m_lineHadCommand = false; // since the last line end
    bool m_afterCommand = false;   // the last thing read was a command
    std::uint8_t m_style = 0;      // the toggles' styles hold across line ends
    bool m_centre = false, m_justify = false;
    int m_left = 0, m_right = 0, m_spacing = 1; // columns, and lines
    int m_widest = 0;                           // the furthest column a margin names
};

} // namespace

qsizetype textStart(QByteArrayView bytes, bool isPrg) {
    // A program's zero bytes follow its load address, or, the address $0000, start with it.
    if (isPrg && zerosAt(bytes, kLoadAddress) &&
        isScreenCodeText(bytes.sliced(kLoadAddress + kZeros)))
        return kLoadAddress + kZeros;
    if (zerosAt(bytes, 0) && isScreenCodeText(bytes.sliced(kZeros)))
        return kZeros;
    return -1;
}

std::optional<generic::Read> read(QByteArrayView bytes, bool isPrg) {
    const qsizetype start = textStart(bytes, isPrg);
    if (start < 0)
        return std::nullopt;
    TextReader reader(bytes.sliced(start));
    generic::Read result{reader.read(), QString()};
    QString& said = result.assumption;
    if (isPrg && start == kLoadAddress + kZeros) {
        said = QStringLiteral("read after a program's load address by the published PaperClip "
                              "layout, not yet confirmed on a real file");
    } else {
        said = QStringLiteral("read by the published PaperClip layout, not yet confirmed on a "
                              "real file");
        if (isPrg)
            said += QStringLiteral(", the program's load address two of its 16 zero bytes");
    }
    if (reader.otherCodes)
        said += QStringLiteral("; its other codes are shown as {names}");
    if (reader.unknownCommands)
        said += QStringLiteral("; format commands the layout does not give are kept as typed");
    if (!reader.nextFile.isEmpty())
        said += QStringLiteral("; it goes on in the file \"%1\", which is read on its own")
                    .arg(reader.nextFile);
    return result;
}

} // namespace paperclip
