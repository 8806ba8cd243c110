#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"
#include "document/DocumentFormats.h"
#include "document/DocumentKind.h"
#include "document/GermanLetters.h"

#include <QByteArrayView>
#include <QString>

// One way in for a caller that holds a file: the reader of the kind's format, or the generic
// reader for none (and for a format whose layout is not known), which says in `assumption` what
// it took the bytes for.
Expected<DocumentReading, QString> readDocumentAs(DocumentKind kind, const DocumentInput& input,
                                                  GermanLetters german = GermanLetters::Automatic);

// The same from the bytes: `geos`: the file as a GEOS file (a CVT's bytes are read as one when
// it is missing); `isPrg`: the place says the file is a program, its load address no text.
Expected<DocumentReading, QString> readDocumentAs(DocumentKind kind, QByteArrayView bytes,
                                                  const GeosFile* geos = nullptr,
                                                  bool isPrg = false,
                                                  GermanLetters german = GermanLetters::Automatic);
