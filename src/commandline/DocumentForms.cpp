/*
 * Builds the table of forms a document can be written in and finds a row by its --format word. The
 * text, Markdown and HTML rows carry a render function, while the png and pdf rows leave it null
 * and set `drawn`, so `drawn` has to be tested before render is called.
 */
#include "commandline/DocumentForms.h"

#include "commandline/DocumentPages.h"

#include "convert/C64Colors.h"
#include "convert/PalettePng.h"

#include <algorithm>

QByteArray documentPicturePng(const Picture& picture) {
    std::vector<std::uint32_t> palette;
    // Sets the top byte of each colour and keeps the table's order, so a pixel's colour number
    // stays its palette index: 0x123456 becomes 0xFF123456.
    for (std::uint32_t rgb : kC64Rgb)
        palette.push_back(0xFF000000 | rgb);
    PalettePng png(picture.width, picture.height, palette);
    const QByteArray rows = picture.paletteRows();
    png.addRows(reinterpret_cast<const std::uint8_t*>(rows.constData()), picture.height,
                picture.width);
    return png.finish();
}

const std::vector<DocumentForm>& documentForms() {
    // Built once, on the first call, and never changed, so references to its rows hold for the
    // rest of the run. The first row is also the fallback of documentFormNamed.
    static const std::vector<DocumentForm> all{
        {.name = QStringLiteral("text"),
         .help = QStringLiteral("plain text (unless given)"),
         .suffix = QStringLiteral(".txt"),
         .render = [](const FormInput& in) { return plainTextOf(in.document); }},
        {.name = QStringLiteral("markdown"),
         .help = QStringLiteral("Markdown with its pictures as PNG files beside OUT (OUT-1.png, "
                                "...)"),
         .suffix = QStringLiteral(".md"),
         .picturesBeside = true,
         .render = [](const FormInput& in) { return markdownOf(in.document, in.pictureName); }},
        {.name = QStringLiteral("html"),
         .help = QStringLiteral("one HTML page with its pictures inline"),
         .suffix = QStringLiteral(".html"),
         .render =
             [](const FormInput& in) {
                 return documentHtml(in.files, in.where, in.document, in.request, in.title,
                                     documentPicturePng, in.warnings);
             }},
        {.name = QStringLiteral("png"),
         .help = QStringLiteral("its pages as geoWrite draws them in PNG files, one a page "
                                "(OUT-1.png, ...)"),
         .suffix = QStringLiteral(".png"),
         .drawn = true,
         .pageFiles = true},
        {.name = QStringLiteral("pdf"),
         .help = QStringLiteral("its pages as geoWrite draws them in one PDF file with its text "
                                "selectable"),
         .suffix = QStringLiteral(".pdf"),
         .drawn = true,
         .oneDocument = true},
    };
    return all;
}

const DocumentForm& documentFormNamed(const QString& name) {
    const auto& all = documentForms();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](const DocumentForm& form) { return form.name == name; });
    // The match is exact, so an empty word, an unknown one and "HTML" in capitals all give the
    // text row, with no sign that nothing matched.
    return found == all.end() ? all.front() : *found;
}
