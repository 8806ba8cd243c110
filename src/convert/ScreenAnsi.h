#pragma once

#include <QByteArray>

class CommodoreScreen;

// The screen's rows as UTF-8 text with the standard SGR escapes: 24-bit colour for each cell's
// colour on the screen's background, reverse video for reversed cells. Each row ends with a
// reset; blank cells at a row's end are cut (a reversed blank shows, so it stays) and trailing
// empty rows are dropped; rows are joined by line feeds.
QByteArray ansiRowsOf(const CommodoreScreen& screen);
