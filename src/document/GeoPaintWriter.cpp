/*
 * Builds a geoPaint file from a picture, or from a PNG that is first fitted to the C64's colours.
 * Each of the 45 strips is laid out as its 1,448 unpacked bytes, tested for being white, and
 * packed into its record if it is not. The layout step pads small pictures with white, so the
 * steps after it deal with full strips alone. Packing is the inverse of unpackStrip, and the two
 * must agree on the code ranges.
 */
#include "document/GeoPaint.h"

#include "convert/PngReader.h"
#include "document/GeosDocumentFile.h"
#include "document/PictureFit.h"

#include <algorithm>

namespace geopaint {
namespace {

// Each limit is what fits in its code's range: literals stay below 64, patterns reach 64 + 63 =
// 127, and runs reach 128 + 127 = 255.
constexpr int kLongestLiteral = 63;
constexpr int kLongestRun = 127;
constexpr int kMostPatterns = 63;

// The file's icon, 24 × 21: a framed picture of a hill under the sun.
QByteArray pictureIcon() {
    static const char* const rows[21] = {
        "########################", "#......................#", "#.####################.#",
        "#.#..................#.#", "#.#..............##..#.#", "#.#.............####.#.#",
        "#.#..............##..#.#", "#.#..................#.#", "#.#......##..........#.#",
        "#.#.....####.........#.#", "#.#....######........#.#", "#.#...########..##...#.#",
        "#.#..##########.####.#.#", "#.#.##################.#", "#.####################.#",
        "#.####################.#", "#.####################.#", "#......................#",
        "########################", "........................", "........................",
    };
    QByteArray icon;
    for (const char* row : rows)
        for (int byte = 0; byte < 3; ++byte) {
            int bits = 0;
            // The leftmost character becomes bit 7, so the second row packs to $80 $00 $01. The 21
            // rows give 63 bytes.
            for (int bit = 0; bit < 8; ++bit)
                bits = bits << 1 | (row[byte * 8 + bit] == '#');
            icon.append(char(bits));
        }
    return icon;
}

// The strip's bytes as the record holds them before packing: cards of the two card rows, a gap,
// the cards' colours. Rows and cards past the picture's edge are white.
QByteArray stripBytes(const Picture& picture, int strip) {
    QByteArray bytes(kStripBytes, '\0');
    const int cardsAcross = picture.width / 8;
    for (int row = 0; row < 2; ++row) {
        const int cardRow = strip * 2 + row;
        for (int column = 0; column < kCardsAcross; ++column) {
            const qsizetype card = qsizetype(row) * kCardsAcross + column;
            // Without the column test, a card right of a narrow picture would take its data from
            // the next card row: at 320 pixels wide, column 40 would index the start of the row
            // below. Such cards keep zero bits and get the white colour byte.
            const bool inside = column < cardsAcross && cardRow * 8 < picture.height;
            for (int line = 0; line < 8 && inside; ++line) {
                const int y = cardRow * 8 + line;
                // A height that is no multiple of 8 ends inside a card; the lines below it stay
                // clear.
                if (y < picture.height)
                    bytes[card * 8 + line] = picture.bitmap[qsizetype(y) * cardsAcross + column];
            }
            const qsizetype color = qsizetype(cardRow) * cardsAcross + column;
            bytes[kColorsAt + card] =
                inside && color < picture.colors.size() ? picture.colors[color] : char(kWhiteCard);
        }
    }
    return bytes;
}

// Whether every pixel of a strip's bytes is white.
bool allWhite(const QByteArray& strip) {
    for (int card = 0; card < 2 * kCardsAcross; ++card) {
        const int color = std::uint8_t(strip[kColorsAt + card]);
        bool set = false, clear = false;
        for (int line = 0; line < 8; ++line) {
            const int bits = std::uint8_t(strip[card * 8 + line]);
            set = set || bits != 0;
            clear = clear || bits != 0xFF;
        }
        if ((set && color >> 4 != 1) || (clear && (color & 15) != 1))
            return false;
    }
    return true;
}

} // namespace

// Takes the longest run or repeated pattern at each position and lets other bytes gather as a
// literal. A strip of zero bits with colour $06 throughout packs to 27 bytes: 1,288 zeros in 11
// runs, 160 colours in 2, and the end code.
QByteArray packStrip(QByteArrayView strip) {
    QByteArray out;
    const qsizetype n = strip.size();
    qsizetype literalFrom = 0; // the bytes from here up to `at` wait to go out as they are
    const auto flushLiteral = [&](qsizetype to) {
        while (literalFrom < to) {
            const qsizetype count = std::min<qsizetype>(kLongestLiteral, to - literalFrom);
            out.append(char(count)).append(strip.sliced(literalFrom, count));
            literalFrom += count;
        }
    };
    qsizetype at = 0;
    while (at < n) {
        qsizetype run = 1;
        while (at + run < n && run < kLongestRun && strip[at + run] == strip[at])
            ++run;
        int patterns = 0;
        // Eight or more equal bytes are left to the run code, which takes two bytes where a
        // pattern takes nine. The first comparison is of the pattern with itself, so a count of 1
        // means no repeat.
        if (run < 8)
            while (patterns < kMostPatterns && at + 8 * (patterns + 1) <= n &&
                   strip.sliced(at + 8 * patterns, 8) == strip.sliced(at, 8))
                ++patterns;
        // Waiting literals must go out before the code, or the bytes would unpack out of order;
        // literalFrom then skips what the code covers. Two patterns already turn 16 bytes into 9.
        if (patterns >= 2) {
            flushLiteral(at);
            out.append(char(64 + patterns)).append(strip.sliced(at, 8));
            at += 8 * patterns;
            literalFrom = at;
        } else if (run >= 3) {
            flushLiteral(at);
            out.append(char(128 + run)).append(strip[at]);
            at += run;
            literalFrom = at;
        } else {
            ++at;
            if (at - literalFrom == kLongestLiteral)
                flushLiteral(at);
        }
    }
    flushLiteral(n);
    return out.append('\0');
}

Expected<GeosFile, QString> make(const Picture& picture, const FileOptions& options) {
    if (picture.width > kWidth || picture.height > kHeight)
        return unexpected(QStringLiteral("The picture is %1 × %2 pixels, larger than the %3 × %4 "
                                         "of a geoPaint picture")
                              .arg(picture.width)
                              .arg(picture.height)
                              .arg(kWidth)
                              .arg(kHeight));
    GeosFile file = newGeosDocument(options.name, options.date, pictureIcon(), "Paint Image V1.1",
                                    "geoPaint    V2.0");
    for (int strip = 0; strip < kStrips; ++strip) {
        const QByteArray bytes = stripBytes(picture, strip);
        // A skipped strip leaves its record as newGeosDocument made it. The new file must already
        // have a record for each of the 45 strips, as they are assigned by index.
        if (!allWhite(bytes))
            file.records[std::size_t(strip)] = {GeosFile::Record::State::Data, packStrip(bytes)};
    }
    // Set after the loop, when the records hold their final streams.
    file.setBlocks(file.blocksOwned());
    return file;
}

Expected<GeosFile, QString> makeFromPng(QByteArrayView file, bool dither,
                                        const FileOptions& options) {
    // The size is read first, so that a picture too large is refused before its pixels are
    // decoded. Both sides are tested: 100 × 4000 is fewer pixels than 640 × 720 but too tall. If
    // no size can be read, png::read below supplies the reason.
    if (const auto size = png::sizeOf(file);
        size && (size->width > kWidth || size->height > kHeight))
        return unexpected(QStringLiteral("The picture is %1 × %2 pixels, larger than the %3 × %4 "
                                         "of a geoPaint picture: scale or cut it to fit first")
                              .arg(size->width)
                              .arg(size->height)
                              .arg(kWidth)
                              .arg(kHeight));
    const auto image = png::read(file, qint64(kWidth) * kHeight);
    if (!image)
        return unexpected(image.error());
    return make(pictureFit::toC64(*image, kWidth, kHeight, dither), options);
}

} // namespace geopaint
