/*
 * Writes a document's pages as Markdown, with a blank line after each paragraph and a rule between
 * pages. A run becomes either escaped text inside its marks or a picture link, and the linked
 * pictures' indexes are collected in reading order for the caller. Header, footer, outline and
 * reverse are not written but named in notShown.
 */
#include "document/DocumentOutput.h"

namespace {

// Signs that Markdown would read as markup, given with a backslash.
QString escaped(const QString& text, bool lineStart) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The second group is escaped only as the first sign of a line: "-5" becomes "\-5", while
        // "3-5" stays as it is.
        if (QStringView(u"\\`*_[]<>").contains(c) ||
            (lineStart && i == 0 && QStringView(u"#+-=|").contains(c)))
            out += u'\\';
        out += c;
    }
    return out;
}

struct Marks {
    std::uint8_t style;
    const char* open;
    const char* close;
};
constexpr Marks kMarks[] = {
    {kBold, "**", "**"},
    {kItalic, "*", "*"},
    {kUnderline, "<u>", "</u>"},
    {kSuperscript, "<sup>", "</sup>"},
    {kSubscript, "<sub>", "</sub>"},
};

} // namespace

RenderedDocument markdownOf(const Document& document,
                            const std::function<QString(int)>& pictureName) {
    RenderedDocument out;
    QString text;
    int unshownStyles = 0;
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        // The blank line that ended the paragraph before is needed here: directly under text,
        // three hyphens would turn that text into a heading.
        if (p > 0)
            text += QStringLiteral("---\n\n");
        for (const Paragraph& paragraph : document.pages[p].paragraphs) {
            if (paragraph.formatLine)
                continue;
            QString line;
            for (const Run& run : paragraph.runs) {
                if (run.picture >= 0) {
                    const QString name =
                        pictureName ? pictureName(run.picture)
                                    : QStringLiteral("picture-%1.png").arg(run.picture + 1);
                    line += QStringLiteral("![picture %1](%2)").arg(run.picture + 1).arg(name);
                    out.pictures.push_back(run.picture);
                    continue;
                }
                // Marks hug the words: blanks at a run's ends stay outside them.
                const QString body = run.text.trimmed();
                // A run of blanks alone gets no marks, since Markdown would show marks around
                // blanks as plain signs.
                if (body.isEmpty()) {
                    line += run.text;
                    continue;
                }
                // For "  ab " lead is 2: two blanks go before the marks, and mid(2 + 2) gives the
                // last blank after them.
                const qsizetype lead = run.text.indexOf(body);
                line += run.text.left(lead);
                QString opened, closed;
                for (const Marks& mark : kMarks)
                    if (run.style & mark.style) {
                        opened += QLatin1String(mark.open);
                        closed.prepend(QLatin1String(mark.close));
                    }
                // Adds one for each run with either style; at the end only zero or not matters.
                unshownStyles += (run.style & (kOutline | kReverse)) != 0;
                // The line is tested before this body joins it, so it counts as a line start only
                // when nothing, not even a blank, stands before the body.
                line += opened + escaped(body, line.isEmpty()) + closed;
                line += run.text.mid(lead + body.size());
            }
            text += line + QStringLiteral("\n\n");
        }
    }
    out.bytes = text.toUtf8();
    if (!document.header.empty() || !document.footer.empty())
        out.notShown << QStringLiteral("the header and footer");
    if (unshownStyles)
        out.notShown << QStringLiteral("outline and reverse text");
    return out;
}
