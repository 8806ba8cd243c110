#include "document/DocumentOutput.h"

// Markdown that a CommonMark reader renders as the document's text: every sign that would be
// read as markup is given with a backslash where it would be, the blanks a paragraph starts or
// ends with (which a reader drops, and which would make a line starting with a TAB a code block)
// as character references, and bold and italic as marks only where they can open and close.

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber();
}

// A blank or a line end as a character reference, which a reader keeps as the character.
void appendReference(QString& out, QChar c) {
    out += QLatin1String("&#");
    out += QString::number(c.unicode());
    out += u';';
}

// Signs that are markup wherever they stand: code spans, emphasis, links, raw HTML, entities,
// escapes and (in some readers) strike-through.
bool isMarkupSign(QChar c) {
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'*':
    case u'[':
    case u']':
    case u'<':
    case u'>':
    case u'&':
    case u'~':
        return true;
    default:
        return false;
    }
}

// Signs that start a block (a heading, a list, a rule, a table row) at a line's start.
bool startsBlock(QChar c) {
    switch (c.unicode()) {
    case u'#':
    case u'+':
    case u'-':
    case u'=':
    case u'|':
    case u'_':
        return true;
    default:
        return false;
    }
}

// Appends text that holds no blank at either end. `lineStart`: it is the first thing on the
// line, where a number followed by "." or ")" would start a list.
void appendEscaped(QString& out, QStringView text, bool lineStart) {
    qsizetype listMark = -1;
    if (lineStart) {
        qsizetype digits = 0;
        while (digits < text.size() && digits < 10 && text[digits].isDigit() &&
               text[digits].unicode() < 0x80)
            ++digits;
        if (digits > 0 && digits < text.size() && (text[digits] == u'.' || text[digits] == u')'))
            listMark = digits;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            appendReference(out, c);
            continue;
        }
        bool escape = isMarkupSign(c) || i == listMark || (lineStart && i == 0 && startsBlock(c));
        // An underscore between two letters or digits opens and closes nothing.
        if (c == u'_' && !escape)
            escape = i == 0 || i + 1 == text.size() || !isWordCharacter(text[i - 1]) ||
                     !isWordCharacter(text[i + 1]);
        if (escape)
            out += u'\\';
        out += c;
    }
}

struct Tag {
    std::uint8_t style;
    const char* open;
    const char* close;
};
// Outside the emphasis marks, so that each mark stands beside a letter of the text.
constexpr Tag kTags[] = {
    {kUnderline, "<u>", "</u>"},
    {kSuperscript, "<sup>", "</sup>"},
    {kSubscript, "<sub>", "</sub>"},
};
struct Emphasis {
    std::uint8_t style;
    const char* mark;
    const char* open;
    const char* close;
};
constexpr Emphasis kEmphasis[] = {
    {kBold, "**", "<b>", "</b>"},
    {kItalic, "*", "<i>", "</i>"},
};

class MarkdownWriter {
public:
    MarkdownWriter(RenderedDocument& out, const std::function<QString(int)>& pictureName)
        : m_out(out), m_pictureName(pictureName) {}

    void paragraph(const Paragraph& paragraph) {
        // Where the paragraph's text starts and ends: a picture counts as text. A paragraph of
        // blanks alone shows nothing and is left out.
        const auto& runs = paragraph.runs;
        int firstRun = -1, lastRun = -1;
        qsizetype firstAt = 0, lastAt = 0;
        for (int r = 0; r < int(runs.size()); ++r) {
            const Run& run = runs[std::size_t(r)];
            qsizetype first = 0, last = 0;
            if (run.picture < 0) {
                first = 0;
                while (first < run.text.size() && isBlank(run.text[first]))
                    ++first;
                if (first == run.text.size())
                    continue;
                last = run.text.size();
                while (isBlank(run.text[last - 1]))
                    --last;
            }
            if (firstRun < 0) {
                firstRun = r;
                firstAt = first;
            }
            lastRun = r;
            lastAt = last;
        }
        if (firstRun < 0)
            return;
        m_lineStart = true;
        m_closedWithMark = false;
        for (int r = 0; r < int(runs.size()); ++r) {
            const Run& run = runs[std::size_t(r)];
            if (run.picture >= 0) {
                picture(run.picture);
                continue;
            }
            const QStringView text(run.text);
            // Blanks before the paragraph's text and after it, as references.
            const qsizetype from = r < firstRun ? text.size() : r == firstRun ? firstAt : 0;
            const qsizetype to = r > lastRun ? 0 : r == lastRun ? lastAt : text.size();
            if (from >= to) {
                for (QChar c : text)
                    appendReference(m_text, c);
                m_lineStart = m_lineStart && text.isEmpty();
                continue;
            }
            for (QChar c : text.left(from)) {
                appendReference(m_text, c);
                m_lineStart = false;
            }
            styledRun(text.mid(from, to - from), run.style);
            for (QChar c : text.mid(to))
                appendReference(m_text, c);
        }
        m_text += QLatin1String("\n\n");
    }

