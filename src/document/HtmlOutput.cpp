/*
 * Writes a document as one HTML page: header, pages parted by rules, footer. htmlOf and HtmlWriter
 * append to the same string, so the order of calls is the order on the page. A paragraph turns its
 * ruler into an inline style and its runs into nested tags, with pictures embedded as data URLs.
 * Pictures that yield no PNG are counted along the way and reported once at the end.
 */
#include "document/DocumentOutput.h"

namespace {

constexpr int kSystemPoints = 9;

struct Tag {
    std::uint8_t style;
    const char* open;
    const char* close;
};
// The order sets the nesting: openers are appended and closers put in front, so a bold italic run
// opens bold first and closes italic first.
constexpr Tag kTags[] = {
    {kBold, "<b>", "</b>"},
    {kItalic, "<i>", "</i>"},
    {kUnderline, "<u>", "</u>"},
    {kOutline, "<span class=\"outline\">", "</span>"},
    {kReverse, "<span class=\"reverse\">", "</span>"},
    {kSuperscript, "<sup>", "</sup>"},
    {kSubscript, "<sub>", "</sub>"},
};

const char* alignmentName(Alignment alignment) {
    switch (alignment) {
    case Alignment::Centre:
        return "center";
    case Alignment::Right:
        return "right";
    case Alignment::Justified:
        return "justify";
    // Left leaves the switch for the last return, which also gives a value outside the enum a
    // name.
    case Alignment::Left:
        break;
    }
    return "left";
}

// Holds references to the document and the encoder, so both must outlive it. The HTML and the
// picture count are public because htmlOf writes its own parts between the paragraphs and reads
// the count afterwards.
class HtmlWriter {
public:
    HtmlWriter(const Document& document, const std::function<QByteArray(const Picture&)>& encode)
        : m_document(document), m_encode(encode) {}

    // Format lines hold commands, not text for the reader, so they give no element at all.
    void paragraphs(const std::vector<Paragraph>& list) {
        for (const Paragraph& paragraph : list)
            if (!paragraph.formatLine)
                this->paragraph(paragraph);
    }

    void paragraph(const Paragraph& paragraph) {
        const Ruler& ruler = paragraph.ruler;
        QString style =
            QStringLiteral("text-align:%1").arg(QLatin1String(alignmentName(ruler.alignment)));
        if (ruler.leftMargin > 0)
            style += QStringLiteral(";margin-left:%1px").arg(ruler.leftMargin);
        // The ruler gives a position from the left, CSS wants the distance from the right edge: on
        // a page 480 wide, 399 gives 480 - 1 - 399 = 80px. Without a page width that distance
        // cannot be worked out, and a margin at the last column or beyond needs none.
        if (m_document.pageWidth > 0 && ruler.rightMargin > 0 &&
            ruler.rightMargin < m_document.pageWidth - 1)
            style += QStringLiteral(";margin-right:%1px")
                         .arg(m_document.pageWidth - 1 - ruler.rightMargin);
        // The ruler counts from the page's edge, CSS from the left margin: with a margin of 40, a
        // first line at 60 gives 20px and one at 24 gives -16px, a hanging indent.
        if (ruler.firstLineIndent != ruler.leftMargin && ruler.firstLineIndent > 0)
            style +=
                QStringLiteral(";text-indent:%1px").arg(ruler.firstLineIndent - ruler.leftMargin);
        // Spacing is in tenths of a line, so 15 becomes 1.5; 10 is left to the browser's own line
        // height.
        if (ruler.spacingTenths != 10)
            style += QStringLiteral(";line-height:%1").arg(ruler.spacingTenths / 10.0);
        m_html += QStringLiteral("<p style=\"%1\">").arg(style);
        for (const Run& run : paragraph.runs) {
            // A picture run gives only its picture; its text and style are not used.
            if (run.picture >= 0) {
                picture(run.picture);
                continue;
            }
            QString opened, closed;
            for (const Tag& tag : kTags)
                if (run.style & tag.style) {
                    opened += QLatin1String(tag.open);
                    closed.prepend(QLatin1String(tag.close));
                }
            // Sizes against geoWrite's 9-point system font, which the page's own font stands for.
            if (run.pointSize > 0 && run.pointSize != kSystemPoints) {
                // The size goes around all style tags, so its opener is put in front and its
                // closer at the very end. A 12-point run gives 12 / 9 = 1.33em, at three digits.
                opened.prepend(QStringLiteral("<span style=\"font-size:%1em\">")
                                   .arg(double(run.pointSize) / kSystemPoints, 0, 'g', 3));
                closed += QStringLiteral("</span>");
            }
            // Only the text is escaped; the tags around it must reach the page as they are.
            m_html += opened + run.text.toHtmlEscaped() + closed;
        }
        m_html += QStringLiteral("</p>\n");
    }

