#pragma once

#include "document/Document.h"
#include "document/FontBook.h"
#include "document/PageLayout.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>
#include <vector>

class CommodoreScreen;

// The screen's picture and a document's pages are drawn by a module of its own (Qt's GUI classes
// draw the glyphs), which only a command that draws one loads: every other command loads no GUI
// library.
namespace pictureStep {

// The names and types of the picture module's functions.
constexpr const char* kApplicationFunction = "textconvertPictureApplication";
constexpr const char* kPngFunction = "textconvertPicturePng";
constexpr const char* kPagesFunction = "textconvertPicturePages";
// Makes the application the drawing needs, on the offscreen platform.
using ApplicationFunction = QCoreApplication* (*)(int* argc, char** argv);
// The picture of `screen` as a PNG file's bytes, or empty bytes with `failure` saying why.
using PngFunction = void (*)(const CommodoreScreen* screen, QByteArray* bytes, QString* failure);

// A laid-out document's pages to draw, and into what.
enum class PagesFormat { Png, Pdf };
struct PagesOrder {
    const Document* document = nullptr;
    const layout::DocumentLayout* layout = nullptr;
    const FontBook* fonts = nullptr;
    PagesFormat format = PagesFormat::Png;
    int scale = 1;
    QString title; // the PDF's
};
// The drawn files: a PNG file a page, or one PDF file; none, with `failure` saying why, when
// they cannot be made.
struct DrawnPages {
    std::vector<QByteArray> files;
    QString failure;
};
using PagesFunction = void (*)(const PagesOrder* order, DrawnPages* drawn);

// Loads the picture module and makes its application; null, with `failure` saying why, when the
// module cannot be loaded.
std::unique_ptr<QCoreApplication> application(int& argc, char** argv, QString& failure);

struct Png {
    QByteArray bytes;
    QString failure;
};
// The picture at one pixel per screen pixel as a PNG file's bytes, through the module that
// application() loaded.
Png pngOf(const CommodoreScreen& screen);

// The pages drawn through the module that application() loaded.
DrawnPages pagesOf(const PagesOrder& order);

} // namespace pictureStep
