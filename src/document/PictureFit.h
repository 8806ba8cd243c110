#pragma once

#include "convert/PngReader.h"
#include "document/Document.h"

// A true-colour picture made into one of the C64's high-resolution pictures: two of its sixteen
// colours a card of 8 × 8 pixels. The picture is placed at the top left corner of a white one of
// the size asked for, unscaled, so that a picture made on the C64 keeps its cards; each card
// takes the two colours that lie nearest to its pixels together (the pair whose nearer colour
// is nearest over all 64; in a card at the picture's edge, over the picture's pixels alone), and
// each pixel the nearer of the two. Transparent pixels lie over white. With dithering, the error of
// each pixel's colour is spread over the pixels right of and below it (Floyd and Steinberg's
// weights), still within each card's two colours.
namespace pictureFit {

// `image` must be no larger than width × height; width a multiple of 8.
Picture toC64(const png::Image& image, int width, int height, bool dither);

} // namespace pictureFit
