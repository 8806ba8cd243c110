/*
 * Prints a PETSCII stream into a grid of cells that grows downward. Printable codes are stored at
 * the cursor with the current colour and reverse state; the others move the cursor, edit the row
 * or change that state. Cells keep the raw codes, so the text is decoded only on request, in
 * whichever set the screen has by then.
 */
#include "convert/CommodoreScreen.h"

#include "convert/CaseCodes.h"

#include <algorithm>

namespace {

enum Control : std::uint8_t {
    kReturn = 13,
    kShiftReturn = 141,
    kDown = 17,
    kUp = 145,
    kRight = 29,
    kLeft = 157,
    kHome = 19,
    kClear = 147,
    kReverseOn = 18,
    kReverseOff = 146,
    kDelete = 20,
    kInsert = 148,
};

} // namespace

int colorOfCode(std::uint8_t code) {
    switch (code) {
    case 144:
        return kBlack;
    case 5:
        return kWhite;
    case 28:
        return kRed;
    case 159:
        return kCyan;
    case 156:
        return kPurple;
    case 30:
        return kGreen;
    case 31:
        return kBlue;
    case 158:
        return kYellow;
    case 129:
        return kOrange;
    case 149:
        return kBrown;
    case 150:
        return kLightRed;
    case 151:
        return kDarkGrey;
    case 152:
        return kGrey;
    case 153:
        return kLightGreen;
    case 154:
        return kLightBlue;
    case 155:
        return kLightGrey;
    default:
        // Not 0, which is black; control() takes any result from 0 up as a colour.
        return -1;
    }
}

CommodoreScreen::CommodoreScreen(CharSet start, std::uint8_t background, std::uint8_t border)
    : m_cells(std::size_t(kStartRows) * kColumns), m_set(start), m_background(background & 15),
      m_border(border & 15) {}

void CommodoreScreen::print(QByteArrayView petscii) {
    for (const char byte : petscii) {
        const auto code = std::uint8_t(byte);
        if (!printsSomething(code)) {
            control(code);
            continue;
        }
        at(m_row, m_column) = ScreenCell{code, m_color, m_reverse};
        // Wrapping at once keeps the cursor on a real cell for the next write. A return after
        // exactly 40 characters therefore leaves an empty row.
        if (++m_column == kColumns)
            nextRow();
    }
}

void CommodoreScreen::control(std::uint8_t code) {
    if (const int color = colorOfCode(code); color >= 0) {
        m_color = std::uint8_t(color);
        return;
    }
    switch (code) {
    case kReturn:
    case kShiftReturn:
        nextRow();
        // Only a return ends reverse here; a wrap at the row's end keeps it on.
        m_reverse = false;
        break;
    case kToLowerUpper:
        m_set = CharSet::LowerUpper;
        break;
    case kToUpperGraphics:
        m_set = CharSet::UpperGraphics;
        break;
    case kDown:
        moveToRow(m_row + 1);
        break;
    case kUp:
        m_row = std::max(0, m_row - 1);
        break;
    case kRight:
        if (++m_column == kColumns)
            nextRow();
        break;
    case kLeft:
        if (m_column > 0) {
            --m_column;
        } else if (m_row > 0) {
            --m_row;
            m_column = kColumns - 1;
        }
        break;
    case kHome:
        m_row = m_column = 0;
        break;
    case kClear:
        clear();
        break;
    case kReverseOn:
        m_reverse = true;
        break;
    case kReverseOff:
        m_reverse = false;
        break;
    case kDelete:
        deleteLeft();
        break;
    case kInsert:
        insertBlank();
        break;
    default:
        break;
    }
}

void CommodoreScreen::moveToRow(int row) {
    m_row = row;
    // Going down from row 24 of 25 resizes to 26 * 40 = 1040 cells, the new ones in the current
    // colour.
    if (rows() <= row)
        m_cells.resize(std::size_t(row + 1) * kColumns, blank());
}

void CommodoreScreen::nextRow() {
    m_column = 0;
    moveToRow(m_row + 1);
}

void CommodoreScreen::clear() {
    // A grown screen shrinks back to its starting height; colour, reverse and set stay.
    m_cells.assign(std::size_t(kStartRows) * kColumns, blank());
    m_row = m_column = 0;
}

// At the start of a row the cursor goes back to the end of the row above and blanks that
// cell; at the top left there is nothing to delete.
void CommodoreScreen::deleteLeft() {
    if (m_column == 0) {
        if (m_row == 0)
            return;
        --m_row;
        m_column = kColumns - 1;
        at(m_row, m_column) = blank();
        return;
    }
    ScreenCell* row = &at(m_row, 0);
    // From column 5, cells 5 to 39 move to 4 to 38, front first because the ranges overlap.
    std::move(row + m_column, row + kColumns, row + m_column - 1);
    row[kColumns - 1] = blank();
    --m_column;
}

// A row whose last cell holds a character takes no insert, so nothing is pushed off its end.
void CommodoreScreen::insertBlank() {
    ScreenCell* row = &at(m_row, 0);
    if (!row[kColumns - 1].isBlank())
        return;
    // Copies from the back so that no cell is overwritten before it is moved: from column 5, cells
    // 5 to 38 go to 6 to 39. The cursor stays on the new blank.
    std::move_backward(row + m_column, row + kColumns - 1, row + kColumns);
    row[m_column] = blank();
}

QByteArray CommodoreScreen::unicodeRows() const {
    QByteArray text;
    qsizetype kept = 0; // the length up to the last row that holds something
    for (int r = 0; r < rows(); ++r) {
        if (r > 0)
            text.append('\n');
        int end = kColumns;
        // Compares characters alone, so trailing reversed spaces are cut too.
        while (end > 0 && unicodeOf(cell(r, end - 1).code, m_set) == U' ')
            --end;
        for (int c = 0; c < end; ++c)
            appendUtf8(unicodeOf(cell(r, c).code, m_set), text);
        if (end > 0)
            kept = text.size();
    }
    // Empty rows between filled ones survive: "A" on row 0 and "B" on row 2 give "A", two line
    // feeds, "B".
    text.truncate(kept);
    return text;
}
