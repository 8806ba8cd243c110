#include "document/DocumentOutput.h"

RenderedDocument plainTextOf(const Document& document) {
    RenderedDocument out;
    QString text;
    int pictures = 0;
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        // The document's own characters and nothing more: a page break is its form feed alone,
        // and a paragraph ends in LF where its mark ends it.
        if (p > 0)
            text += u'\f';
        for (const Paragraph& paragraph : document.pages[p].paragraphs) {
            for (const Run& run : paragraph.runs) {
                text += run.text;
                pictures += run.picture >= 0;
            }
            if (paragraph.endsWithMark)
                text += u'\n';
        }
    }
    out.bytes = text.toUtf8();
    if (pictures)
        out.notShown << countedPictures(pictures);
    if (!document.header.empty() || !document.footer.empty())
        out.notShown << QStringLiteral("the header and footer");
    return out;
}
