#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"
#include "document/Document.h"
#include "document/GermanLetters.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

// geoWrite documents: a VLIR file of class "Write Image Vx.y", records 0-60 its pages (up to
// the first empty one), 61 the header, 62 the footer, 64-126 its pictures. A V1.x page starts
// with a bare 20-byte ruler; a V2.x page with a ruler escape. V2.1 pages are 640 wide, earlier
// ones 480.
enum class GeoWriteVersion { V1, V20, V21 };

namespace geowrite {

constexpr int kPageRecords = 61;
constexpr int kHeaderRecord = 61;
constexpr int kFooterRecord = 62;
constexpr int kFirstPictureRecord = 64;

// The version the file's class names; nothing when it is no geoWrite document.
std::optional<GeoWriteVersion> versionOf(const GeosFile& file);
QString versionName(GeoWriteVersion version); // "V2.0"

// What reading one text record found. The runs' texts view `text`, the record's characters,
// which must be kept while they are used.
struct TextRecord {
    QString text;
    std::vector<Paragraph> paragraphs;
    bool endsInPageBreak = false;
    QStringList dropped;
};

// Reads one page, header or footer record. `pictureOf` gives a picture record's index into the
// document's pictures, or -1 when it has none; `where` names the record in what was dropped;
// `german`: the positions @ [ \ ] { | } ~ are German letters.
TextRecord readTextRecord(QByteArrayView record, GeoWriteVersion version, bool firstOfPage,
                          const std::function<int(int)>& pictureOf, const QString& where,
                          bool german = false);

// The whole document; refused when the file is no geoWrite document. A damaged record is
// read as far as it goes, with a note in Document::dropped.
Expected<Document, QString> read(const GeosFile& file,
                                 GermanLetters german = GermanLetters::Automatic);

} // namespace geowrite
