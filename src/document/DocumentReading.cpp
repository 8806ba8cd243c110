#include "document/DocumentReading.h"

#include "disk/CvtFile.h"
#include "document/EasyScript.h"
#include "document/GenericReader.h"
#include "document/GeoPaint.h"
#include "document/GeoWriteReader.h"
#include "document/SpeedScript.h"
#include "document/WordWriter.h"

namespace {

template <typename Read> Expected<DocumentReading, QString> known(Read read) {
    if (!read)
        return unexpected(read.error());
    return DocumentReading{std::move(*read), QString()};
}

Expected<DocumentReading, QString> guessed(Expected<generic::Read, QString> read) {
    if (!read)
        return unexpected(read.error());
    return DocumentReading{std::move(read->document), std::move(read->assumption)};
}

} // namespace

Expected<DocumentReading, QString> readDocumentAs(DocumentKind kind, QByteArrayView bytes,
                                                  const GeosFile* geos, bool isPrg,
                                                  GermanLetters german) {
    switch (kind) {
    case DocumentKind::GeoWriteV1:
    case DocumentKind::GeoWriteV20:
    case DocumentKind::GeoWriteV21: {
        if (geos)
            return known(geowrite::read(*geos, german));
        const auto cvtFile = cvt::read(bytes);
        if (!cvtFile)
            return unexpected(QStringLiteral("This geoWrite document cannot be read without its "
                                             "GEOS file: %1")
                                  .arg(cvtFile.error()));
        auto read = known(geowrite::read(cvtFile->file, german));
        if (read)
            read->document.dropped = cvtFile->dropped + read->document.dropped;
        return read;
    }
    case DocumentKind::GeoPaint: {
        if (geos)
            return known(geopaint::read(*geos));
        const auto cvtFile = cvt::read(bytes);
        if (!cvtFile)
            return unexpected(cvtFile.error());
        auto read = known(geopaint::read(cvtFile->file));
        if (read)
            read->document.dropped = cvtFile->dropped + read->document.dropped;
        return read;
    }
    case DocumentKind::SpeedScript:
        return known(speedscript::read(bytes));
    case DocumentKind::WordWriter3:
    case DocumentKind::WordWriter4:
    case DocumentKind::WordWriter5:
        return known(wordwriter::read(bytes));
    case DocumentKind::EasyScript:
        return guessed(easyscript::read(bytes, isPrg));
    case DocumentKind::None:
        break;
    }
    return guessed(generic::read(bytes, isPrg));
}