    // The index counts from 0 and must lie inside the document's pictures; the alt text counts
    // from 1.
    void picture(int index) {
        const Picture& shown = m_document.pictures[std::size_t(index)];
        // The encoder may be unset or may return nothing. Either way the picture is left out and
        // counted, and the rest of the paragraph goes on.
        const QByteArray png = m_encode ? m_encode(shown) : QByteArray();
        if (png.isEmpty()) {
            ++m_unshownPictures;
            return;
        }
        m_html += QStringLiteral("<img alt=\"picture %1\" width=\"%2\" height=\"%3\" "
                                 "src=\"data:image/png;base64,%4\">")
                      .arg(index + 1)
                      .arg(shown.width)
                      .arg(shown.height)
                      .arg(QString::fromLatin1(png.toBase64()));
    }

    QString m_html;
    int m_unshownPictures = 0;

private:
    const Document& m_document;
    const std::function<QByteArray(const Picture&)>& m_encode;
};

} // namespace

RenderedDocument htmlOf(const Document& document,
                        const std::function<QByteArray(const Picture&)>& encodePng) {
    HtmlWriter writer(document, encodePng);
    QString& html = writer.m_html;
    // In the style sheet, pre-wrap keeps rows of blanks and tabs that HTML would fold into one
    // blank, and min-height keeps an empty paragraph one line tall. A document without a page
    // width gets 640 pixels.
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1"
                       "</title>\n<style>\n"
                       "body { font-family: sans-serif; max-width: %2px; margin: 1em auto; }\n"
                       "p { white-space: pre-wrap; tab-size: 8; margin: 0; min-height: 1em; }\n"
                       ".outline { color: white; -webkit-text-stroke: 1px black; "
                       "text-shadow: 0 0 1px black; }\n"
                       ".reverse { color: white; background: black; }\n"
                       "header, footer { color: #555; margin: 1em 0; }\n"
                       "hr.page-break { border: 0; border-top: 1px dashed #888; margin: 1em 0; }\n"
                       "img { image-rendering: pixelated; vertical-align: bottom; }\n"
                       "</style>\n</head>\n<body>\n")
            .arg(document.kind.toHtmlEscaped())
            .arg(document.pageWidth > 0 ? document.pageWidth : 640);
    if (!document.header.empty()) {
        html += QStringLiteral("<header>\n");
        writer.paragraphs(document.header);
        html += QStringLiteral("</header>\n");
    }
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        // The rule stands between pages only, so a single page has none.
        if (p > 0)
            html += QStringLiteral("<hr class=\"page-break\">\n");
        writer.paragraphs(document.pages[p].paragraphs);
    }
    if (!document.footer.empty()) {
        html += QStringLiteral("<footer>\n");
        writer.paragraphs(document.footer);
        html += QStringLiteral("</footer>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    RenderedDocument out;
    out.bytes = html.toUtf8();
    if (writer.m_unshownPictures)
        out.notShown << countedPictures(writer.m_unshownPictures);
    return out;
}
