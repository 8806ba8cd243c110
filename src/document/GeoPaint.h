#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"
#include "document/Document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// A geoPaint picture: a VLIR file of GEOS type 7 whose class starts "Paint Image ", 640 × 720
// pixels in the C64's colours, two colours a card of 8 × 8 pixels. Records 0 to 44 each hold a
// strip of two card rows (640 × 16 pixels) as one compressed stream that gives 1,448 bytes: the
// strip's 160 cards' bitmaps card by card (eight bytes a card, top to bottom, bit 7 the leftmost
// pixel), 8 bytes of nothing, then one colour byte a card (high nibble the colour of set pixels,
// low nibble that of clear ones). Codes: below 64, that many bytes as they are; 64 to 127, an
// 8-byte pattern given code & 63 times; 128 and up, the next byte given code − 128 times; 0
// ends the stream. Runs cross from the bitmap into the colours: the stream is one. An absent or
// empty record is a white strip.
namespace geopaint {

constexpr int kWidth = 640;
constexpr int kHeight = 720;
constexpr int kStrips = 45;
constexpr int kStripRows = 16;
constexpr int kCardsAcross = kWidth / 8;
constexpr int kBitmapBytes = 2 * kCardsAcross * 8; // 1,280
constexpr int kGapBytes = 8;
constexpr int kColorsAt = kBitmapBytes + kGapBytes; // 1,288
constexpr int kStripBytes = kColorsAt + 2 * kCardsAcross;
constexpr int kGeosType = 7;
constexpr std::uint8_t kWhiteCard = 0x01; // black set pixels on white

// Whether a GEOS file is a geoPaint picture: its class names one and it is a VLIR file.
bool isPicture(const GeosFile& file);

// A strip's 1,448 bytes from its record's stream; the reason when the stream ends before them
// or gives more.
Expected<QByteArray, QString> unpackStrip(QByteArrayView record);
// The stream of a strip's 1,448 bytes, with the 0 that ends it.
QByteArray packStrip(QByteArrayView strip);

struct Decoded {
    Picture picture;    // 640 × 720
    QStringList damage; // each record that could not be read and was drawn white, one sentence
};
// The picture of a geoPaint file's records.
Decoded decode(const GeosFile& file);

// The picture as a document of one page that holds it, 640 × 720 pixels with no margin, so
// that it is written and drawn as any document's pictures are. Refused when the file is no
// geoPaint picture.
Expected<Document, QString> read(const GeosFile& file);

// A picture of the C64's colours as a geoPaint file: it is placed at the top left corner of a
// white 640 × 720 picture, and must not be larger. A strip that is all white is an empty record.
struct FileOptions {
    QByteArray name = "PICTURE"; // the GEOS file's name, up to 16 characters
    GeosFile::Date date;
};
Expected<GeosFile, QString> make(const Picture& picture, const FileOptions& options = {});

// A PNG file's picture as a geoPaint file, its colours fitted to the C64's two a card, dithered
// when asked (pictureFit::toC64); refused with its size when it is larger than 640 × 720, and
// with the reason when it cannot be read.
Expected<GeosFile, QString> makeFromPng(QByteArrayView file, bool dither,
                                        const FileOptions& options = {});

} // namespace geopaint
