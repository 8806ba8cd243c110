/*
 * Each table row whose geosFiles flag fits the input is asked for a bid, and the strongest becomes
 * a pair of row pointer and version. The remaining functions put that pair into words or replace
 * it with a row asked for by name.
 */
#include "document/DocumentKind.h"

#include "disk/CvtFile.h"

DocumentKind documentKindOf(const DocumentInput& input) {
    // Bytes that are a CVT file are the GEOS file they hold; one that cannot be read is no
    // document of any format.
    std::optional<GeosFile> fromCvt;
    DocumentInput asked = input;
    if (!asked.geos && cvt::isCvt(asked.bytes)) {
        auto read = cvt::read(asked.bytes);
        if (!read)
            return {};
        // Held outside this block because asked.geos points into it while the bids run.
        fromCvt = std::move(read->file);
        asked.geos = &*fromCvt;
    }
    DocumentKind best;
    int strongest = 0;
    for (const DocumentFormat& format : documentFormats::all()) {
        if (!format.bid || format.geosFiles != (asked.geos != nullptr))
            continue;
        const DocumentBid bid = format.bid(asked);
        // Strictly greater, so a bid of 0 never wins and the earlier row keeps a tie: 50 after 50
        // changes nothing.
        if (bid.strength > strongest) {
            strongest = bid.strength;
            best = {&format, bid.version};
        }
    }
    return best;
}

DocumentKind documentKindOf(QByteArrayView bytes, const GeosFile* geos) {
    return documentKindOf(DocumentInput{.bytes = bytes, .geos = geos});
}

QString documentKindName(DocumentKind kind) {
    if (kind.isNone())
        return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kind.format->article), kind.format->versions.value(kind.version),
             QLatin1String(kind.format->noun));
}

DocumentKind documentKindAsked(QStringView as, const DocumentKind& found) {
    const DocumentFormat* named = documentFormats::named(as);
    if (!named)
        return found;
    // Keeps the version the bid found instead of the assumed one.
    if (found.format == named)
        return found;
    return {named, named->assumedVersion};
}
