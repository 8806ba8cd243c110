#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"
#include "document/Document.h"
#include "document/DocumentKind.h"
#include "document/GermanLetters.h"

#include <QByteArrayView>
#include <QString>

// One way in for a caller that holds a file: the reader the kind names. For None, the generic
// reader, which says in `assumption` what it took the bytes for.
struct DocumentReading {
    Document document;
    QString assumption; // empty when the layout is known
};

// `geos`: the file as a GEOS file, needed for geoWrite (a CVT's bytes are read as one when it
// is missing); `isPrg`: the file is a program, its load address not text.
Expected<DocumentReading, QString> readDocumentAs(DocumentKind kind, QByteArrayView bytes,
                                                  const GeosFile* geos = nullptr,
                                                  bool isPrg = false,
                                                  GermanLetters german = GermanLetters::Automatic);
