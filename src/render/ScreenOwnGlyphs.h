#pragma once

#include "render/ScreenGlyphs.h"

// The shape of a character the C64 face lacks, drawn by this program in the machine's stroke;
// null for a character the faces draw.
const GlyphRows* ownGlyphOf(char32_t character);
