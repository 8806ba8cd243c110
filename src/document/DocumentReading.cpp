/*
 * Picks a reader from the kind and hands it the input unchanged; the overload only packs its
 * arguments into a DocumentInput.
 */
#include "document/DocumentReading.h"

Expected<DocumentReading, QString> readDocumentAs(DocumentKind kind, const DocumentInput& input,
                                                  GermanLetters german) {
    // The generic row's reader is called without a null test, so that row must always have one.
    const DocumentFormat& format =
        kind.format && kind.format->read ? *kind.format : documentFormats::generic();
    return format.read(input, german);
}

Expected<DocumentReading, QString> readDocumentAs(DocumentKind kind, QByteArrayView bytes,
                                                  const GeosFile* geos, bool isPrg,
                                                  GermanLetters german) {
    return readDocumentAs(kind, DocumentInput{.bytes = bytes, .geos = geos, .isPrg = isPrg},
                          german);
}
