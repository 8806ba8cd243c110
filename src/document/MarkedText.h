#pragma once

#include "document/MadeDocument.h"

#include <vector>

// Text as the makers read it: characters with their style, line and column; paragraph ends
// and page breaks as marks of their own.
struct MarkedChar {
    enum Kind : std::uint8_t { Text, EndOfParagraph, PageBreak };
    Kind kind = Text;
    char16_t c = 0;
    std::uint8_t style = 0; // TextStyle bits
    int line = 1, column = 1;
};

// The text's characters; with Markdown the marks are read as styles and left out.
std::vector<MarkedChar> markedCharsOf(const QString& text, bool markdown);

// "SpeedScript cannot hold the character "ä" (U+00E4)."
QString cannotHold(const char* target, char16_t c);