    void pageBreak() { m_text += QLatin1String("---\n\n"); }

    void finish() { m_out.bytes = m_text.toUtf8(); }

    int unshownStyles = 0;

private:
    // Text in a style, its blanks at either end outside the marks, which hug the words.
    void styledRun(QStringView text, std::uint8_t style) {
        qsizetype lead = 0;
        while (lead < text.size() && isBlank(text[lead]))
            ++lead;
        qsizetype end = text.size();
        while (end > lead && isBlank(text[end - 1]))
            --end;
        if (lead > 0) {
            m_text += text.left(lead);
            m_closedWithMark = false;
        }
        if (end == lead)
            return;
        const QStringView body = text.mid(lead, end - lead);
        unshownStyles += (style & (kOutline | kReverse)) != 0;
        // A mark opens and closes only beside a letter or digit, and never beside another
        // mark: elsewhere the style is given as HTML.
        const bool marks =
            isWordCharacter(body.front()) && isWordCharacter(body.back()) && !m_closedWithMark;
        QString opened, closed;
        for (const Tag& tag : kTags)
            if (style & tag.style) {
                opened += QLatin1String(tag.open);
                closed.prepend(QLatin1String(tag.close));
            }
        bool usedMarks = false;
        for (const Emphasis& emphasis : kEmphasis)
            if (style & emphasis.style) {
                opened += QLatin1String(marks ? emphasis.mark : emphasis.open);
                closed.prepend(QLatin1String(marks ? emphasis.mark : emphasis.close));
                usedMarks = marks;
            }
        m_text += opened;
        appendEscaped(m_text, body, m_lineStart && opened.isEmpty());
        m_text += closed;
        m_lineStart = false;
        m_closedWithMark = usedMarks && closed.endsWith(u'*');
        if (end < text.size()) {
            m_text += text.mid(end);
            m_closedWithMark = false;
        }
    }

    void picture(int index) {
        QString name =
            m_pictureName ? m_pictureName(index) : QStringLiteral("picture-%1.png").arg(index + 1);
        // A name with a blank or a bracket in it is a link only between pointed brackets.
        if (name.contains(u' ') || name.contains(u'(') || name.contains(u')'))
            name = u'<' + name + u'>';
        m_text += QStringLiteral("![picture %1](%2)").arg(index + 1).arg(name);
        m_out.pictures.push_back(index);
        m_lineStart = false;
        m_closedWithMark = false;
    }

    RenderedDocument& m_out;
    const std::function<QString(int)>& m_pictureName;
    QString m_text;
    bool m_lineStart = true;
    bool m_closedWithMark = false;
};

} // namespace

RenderedDocument markdownOf(const Document& document,
                            const std::function<QString(int)>& pictureName) {
    RenderedDocument out;
    MarkdownWriter writer(out, pictureName);
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        if (p > 0)
            writer.pageBreak();
        for (const Paragraph& paragraph : document.pages[p].paragraphs)
            if (!paragraph.formatLine)
                writer.paragraph(paragraph);
    }
    writer.finish();
    if (!document.header.empty() || !document.footer.empty())
        out.notShown << QStringLiteral("the header and footer");
    if (writer.unshownStyles)
        out.notShown << QStringLiteral("outline and reverse text");
    return out;
}
