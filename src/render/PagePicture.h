#pragma once

#include "document/Document.h"
#include "document/FontBook.h"
#include "document/PageLayout.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A laid-out page drawn as the GEOS screen draws it, in the C64's colours: black characters on
// white, each from its font's strike (the stand-in face, drawn without smoothing, for a font
// that was not found), the styles made from the plain shapes as GEOS makes them, the pictures
// in their colours. Drawing a stand-in character needs a running GUI application.
namespace pagePicture {

// The page's pixels, one colour number (0-15) a pixel, row by row.
struct Pixels {
    int width = 0;
    int height = 0;
    QByteArray colors;
    int at(int x, int y) const { return std::uint8_t(colors[qsizetype(y) * width + x]); }
};

Pixels draw(const layout::Page& page, const Document& document, const FontBook& fonts);

// The pixels as a PNG file's bytes, each pixel `scale` pixels square; empty with `failure`
// saying why when it cannot be made.
QByteArray png(const Pixels& pixels, int scale, QString* failure = nullptr);

// The pixels as an image of the C64's colours, one pixel a page pixel; a null image when there
// is no memory for it.
QImage image(const Pixels& pixels);

// The largest scale a page is drawn at.
constexpr int kLargestScale = 8;

} // namespace pagePicture
