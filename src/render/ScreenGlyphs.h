#pragma once

#include "convert/CommodoreText.h"

#include <array>
#include <cstdint>

// The shape of each printable code in each character set as the C64 draws it: 8 rows of 8
// pixels, bit 7 the leftmost: the C64 face's own shapes where it has the character, this
// program's own drawing of the graphics it lacks, drawn once. Needs a running GUI application to
// draw them.
using GlyphRows = std::array<std::uint8_t, 8>;
const GlyphRows& glyphOf(CharSet set, std::uint8_t code);

// The faces the glyphs come from: the C64's own 8 by 8 design where it has the character, and
// Unifont, which has every character of both sets, for what is left when the C64 face is
// missing.
extern const char* const kScreenFace;
extern const char* const kScreenFallbackFace;
