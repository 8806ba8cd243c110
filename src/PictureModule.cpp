// The module that draws the screen's picture and a document's pages for the command line, loaded
// only by a command that draws one: it alone of what the commands use links Qt's GUI classes.
#include "commandline/PictureStep.h"
#include "render/BundledFonts.h"
#include "render/DocumentPages.h"
#include "render/ScreenPicture.h"

#include <QGuiApplication>

extern "C" Q_DECL_EXPORT QCoreApplication* textconvertPictureApplication(int* argc, char** argv) {
    // The picture draws its glyphs on the offscreen platform, which needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* application = new QGuiApplication(*argc, argv);
    addBundledFonts();
    return application;
}

extern "C" Q_DECL_EXPORT void textconvertPicturePng(const CommodoreScreen* screen,
                                                    QByteArray* bytes, QString* failure) {
    screenPicture::Png png = screenPicture::pngOf(*screen);
    *bytes = std::move(png.bytes);
    *failure = std::move(png.failure);
}

extern "C" Q_DECL_EXPORT void textconvertPicturePages(const pictureStep::PagesOrder* order,
                                                      pictureStep::DrawnPages* drawn) {
    if (order->format == pictureStep::PagesFormat::Pdf)
        drawn->files = {documentPages::pdfFile(*order->document, *order->layout, *order->fonts,
                                               order->scale, order->title)};
    else
        drawn->files = documentPages::pngFiles(*order->document, *order->layout, *order->fonts,
                                               order->scale, drawn->failure);
}

// The module's functions have the types the command line calls them by.
static_assert(
    std::is_same_v<decltype(&textconvertPictureApplication), pictureStep::ApplicationFunction>);
static_assert(std::is_same_v<decltype(&textconvertPicturePng), pictureStep::PngFunction>);
static_assert(std::is_same_v<decltype(&textconvertPicturePages), pictureStep::PagesFunction>);
