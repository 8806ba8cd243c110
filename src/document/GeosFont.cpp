/*
 * Turns a GEOS font file into a Font and answers questions about its glyphs. Data flows from read,
 * which checks the file type and walks the records, through readStrike, which checks one record
 * and copies it into a Strike. Width and pixel lookups then work on that Strike alone. A bad
 * record costs only its own point size, unless no size is left.
 */
#include "document/GeosFont.h"

#include <algorithm>

namespace geosfont {
namespace {

// The cast keeps bytes of $80 and above from turning negative where char is signed. Neither helper
// checks its range, so callers compare offsets with the record's size first.
int byteAt(QByteArrayView bytes, qsizetype at) {
    return std::uint8_t(bytes[at]);
}

// Low byte first: the bytes $34 $12 give $1234.
int wordAt(QByteArrayView bytes, qsizetype at) {
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}

} // namespace

int Strike::width(std::uint8_t code) const {
    if (code < kFirstCode || code >= kFirstCode + kCodes)
        return 0;
    const int n = code - kFirstCode;
    // The extra index word after the last character makes n + 1 valid for $7F too, where n is 95.
    // An index that steps backwards gives 0, not a negative width.
    return std::max(0, index[n + 1] - index[n]);
}

bool Strike::pixel(std::uint8_t code, int x, int y) const {
    if (x < 0 || x >= width(code) || y < 0 || y >= height)
        return false;
    const int column = index[code - kFirstCode] + x;
    // Strikes from readStrike have their index clamped and never get here; the test guards the
    // read of bits for a Strike filled in some other way.
    if (column >= bytesPerRow * 8)
        return false;
    // Column 13 of a row lies in its byte 1 under the mask $80 >> 5 = $04.
    const qsizetype at = qsizetype(y) * bytesPerRow + column / 8;
    return std::uint8_t(bits[at]) & (0x80 >> (column % 8));
}

// The pointer refers into the sizes map, so it lasts only as long as this Font keeps that entry;
// null means the size is absent.
const Strike* Font::strike(int pointSize) const {
    const auto found = sizes.find(pointSize);
    return found == sizes.end() ? nullptr : &found->second;
}

QString Font::summary() const {
    QStringList points;
    for (const auto& [size, strike] : sizes)
        points << QString::number(size);
    QString list = points.join(QStringLiteral(", "));
    if (points.size() > 1)
        list = QStringList(points.mid(0, points.size() - 1)).join(QStringLiteral(", ")) +
               QStringLiteral(" and ") + points.last();
    return QStringLiteral("id %1, %2 pt").arg(id).arg(list);
}

bool isFont(const GeosFile& file) {
    return file.geosType() == kGeosType && file.isVlir();
}

Expected<Strike, QString> readStrike(QByteArrayView record, int pointSize) {
    if (record.size() < kHeaderBytes)
        return unexpected(QStringLiteral("its record of %1 bytes is shorter than the %2 bytes of "
                                         "a strike's header")
                              .arg(record.size())
                              .arg(kHeaderBytes));
    Strike strike;
    strike.pointSize = pointSize;
    strike.baseline = byteAt(record, 0);
    strike.bytesPerRow = wordAt(record, 1);
    strike.height = byteAt(record, 3);
    const int indexAt = wordAt(record, 4);
    const int strikeAt = wordAt(record, 6);
    if (strike.height == 0 || strike.bytesPerRow == 0)
        return unexpected(QStringLiteral("its strike is empty"));
    // The index takes 2 * 97 = 194 bytes. This check and the next one must precede the copying
    // below, which reads without checks of its own.
    if (qsizetype(indexAt) + 2 * kIndexWords > record.size())
        return unexpected(QStringLiteral("its index at %1 runs past the record's %2 bytes")
                              .arg(indexAt)
                              .arg(record.size()));
    const qsizetype strikeBytes = qsizetype(strike.bytesPerRow) * strike.height;
    if (strikeAt + strikeBytes > record.size())
        return unexpected(QStringLiteral("its strike of %1 rows of %2 bytes at %3 runs past the "
                                         "record's %4 bytes")
                              .arg(strike.height)
                              .arg(strike.bytesPerRow)
                              .arg(strikeAt)
                              .arg(record.size()));
    // Positions past the strike's width are held at its edge, so that no character reaches
    // outside it; one that goes back makes the character before it empty.
    const int columns = strike.bytesPerRow * 8;
    for (int n = 0; n < kIndexWords; ++n)
        strike.index[n] = std::min(wordAt(record, indexAt + 2 * n), columns);
    // A deep copy, so the Strike doesn't depend on the record's bytes staying alive.
    strike.bits = record.sliced(strikeAt, strikeBytes).toByteArray();
    return strike;
}

Expected<Font, QString> read(const GeosFile& file) {
    if (!isFont(file))
        return unexpected(QStringLiteral("This is no GEOS font: a font is a VLIR file of GEOS "
                                         "type 8, and this one is of type %1")
                              .arg(file.geosType()));
    Font font;
    font.id = file.infoWord(kIdAt);
    font.name = file.name();
    for (int size = 1; size <= kLargestSize && size < int(file.records.size()); ++size) {
        // A size without data is no error and isn't noted in dropped, which lets the refusal below
        // tell a font with no sizes from one whose sizes all failed.
        if (!file.hasData(size))
            continue;
        auto strike = readStrike(file.records[size].bytes, size);
        if (strike)
            font.sizes.emplace(size, std::move(*strike));
        else
            font.dropped << QStringLiteral("%1 pt: %2").arg(size).arg(strike.error());
    }
    if (font.sizes.empty())
        return unexpected(font.dropped.isEmpty()
                              ? QStringLiteral("This GEOS font holds no point size")
                              : QStringLiteral("No point size of this GEOS font can be read: ") +
                                    font.dropped.join(QStringLiteral("; ")));
    return font;
}

} // namespace geosfont
