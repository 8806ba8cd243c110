#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class CommodoreScreen;

// The screen drawn in the C64's colours: 8 by 8 screen pixels a cell, the border around the
// 40 columns, each screen pixel `scale` pixels square.
namespace screenPicture {

constexpr int kCellPixels = 8;
constexpr int kBorderWidth = 32;  // left and right, as a PAL C64 shows it
constexpr int kBorderHeight = 36; // top and bottom

// The tallest picture made, in pixels. It is the tallest that libpng writes or reads unless a
// program raises its limit, and so the tallest PNG that most programs (Qt's own reader among
// them) open: a taller file would be of no use. A copied picture, held whole at a byte a pixel,
// stays within 384 MB.
constexpr int kTallestPicture = 1000000;
// The most rows of a screen that fit in that height at one pixel per screen pixel.
constexpr int kTallestScreen = (kTallestPicture - 2 * kBorderHeight) / kCellPixels;

// The size of the whole picture at one pixel per screen pixel.
QSize baseSize(const CommodoreScreen& screen);

// Why the screen cannot be made a picture at one pixel per screen pixel, or nothing when it can.
std::optional<QString> refusalOf(const CommodoreScreen& screen);

// Draws the band of the picture at `scale` that starts `top` pixels down, as tall as `band`,
// into `band` (an RGB32 image as wide as the whole picture at that scale).
void drawBand(const CommodoreScreen& screen, int scale, int top, QImage& band);

// The whole picture, in 8 bits a pixel with the 16 colours as its colour table; a null image
// when there is no memory for it.
QImage whole(const CommodoreScreen& screen, int scale);

// The picture at one pixel per screen pixel as the bytes of a PNG file, drawn and compressed a
// band at a time: only the compressed file grows with the screen. On a refusal or a failure,
// `bytes` is empty and `failure` says why.
struct Png {
    QByteArray bytes;
    QString failure;
};
Png pngOf(const CommodoreScreen& screen);

} // namespace screenPicture
