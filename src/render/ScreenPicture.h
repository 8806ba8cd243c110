#pragma once

#include <QImage>
#include <QSize>

class CommodoreScreen;

// The screen drawn in the C64's colours: 8 by 8 screen pixels a cell, the border around the
// 40 columns, each screen pixel `scale` pixels square.
namespace screenPicture {

constexpr int kCellPixels = 8;
constexpr int kBorderWidth = 32;  // left and right, as a PAL C64 shows it
constexpr int kBorderHeight = 36; // top and bottom

// The size of the whole picture at one pixel per screen pixel.
QSize baseSize(const CommodoreScreen& screen);

// Draws the band of the picture at `scale` that starts `top` pixels down, as tall as `band`,
// into `band` (which is as wide as the whole picture at that scale).
void drawBand(const CommodoreScreen& screen, int scale, int top, QImage& band);

QImage whole(const CommodoreScreen& screen, int scale);

// A picture as the bytes of a PNG file.
QByteArray pngOf(const QImage& picture);

} // namespace screenPicture
