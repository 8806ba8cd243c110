#pragma once

#include "disk/GeosFile.h"

#include <QByteArrayView>
#include <QString>

// What word-processor document a file is, so a caller can say "this is a SpeedScript
// document" when the format the user chose disagrees.
enum class DocumentKind {
    None,
    GeoWriteV1,
    GeoWriteV20,
    GeoWriteV21,
    SpeedScript,
    WordWriter3,
    WordWriter4,
    WordWriter5,
    EasyScript,
    GeoPaint, // a picture, which the readers give as a document of one page that holds it
};

// The kind of a file's bytes; for a GEOS file give its GeosFile too (a CVT's bytes are read
// as one). A PRG's bytes are tested as SpeedScript, a SEQ file's as Word Writer.
DocumentKind documentKindOf(QByteArrayView bytes, const GeosFile* geos = nullptr);

// "a geoWrite V2.0 document", "a SpeedScript document"; empty for None.
QString documentKindName(DocumentKind kind);
