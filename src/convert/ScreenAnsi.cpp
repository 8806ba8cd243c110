#include "convert/ScreenAnsi.h"

#include "convert/CommodoreScreen.h"

namespace {

void appendColour(QByteArray& out, int layer, std::uint8_t colour) {
    const std::uint32_t rgb = kC64Rgb[colour & 15];
    out.append("\x1b[" + QByteArray::number(layer) + ";2;" + QByteArray::number(rgb >> 16) + ';' +
               QByteArray::number((rgb >> 8) & 0xFF) + ';' + QByteArray::number(rgb & 0xFF) + 'm');
}

} // namespace

QByteArray ansiRowsOf(const CommodoreScreen& screen) {
    QByteArray out;
    qsizetype kept = 0;
    for (int r = 0; r < screen.rows(); ++r) {
        if (r > 0)
            out.append('\n');
        int end = CommodoreScreen::kColumns;
        while (end > 0 && screen.cell(r, end - 1).isBlank())
            --end;
        if (end == 0)
            continue;
        appendColour(out, 48, CommodoreScreen::kBackground);
        int colour = -1;
        bool reversed = false;
        for (int c = 0; c < end; ++c) {
            const ScreenCell& cell = screen.cell(r, c);
            if (cell.colour != colour) {
                colour = cell.colour;
                appendColour(out, 38, cell.colour);
            }
            if (cell.reversed != reversed) {
                reversed = cell.reversed;
                out.append(reversed ? "\x1b[7m" : "\x1b[27m");
            }
            appendUtf8(unicodeOf(cell.code, screen.charSet()), out);
        }
        out.append("\x1b[0m");
        kept = out.size();
    }
    out.truncate(kept);
    return out;
}
