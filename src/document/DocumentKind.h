#pragma once

#include "disk/GeosFile.h"
#include "document/DocumentFormats.h"

#include <QByteArrayView>
#include <QString>

// What word-processor document a file is, told by the formats' bids, so that a caller can say
// "this is a SpeedScript document" when the format the user chose disagrees.
struct DocumentKind {
    // None when no format's bid took the file: the generic reader reads it.
    const DocumentFormat* format = nullptr;
    int version = 0; // of the format's versions
    bool isNone() const { return format == nullptr; }
    bool operator==(const DocumentKind&) const = default;
};

// The kind of a file: the format whose bid is surest. A GEOS file is bid on only by the formats
// of GEOS files; bytes that are a CVT file are read as the GEOS file they hold when the input
// carries none.
DocumentKind documentKindOf(const DocumentInput& input);
DocumentKind documentKindOf(QByteArrayView bytes, const GeosFile* geos = nullptr);

// "a geoWrite V2.0 document", "a SpeedScript document", "a geoPaint picture"; empty for none.
QString documentKindName(DocumentKind kind);

// The kind --as names: the format named, in the version the bytes are when they are one of it,
// else its assumed version; for "auto" (or any name no row has) the kind the bytes are.
DocumentKind documentKindAsked(QStringView as, const DocumentKind& found);
