#include "commandline/DocumentPages.h"

#include "commandline/CommandOptions.h"
#include "commandline/PictureStep.h"
#include "document/PageLayout.h"
#include "io/DocumentFonts.h"

#include <QFileInfo>

bool drawsPages(const QString& format) {
    // These are the words of the rows that set `drawn` in documentForms(); a further drawn form
    // has to be named here too.
    return format == QLatin1String("png") || format == QLatin1String("pdf");
}

QString pageFileName(const QString& output, int number) {
    const QFileInfo info(output);
    QString name = info.fileName();
    QString suffix = QStringLiteral(".png");
    // Only a .png ending is split off, and its case is kept: "out/A.PNG" gives "out/A-3.PNG" for
    // page 3, while "a.pdf" gives "a.pdf-3.png".
    if (name.endsWith(suffix, Qt::CaseInsensitive)) {
        suffix = name.right(4);
        name.chop(4);
    }
    const QString file = QStringLiteral("%1-%2%3").arg(name).arg(number).arg(suffix);
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? file : output.left(slash + 1) + file;
}

namespace {

// The document on its pages, with the fonts found for it where it lies and where --fonts says.
layout::DocumentLayout laidOut(FileLayer& files, const Location& where, const Document& document,
                               const CommandRequest& request, FoundFonts& fonts,
                               QStringList& warnings) {
    // Handed back through `fonts` because the caller draws with the same book the layout was
    // measured with.
    fonts = findFonts(files, where, request.fonts, fontIdsOf(document));
    warnings << fonts.notes;
    layout::DocumentLayout pages = layout::layOut(document, fonts.book);
    if (const QString note = layout::standInNote(pages, fonts.book); !note.isEmpty())
        warnings << note;
    return pages;
}

} // namespace

RenderedDocument documentHtml(FileLayer& files, const Location& where, const Document& document,
                              const CommandRequest& request, const QString& title,
                              const std::function<QByteArray(const Picture&)>& encodePng,
                              QStringList& warnings) {
    FoundFonts fonts = findFonts(files, where, request.fonts, fontIdsOf(document));
    warnings << fonts.notes;
    std::vector<FontKey> standIns;
    // Fills `standIns` while writing the page, so the note on them can only be made afterwards.
    RenderedDocument html = htmlOf(document, fonts.book, title, encodePng, &standIns);
    if (const QString note = layout::standInNote(standIns, fonts.book); !note.isEmpty())
        warnings << note;
    return html;
}

DocumentPages documentPages(FileLayer& files, const Location& where, const Document& document,
                            const CommandRequest& request, const QString& title) {
    DocumentPages result;
    FoundFonts fonts;
    const layout::DocumentLayout pages =
        laidOut(files, where, document, request, fonts, result.warnings);
    // The order holds plain pointers to the document, the layout and the font book, so all three
    // must outlive the pagesOf call.
    pictureStep::PagesOrder order;
    order.document = &document;
    order.layout = &pages;
    order.fonts = &fonts.book;
    // Any word other than "pdf" is drawn as PNG.
    order.format = request.documentFormat == QLatin1String("pdf") ? pictureStep::PagesFormat::Pdf
                                                                  : pictureStep::PagesFormat::Png;
    order.scale = request.pageScale;
    order.title = title;
    pictureStep::DrawnPages drawn = pictureStep::pagesOf(order);
    // The warnings gathered during layout stay in the result even when drawing fails.
    result.files = std::move(drawn.files);
    result.failure = std::move(drawn.failure);
    return result;
}
