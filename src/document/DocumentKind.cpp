#include "document/DocumentKind.h"

#include "disk/CvtFile.h"
#include "document/EasyScript.h"
#include "document/GeoPaint.h"
#include "document/GeoWriteReader.h"
#include "document/SpeedScript.h"
#include "document/WordWriter.h"

namespace {

DocumentKind geosKindOf(const GeosFile& file) {
    if (geopaint::isPicture(file))
        return DocumentKind::GeoPaint;
    const auto version = geowrite::versionOf(file);
    if (!version || !file.isVlir())
        return DocumentKind::None;
    switch (*version) {
    case GeoWriteVersion::V1:
        return DocumentKind::GeoWriteV1;
    case GeoWriteVersion::V20:
        return DocumentKind::GeoWriteV20;
    case GeoWriteVersion::V21:
        break;
    }
    return DocumentKind::GeoWriteV21;
}

} // namespace

DocumentKind documentKindOf(QByteArrayView bytes, const GeosFile* geos) {
    if (geos)
        return geosKindOf(*geos);
    if (cvt::isCvt(bytes)) {
        const auto read = cvt::read(bytes);
        return read ? geosKindOf(read->file) : DocumentKind::None;
    }
    if (const auto layout = wordwriter::layoutOf(bytes);
        layout && *layout != wordwriter::Layout::Plain) {
        switch (*layout) {
        case wordwriter::Layout::Version3:
            return DocumentKind::WordWriter3;
        case wordwriter::Layout::Version5:
            return DocumentKind::WordWriter5;
        default:
            return DocumentKind::WordWriter4;
        }
    }
    if (speedscript::looksLike(bytes))
        return DocumentKind::SpeedScript;
    // Easy Script's layout is known only by its format lines, of screen codes or PETSCII.
    if ((easyscript::looksLike(bytes, false) || easyscript::looksLike(bytes, true)) &&
        generic::read(bytes, true).ok())
        return DocumentKind::EasyScript;
    return DocumentKind::None;
}

QString documentKindName(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::None:
        return QString();
    case DocumentKind::GeoWriteV1:
        return QStringLiteral("a geoWrite V1.x document");
    case DocumentKind::GeoWriteV20:
        return QStringLiteral("a geoWrite V2.0 document");
    case DocumentKind::GeoWriteV21:
        return QStringLiteral("a geoWrite V2.1 document");
    case DocumentKind::SpeedScript:
        return QStringLiteral("a SpeedScript document");
    case DocumentKind::WordWriter3:
        return QStringLiteral("a Word Writer 3 document");
    case DocumentKind::WordWriter4:
        return QStringLiteral("a Word Writer 4 or later document");
    case DocumentKind::WordWriter5:
        return QStringLiteral("a Word Writer 5 document");
    case DocumentKind::GeoPaint:
        return QStringLiteral("a geoPaint picture");
    case DocumentKind::EasyScript:
        break;
    }
    return QStringLiteral("an Easy Script document");
}
