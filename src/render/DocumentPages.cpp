/*
 * Draws a document's pages one after another and gathers the pictures, as separate PNG files or as
 * one PDF.
 */
#include "render/DocumentPages.h"

#include "render/PagePicture.h"
#include "render/PagesPdf.h"

namespace documentPages {

std::vector<QByteArray> pngFiles(const Document& document, const layout::DocumentLayout& pages,
                                 const FontBook& fonts, int scale, QString& failure) {
    std::vector<QByteArray> files;
    for (const layout::Page& page : pages.pages) {
        QByteArray png =
            pagePicture::png(pagePicture::draw(page, document, fonts), scale, &failure);
        // One failed page drops the files already made, so the caller gets every page or none. A
        // document without pages also gives an empty list, but leaves failure untouched.
        if (png.isEmpty())
            return {};
        files.push_back(std::move(png));
    }
    return files;
}

QByteArray pdfFile(const Document& document, const layout::DocumentLayout& pages,
                   const FontBook& fonts, int scale, const QString& title) {
    pagesPdf::Writer pdf(scale);
    for (const layout::Page& page : pages.pages)
        pdf.addPage(pagePicture::draw(page, document, fonts), &page);
    return pdf.finish(title);
}

} // namespace documentPages
