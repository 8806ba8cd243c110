/*
 * Writes the text of a document's pages with a line feed after each paragraph, and notes what is
 * left out. Format lines are written like other paragraphs, and pictures are only counted. The
 * HTML output words its picture count with the same helper.
 */
#include "document/DocumentOutput.h"

QString countedPictures(int count) {
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

RenderedDocument plainTextOf(const Document& document) {
    RenderedDocument out;
    QString text;
    int pictures = 0;
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        // markedCharsOf reads a form feed alone on its line as a page break and no paragraph, so
        // reading this text back adds no empty paragraph.
        if (p > 0)
            text += QStringLiteral("\f\n");
        for (const Paragraph& paragraph : document.pages[p].paragraphs) {
            for (const Run& run : paragraph.runs) {
                text += run.text;
                pictures += run.picture >= 0;
            }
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
