/*
 * Decodes a geoPaint file strip by strip into one picture and wraps it as a document. The picture
 * starts out wholly white, and each record that unpacks to a full strip is then copied over its
 * rows. A record that fails therefore leaves its rows white and adds a sentence to the damage
 * list, without stopping the others. That list ends up as the document's dropped items.
 */
#include "document/GeoPaint.h"

#include "document/ByteSlice.h"

namespace geopaint {
namespace {

constexpr QByteArrayView kClassPrefix = "Paint Image ";

// Where a strip's card (row 0 or 1 of the strip, column 0-79) puts its eight bytes and its
// colour in the picture.
void placeStrip(Picture& picture, int strip, QByteArrayView bytes) {
    for (int row = 0; row < 2; ++row) {
        const int cardRow = strip * 2 + row;
        for (int column = 0; column < kCardsAcross; ++column) {
            const qsizetype card = qsizetype(row) * kCardsAcross + column;
            for (int line = 0; line < 8; ++line)
                picture.bitmap[qsizetype(cardRow * 8 + line) * kCardsAcross + column] =
                    bytes[card * 8 + line];
            picture.colors[qsizetype(cardRow) * kCardsAcross + column] = bytes[kColorsAt + card];
        }
    }
}

// Record 2 is named "record 2 (rows 32 to 47)".
QString stripName(int record) {
    return QStringLiteral("record %1 (rows %2 to %3)")
        .arg(record)
        .arg(record * kStripRows)
        .arg(record * kStripRows + kStripRows - 1);
}

} // namespace

bool isPicture(const GeosFile& file) {
    return file.isVlir() && file.className().startsWith(kClassPrefix);
}

// A stream cut short inside a code just leaves the loop, and the length check at the end decides.
// A stream that fills the strip exactly is accepted without its closing 0, and bytes after a 0 are
// ignored.
Expected<QByteArray, QString> unpackStrip(QByteArrayView record) {
    QByteArray strip;
    strip.reserve(kStripBytes);
    const qsizetype end = record.size();
    qsizetype at = 0;
    const auto over = [] {
        return unexpected(
            QStringLiteral("its stream gives more than the strip's %1 bytes").arg(kStripBytes));
    };
    while (at < end) {
        const int code = std::uint8_t(record[at++]);
        if (code == 0)
            break;
        if (code < 64) {
            const QByteArrayView literal = sliceOf(record, at, code);
            strip.append(literal);
            at += literal.size();
        } else if (code < 128) {
            // Code 64 repeats its pattern zero times, yet its eight bytes are still consumed, so
            // that the next code is read from the right place.
            const QByteArrayView pattern = sliceOf(record, at, 8);
            at += pattern.size();
            if (pattern.size() < 8)
                break;
            // Checked before appending, so a run never grows the strip past its size; a literal,
            // at most 63 bytes, is checked after it.
            if (strip.size() + 8 * (code & 63) > kStripBytes)
                return over();
            for (int n = 0; n < (code & 63); ++n)
                strip.append(pattern);
        } else {
            if (at >= end)
                break;
            if (strip.size() + (code - 128) > kStripBytes)
                return over();
            strip.append(code - 128, record[at++]);
        }
        if (strip.size() > kStripBytes)
            return over();
    }
    if (strip.size() < kStripBytes)
        return unexpected(QStringLiteral("its stream ends after %1 of the strip's %2 bytes")
                              .arg(strip.size())
                              .arg(kStripBytes));
    return strip;
}

Decoded decode(const GeosFile& file) {
    Decoded result;
    Picture& picture = result.picture;
    picture.width = kWidth;
    picture.height = kHeight;
    // Clear pixels under white-background colours make the white that absent and damaged strips
    // keep.
    picture.bitmap = QByteArray(qsizetype(kWidth / 8) * kHeight, '\0');
    picture.colors = QByteArray(qsizetype(kCardsAcross) * (kHeight / 8), char(kWhiteCard));
    for (int record = 0; record < int(file.records.size()); ++record) {
        if (!file.hasData(record))
            continue;
        // Tested before unpacking, because placeStrip would write past the end of the bitmap for
        // such a record.
        if (record >= kStrips) {
            result.damage << QStringLiteral("record %1 holds data past the picture's %2 strips: "
                                            "it is not drawn")
                                 .arg(record)
                                 .arg(kStrips);
            continue;
        }
        const auto strip = unpackStrip(file.records[std::size_t(record)].bytes);
        if (!strip) {
            result.damage << QStringLiteral("%1 is damaged and drawn white: %2")
                                 .arg(stripName(record), strip.error());
            continue;
        }
        placeStrip(picture, record, *strip);
    }
    return result;
}

Expected<Document, QString> read(const GeosFile& file) {
    if (!isPicture(file))
        return unexpected(QStringLiteral("This is no geoPaint picture: its class is \"%1\"")
                              .arg(QString::fromLatin1(file.className())));
    Decoded decoded = decode(file);
    Document document;
    document.kind = QStringLiteral("geoPaint picture");
    document.pageWidth = kWidth;
    document.page.height = kHeight;
    Paragraph paragraph;
    // The margin is the last pixel column, 639, not the width.
    paragraph.ruler.rightMargin = kWidth - 1;
    Run run;
    // The index of the picture pushed below, the first in the document's list.
    run.picture = 0;
    paragraph.runs.push_back(std::move(run));
    document.pages.push_back(Page{{std::move(paragraph)}});
    document.pictures.push_back(std::move(decoded.picture));
    document.dropped = std::move(decoded.damage);
    return document;
}

} // namespace geopaint
