#pragma once

#include <QByteArray>

class CommodoreScreen;

// The screen as a block of UTF-8 text with the standard SGR escapes, as a terminal shows it:
// every row of the screen, empty ones too, 40 cells wide on the screen's background colour,
// each cell in 24-bit colour, reversed cells in reverse video, a reset at each row's end; rows
// joined by line feeds. With the border the block is framed in the screen's border colour,
// 4 cells left and right and one row above and below.
QByteArray ansiRowsOf(const CommodoreScreen& screen, bool withBorder = false);
