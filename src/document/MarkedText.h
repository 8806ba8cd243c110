#pragma once

#include "document/MadeDocument.h"

#include <QStringView>

#include <cstdint>

// Text as the makers read it: characters with their style, line and column; paragraph ends
// and page breaks as marks of their own.
struct MarkedChar {
    enum Kind : std::uint8_t { Text, EndOfParagraph, PageBreak };
    Kind kind = Text;
    char16_t c = 0;
    std::uint8_t style = 0; // TextStyle bits
    int line = 1, column = 1;
};

// The text's characters one at a time, so that a maker holds no more than the text and what it
// makes; with Markdown the marks are read as styles and left out. The text must outlive it.
class MarkedChars {
public:
    MarkedChars(QStringView text, bool markdown) : m_text(text), m_markdown(markdown) {}
    // The next character into `c`; false at the end of the text.
    bool next(MarkedChar& c);

private:
    QStringView m_text;
    bool m_markdown = false;
    qsizetype m_at = 0;
    std::uint8_t m_style = 0;
    int m_line = 1, m_column = 1;
};

// "SpeedScript cannot hold the character "ä" (U+00E4)."
QString cannotHold(const char* target, char16_t c);
