#include "render/ScreenOwnGlyphs.h"

#include <algorithm>
#include <iterator>

namespace {

struct OwnGlyph {
    char32_t character;
    GlyphRows rows;
};

// This program's own drawing of the graphics characters the C64 face has no shape for, 8 rows
// of 8 pixels, bit 7 the leftmost. They are drawn in the face's stroke so that they meet its
// own graphics: vertical strokes two pixels wide on columns 3 and 4, horizontal strokes on rows
// 3 and 4 (where the face's rounded corners end), so lines, corners, tees and crosses join
// without a notch; the eighth lines are the same two-pixel stroke moved by one pixel a step; the
// edge eighth blocks are two columns wide and one row tall, as the face's own; the shades are
// checkerboards of one pixel a cell and the diagonal fills move one pixel a row.
constexpr OwnGlyph kOwnGlyphs[] = {
    // Box lines.
    {U'\u2500',
     {0b00000000, 0b00000000, 0b00000000, 0b11111111, //
      0b11111111, 0b00000000, 0b00000000, 0b00000000}},
    {U'\u2502',
     {0b00011000, 0b00011000, 0b00011000, 0b00011000, //
      0b00011000, 0b00011000, 0b00011000, 0b00011000}},
    {U'\u250C',
     {0b00000000, 0b00000000, 0b00000000, 0b00011111, //
      0b00011111, 0b00011000, 0b00011000, 0b00011000}},
    {U'\u2510',
     {0b00000000, 0b00000000, 0b00000000, 0b11111000, //
      0b11111000, 0b00011000, 0b00011000, 0b00011000}},
    {U'\u2514',
     {0b00011000, 0b00011000, 0b00011000, 0b00011111, //
      0b00011111, 0b00000000, 0b00000000, 0b00000000}},
    {U'\u2518',
     {0b00011000, 0b00011000, 0b00011000, 0b11111000, //
      0b11111000, 0b00000000, 0b00000000, 0b00000000}},
    {U'\u251C',
     {0b00011000, 0b00011000, 0b00011000, 0b00011111, //
      0b00011111, 0b00011000, 0b00011000, 0b00011000}},
    {U'\u2524',
     {0b00011000, 0b00011000, 0b00011000, 0b11111000, //
      0b11111000, 0b00011000, 0b00011000, 0b00011000}},
    {U'\u252C',
     {0b00000000, 0b00000000, 0b00000000, 0b11111111, //
      0b11111111, 0b00011000, 0b00011000, 0b00011000}},
    {U'\u2534',
     {0b00011000, 0b00011000, 0b00011000, 0b11111111, //
      0b11111111, 0b00000000, 0b00000000, 0b00000000}},
    {U'\u253C',
     {0b00011000, 0b00011000, 0b00011000, 0b11111111, //
      0b11111111, 0b00011000, 0b00011000, 0b00011000}},
    // Vertical eighth lines: a two-pixel stroke from the second column to the last; the one
    // on columns 3 and 4 is the box's vertical line.
    {U'\U0001FB70',
     {0b01100000, 0b01100000, 0b01100000, 0b01100000, //
      0b01100000, 0b01100000, 0b01100000, 0b01100000}},
    {U'\U0001FB71',
     {0b00110000, 0b00110000, 0b00110000, 0b00110000, //
      0b00110000, 0b00110000, 0b00110000, 0b00110000}},
    {U'\U0001FB72',
     {0b00011000, 0b00011000, 0b00011000, 0b00011000, //
      0b00011000, 0b00011000, 0b00011000, 0b00011000}},
    {U'\U0001FB74',
     {0b00000110, 0b00000110, 0b00000110, 0b00000110, //
      0b00000110, 0b00000110, 0b00000110, 0b00000110}},
    {U'\U0001FB75',
     {0b00000011, 0b00000011, 0b00000011, 0b00000011, //
      0b00000011, 0b00000011, 0b00000011, 0b00000011}},
    // Horizontal eighth lines the same way down the cell; rows 3 and 4 are the box's line.
    {U'\U0001FB76',
     {0b00000000, 0b11111111, 0b11111111, 0b00000000, //
      0b00000000, 0b00000000, 0b00000000, 0b00000000}},
    {U'\U0001FB77',
     {0b00000000, 0b00000000, 0b11111111, 0b11111111, //
      0b00000000, 0b00000000, 0b00000000, 0b00000000}},
    {U'\U0001FB78',
     {0b00000000, 0b00000000, 0b00000000, 0b11111111, //
      0b11111111, 0b00000000, 0b00000000, 0b00000000}},
    {U'\U0001FB7A',
     {0b00000000, 0b00000000, 0b00000000, 0b00000000, //
      0b00000000, 0b11111111, 0b11111111, 0b00000000}},
    {U'\U0001FB7B',
     {0b00000000, 0b00000000, 0b00000000, 0b00000000, //
      0b00000000, 0b00000000, 0b11111111, 0b11111111}},
    // Edge eighth blocks, two at once.
    {U'\U0001FB7C',
     {0b11000000, 0b11000000, 0b11000000, 0b11000000, //
      0b11000000, 0b11000000, 0b11000000, 0b11111111}},
    {U'\U0001FB7D',
     {0b11111111, 0b11000000, 0b11000000, 0b11000000, //
      0b11000000, 0b11000000, 0b11000000, 0b11000000}},
    {U'\U0001FB7E',
     {0b11111111, 0b00000011, 0b00000011, 0b00000011, //
      0b00000011, 0b00000011, 0b00000011, 0b00000011}},
    {U'\U0001FB7F',
     {0b00000011, 0b00000011, 0b00000011, 0b00000011, //
      0b00000011, 0b00000011, 0b00000011, 0b11111111}},
    // Upper and right quarter and three-eighths blocks.
    {U'\U0001FB82',
     {0b11111111, 0b11111111, 0b00000000, 0b00000000, //
      0b00000000, 0b00000000, 0b00000000, 0b00000000}},
    {U'\U0001FB83',
     {0b11111111, 0b11111111, 0b11111111, 0b00000000, //
      0b00000000, 0b00000000, 0b00000000, 0b00000000}},
    {U'\U0001FB87',
     {0b00000011, 0b00000011, 0b00000011, 0b00000011, //
      0b00000011, 0b00000011, 0b00000011, 0b00000011}},
    {U'\U0001FB88',
     {0b00000111, 0b00000111, 0b00000111, 0b00000111, //
      0b00000111, 0b00000111, 0b00000111, 0b00000111}},
    // Shades: one pixel a cell, the halves in step with the whole.
    {U'\u2592',
     {0b10101010, 0b01010101, 0b10101010, 0b01010101, //
      0b10101010, 0b01010101, 0b10101010, 0b01010101}},
    {U'\U0001FB96',
     {0b01010101, 0b10101010, 0b01010101, 0b10101010, //
      0b01010101, 0b10101010, 0b01010101, 0b10101010}},
    {U'\U0001FB8C',
     {0b10100000, 0b01010000, 0b10100000, 0b01010000, //
      0b10100000, 0b01010000, 0b10100000, 0b01010000}},
    {U'\U0001FB8F',
     {0b00000000, 0b00000000, 0b00000000, 0b00000000, //
      0b10101010, 0b01010101, 0b10101010, 0b01010101}},
    // Diagonal fills: two-pixel stripes moving one pixel a row, down to the right and down to
    // the left, repeating every four rows so that cells above each other continue them.
    {U'\U0001FB98',
     {0b11001100, 0b01100110, 0b00110011, 0b10011001, //
      0b11001100, 0b01100110, 0b00110011, 0b10011001}},
    {U'\U0001FB99',
     {0b11001100, 0b10011001, 0b00110011, 0b01100110, //
      0b11001100, 0b10011001, 0b00110011, 0b01100110}},
};

} // namespace

const GlyphRows* ownGlyphOf(char32_t character) {
    const auto found =
        std::find_if(std::begin(kOwnGlyphs), std::end(kOwnGlyphs),
                     [character](const OwnGlyph& g) { return g.character == character; });
    return found == std::end(kOwnGlyphs) ? nullptr : &found->rows;
}
