#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>

// A GEOS font: a VLIR file of GEOS type 8 whose record n holds the font at n points. The info
// block names the font's id at $80. Each point size's record is a strike: one bitmap that holds
// the characters $20 to $7F side by side, an index of their x positions in it, the height of
// its rows and where the baseline lies. Bold, italic and the other styles are no part of a
// font: GEOS draws them from these plain shapes.
namespace geosfont {

constexpr int kGeosType = 8;
constexpr int kIdAt = 0x80;      // the font's id, in the info block
constexpr int kFirstCode = 0x20; // the strike holds the characters $20 to $7F
constexpr int kCodes = 96;
constexpr int kIndexWords = kCodes + 1;
constexpr int kHeaderBytes = 8;
constexpr int kLargestSize = 63; // a font word keeps the size in six bits

// One point size of a font.
struct Strike {
    int pointSize = 0;
    int baseline = 0; // the row of the baseline, counted from the top row 0
    int height = 0;   // rows
    int bytesPerRow = 0;
    // The x position of each character's first column in the strike, $20 to $7F, and after
    // them the strike's used width: character c spans [index[c - $20], index[c - $20 + 1]).
    std::array<int, kIndexWords> index{};
    QByteArray bits; // `height` rows of `bytesPerRow` bytes, bit 7 the leftmost pixel

    // The width of a code's shape in pixels; 0 for a code the strike does not hold.
    int width(std::uint8_t code) const;
    // Whether the pixel at (x, y) of a code's shape is set; x from its first column.
    bool pixel(std::uint8_t code, int x, int y) const;
    bool operator==(const Strike&) const = default;
};

struct Font {
    int id = 0;
    QByteArray name; // the file's GEOS name
    std::map<int, Strike> sizes;
    // The point sizes whose records could not be read, each with the reason.
    QStringList dropped;

    const Strike* strike(int pointSize) const;
    // "id 173, 10, 12 and 24 pt": the id and the sizes, for a listing.
    QString summary() const;
    bool operator==(const Font&) const = default;
};

// Whether a GEOS file is a font: GEOS type 8 and VLIR.
bool isFont(const GeosFile& file);

// One point size's record. Its length is the record's own, as its chain or the CVT's record
// table gives it; the info block's table of lengths is not trusted (real fonts hold text
// there). Refused, with the reason, when the header's offsets point outside the record.
Expected<Strike, QString> readStrike(QByteArrayView record, int pointSize);

// The font a GEOS file holds: every record that is a readable strike. Refused when the file is
// no font or no point size can be read.
Expected<Font, QString> read(const GeosFile& file);

} // namespace geosfont
