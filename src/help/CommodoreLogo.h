#pragma once

#include <QImage>

// The About box's picture, drawn here: a blue C with a blue and a red flag, on white, 68 by 68
// pixels, 24 bits a pixel. Any other size draws the same picture scaled.
QImage commodoreLogo(int size = 68);
