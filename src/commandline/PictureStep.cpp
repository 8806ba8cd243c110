/*
 * Looks up three functions of a separately loaded module and passes drawing requests through them.
 * application() has to succeed first, since it fills the pointers that pngOf() and pagesOf() call;
 * while a pointer is null, its caller gets a failure text instead of a drawing.
 */
#include "commandline/PictureStep.h"

#include "commandline/ProgramModule.h"

namespace pictureStep {

namespace {

PngFunction loadedPng = nullptr;
PagesFunction loadedPages = nullptr;

} // namespace

std::unique_ptr<QCoreApplication> application(int& argc, char** argv, QString& failure) {
    const QString module = QStringLiteral(TEXTCONVERT_PICTURE_MODULE);
    const auto makeApplication = reinterpret_cast<ApplicationFunction>(
        programModuleFunction(module, kApplicationFunction, failure));
    if (!makeApplication)
        return nullptr;
    loadedPng = reinterpret_cast<PngFunction>(programModuleFunction(module, kPngFunction, failure));
    if (!loadedPng)
        return nullptr;
    loadedPages =
        reinterpret_cast<PagesFunction>(programModuleFunction(module, kPagesFunction, failure));
    if (!loadedPages)
        return nullptr;
    // Made last, so a module lacking any of the three functions creates no application. Qt keeps
    // referring to argc and argv, so both must outlive the returned object.
    return std::unique_ptr<QCoreApplication>(makeApplication(&argc, argv));
}

Png pngOf(const CommodoreScreen& screen) {
    Png png;
    if (!loadedPng)
        png.failure = QStringLiteral("the picture module is not loaded");
    else
        loadedPng(&screen, &png.bytes, &png.failure);
    return png;
}

DrawnPages pagesOf(const PagesOrder& order) {
    DrawnPages drawn;
    if (!loadedPages)
        drawn.failure = QStringLiteral("the picture module is not loaded");
    else
        loadedPages(&order, &drawn);
    return drawn;
}

} // namespace pictureStep
