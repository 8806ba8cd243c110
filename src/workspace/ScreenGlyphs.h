#pragma once

#include "convert/CommodoreText.h"

#include <array>
#include <cstdint>

// The shape of each printable code in each character set, drawn once from the Unifont face:
// 16 rows of 8 pixels, bit 7 the leftmost. Needs a running GUI application to draw them.
using GlyphRows = std::array<std::uint8_t, 16>;
const GlyphRows& glyphOf(CharSet set, std::uint8_t code);

// The face the glyphs are drawn in.
extern const char* const kScreenFace;
