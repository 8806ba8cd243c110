#pragma once

#include "convert/C64Colors.h"
#include "convert/CommodoreText.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// One character cell: the PETSCII code printed there, its colour and whether it is reversed.
struct ScreenCell {
    std::uint8_t code = 32;
    std::uint8_t color = kLightBlue;
    bool reversed = false;
    bool operator==(const ScreenCell&) const = default;
    bool isBlank() const { return code == 32 && !reversed; }
};

// A 40-column screen that a PETSCII stream is printed to as the C64's screen editor prints it
// (no quote mode). It starts 25 rows tall and grows downward instead of scrolling, so nothing
// is lost off the top.
class CommodoreScreen {
public:
    static constexpr int kColumns = 40;
    static constexpr int kStartRows = 25;
    static constexpr std::uint8_t kBackground = kBlue;
    static constexpr std::uint8_t kBorder = kLightBlue;

    explicit CommodoreScreen(CharSet start = CharSet::UpperGraphics,
                             std::uint8_t background = kBackground, std::uint8_t border = kBorder);

    // Prints more of the stream; the cursor, colour, reverse and set carry over.
    void print(QByteArrayView petscii);

    int rows() const { return int(m_cells.size() / kColumns); }
    const ScreenCell& cell(int row, int column) const { return m_cells[index(row, column)]; }
    // A set switch changes every character on the screen, so the set is the screen's.
    CharSet charSet() const { return m_set; }
    // Puts the screen in a set, as a case code does. No code prints differently in either set,
    // so a screen printed before its set is known can be given it afterwards.
    void setCharSet(CharSet set) { m_set = set; }
    int cursorRow() const { return m_row; }
    int cursorColumn() const { return m_column; }
    std::uint8_t color() const { return m_color; }
    bool reverse() const { return m_reverse; }
    // The colours of the paper behind the characters and of the border around them (0-15).
    std::uint8_t background() const { return m_background; }
    std::uint8_t border() const { return m_border; }

    // Puts a cell as it is, as the blinking cursor shows over one.
    void setCell(int row, int column, const ScreenCell& cell) { at(row, column) = cell; }

    // The screen's text in UTF-8: each row's characters with blank cells as spaces and trailing
    // spaces cut, rows joined by line feeds, trailing empty rows dropped.
    QByteArray unicodeRows() const;

private:
    static std::size_t index(int row, int column) {
        return std::size_t(row) * kColumns + std::size_t(column);
    }
    ScreenCell& at(int row, int column) { return m_cells[index(row, column)]; }
    ScreenCell blank() const { return ScreenCell{32, m_color, false}; }
    void control(std::uint8_t code);
    void moveToRow(int row);
    void nextRow();
    void clear();
    void deleteLeft();
    void insertBlank();

    std::vector<ScreenCell> m_cells;
    CharSet m_set;
    int m_row = 0;
    int m_column = 0;
    std::uint8_t m_color = kLightBlue;
    bool m_reverse = false;
    std::uint8_t m_background;
    std::uint8_t m_border;
};

// The colour a colour code selects, or -1 for a code that is no colour code.
int colorOfCode(std::uint8_t code);
