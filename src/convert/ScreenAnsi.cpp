/*
 * Writes a screen as lines of coloured text, with blanks on the border colour for the frame. Each
 * row sets its own colours and ends in a reset, so no row depends on the one above. Within a row,
 * a colour or reverse escape is written only where the cell differs from the one before it.
 */
#include "convert/ScreenAnsi.h"

#include "convert/CommodoreScreen.h"

namespace {

constexpr int kBorderCells = 4;

// Layer 48 sets the background and 38 the text colour; the mask keeps the table index within 0 to
// 15.
void appendColor(QByteArray& out, int layer, std::uint8_t color) {
    const std::uint32_t rgb = kC64Rgb[color & 15];
    out.append("\x1b[" + QByteArray::number(layer) + ";2;" + QByteArray::number(rgb >> 16) + ';' +
               QByteArray::number((rgb >> 8) & 0xFF) + ';' + QByteArray::number(rgb & 0xFF) + 'm');
}

void appendBorder(QByteArray& out, const CommodoreScreen& screen, int cells) {
    appendColor(out, 48, screen.border());
    out.append(cells, ' ');
}

} // namespace

QByteArray ansiRowsOf(const CommodoreScreen& screen, bool withBorder) {
    constexpr int kWidth = CommodoreScreen::kColumns + 2 * kBorderCells;
    QByteArray out;
    auto borderRow = [&] {
        appendBorder(out, screen, kWidth);
        out.append("\x1b[0m\n");
    };
    if (withBorder)
        borderRow();
    for (int r = 0; r < screen.rows(); ++r) {
        if (withBorder)
            appendBorder(out, screen, kBorderCells);
        appendColor(out, 48, screen.background());
        // No colour has been written in this row yet; -1 makes the first cell write its own.
        int color = -1;
        bool reversed = false;
        for (int c = 0; c < CommodoreScreen::kColumns; ++c) {
            const ScreenCell& cell = screen.cell(r, c);
            if (cell.color != color) {
                color = cell.color;
                appendColor(out, 38, cell.color);
            }
            if (cell.reversed != reversed) {
                reversed = cell.reversed;
                out.append(reversed ? "\x1b[7m" : "\x1b[27m");
            }
            appendUtf8(unicodeOf(cell.code, screen.charSet()), out);
        }
        if (withBorder) {
            // Reverse video would swap the border's background with the last text colour, so it
            // ends before the blanks.
            if (reversed)
                out.append("\x1b[27m");
            appendBorder(out, screen, kBorderCells);
        }
        out.append("\x1b[0m\n");
    }
    if (withBorder)
        borderRow();
    // Drops the last row's line feed, which leaves line feeds only between rows.
    out.chop(1);
    return out;
}
