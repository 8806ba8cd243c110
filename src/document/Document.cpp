/*
 * Joins and extends a paragraph's runs, and looks up single pixels and colours in a picture's
 * packed bytes.
 */
#include "document/Document.h"

QString Paragraph::text() const {
    QString joined;
    for (const Run& run : runs)
        joined += run.text;
    return joined;
}

void Paragraph::append(QStringView text, std::uint8_t style) {
    if (runs.empty() || runs.back().style != style)
        runs.push_back(Run{QString(), style});
    runs.back().text += text;
}

bool Picture::pixel(int x, int y) const {
    // In a picture 16 wide, pixel (10, 1) is in byte 2 + 1 = 3, under mask $20.
    const qsizetype at = qsizetype(y) * (width / 8) + x / 8;
    return x >= 0 && y >= 0 && x < width && y < height && at < bitmap.size() &&
           (std::uint8_t(bitmap[at]) & (0x80 >> (x % 8)));
}

int Picture::colorAt(int x, int y) const {
    const qsizetype card = qsizetype(y / 8) * (width / 8) + x / 8;
    // A card beyond the colour bytes counts as $01: set pixels 0, clear ones 1.
    const int color = card < colors.size() ? std::uint8_t(colors[card]) : 0x01;
    return pixel(x, y) ? color >> 4 : color & 0x0F;
}

QByteArray Picture::paletteRows() const {
    QByteArray rows;
    rows.reserve(qsizetype(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows.append(char(colorAt(x, y)));
    return rows;
}
