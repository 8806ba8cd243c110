#include "io/DocumentImport.h"

#include "disk/CommodoreNames.h"
#include "disk/Container.h"
#include "disk/CvtFile.h"
#include "disk/Pc64File.h"
#include "document/DocumentOutput.h"
#include "document/DocumentReading.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/GeosPlaces.h"
#include "io/SystemError.h"

#include <cerrno>

namespace {

// The most an import reads: far beyond any document these word processors keep on a disk.
constexpr qint64 kLargestDocument = 16 * 1024 * 1024;

bool isGeoWriteKind(DocumentKind kind) {
    return kind == DocumentKind::GeoWriteV1 || kind == DocumentKind::GeoWriteV20 ||
           kind == DocumentKind::GeoWriteV21;
}

} // namespace

bool placeIsProgram(const Location& where) {
    if (where.inDiskImage()) {
        if (where.entry())
            return where.entry()->type == Container::Prg;
        return commodoreNames::splitType(where.name()).second == Container::Prg;
    }
    const QString suffix = where.path().section(QLatin1Char('.'), -1);
    if (where.isPc64File())
        return Pc64File::typeOfSuffix(suffix) == Container::Prg;
    return where.path().contains(QLatin1Char('.')) &&
           suffix.compare(QLatin1String("prg"), Qt::CaseInsensitive) == 0;
}

namespace {

bool placeIsGeosEntry(const Location& where) {
    return where.inDiskImage() && where.entry() && (where.entry()->flags & Container::Geos);
}

QString counted(qsizetype count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "a, b and c".
QString joinedList(const QStringList& parts) {
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

// The plain text in the ASCII pane's bytes: paragraphs end in CR LF, as a PC's text does, the
// arrows that PETSCII shows at ^ and _ go back to those, and a character the code page
// lacks becomes "?", counted.
QByteArray paneBytesOf(const QString& text, qsizetype& missing) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            bytes += "\r\n";
        else if (u == u'↑')
            bytes += '^';
        else if (u == u'←')
            bytes += '_';
        else if (u < 0x100)
            bytes += char(u);
        else if (!c.isLowSurrogate()) {
            bytes += '?';
            ++missing;
        }
    }
    return bytes;
}

} // namespace

QString importFormatName(ImportFormat format) {
    switch (format) {
    case ImportFormat::FleetSystem2:
        return QStringLiteral("Fleet System 2");
    case ImportFormat::PocketWriter:
        return QStringLiteral("Pocket Writer");
    case ImportFormat::PaperClip3:
        return QStringLiteral("PaperClip III");
    case ImportFormat::BankStreetWriter:
        return QStringLiteral("Bank Street Writer");
    case ImportFormat::GeoWrite:
        break;
    }
    return QStringLiteral("GeoWrite");
}

Expected<DocumentSource, FileRefusal> readDocumentSource(FileLayer& files, const Location& where) {
    // A name that is not there is refused, never made: an import only reads.
    if (where.kind() == Location::Kind::File && !files.status(where.path()).exists())
        return unexpected(FileRefusal{where.text(), systemErrorText(ENOENT)});
    auto read = readDocumentStart(files, where, kLargestDocument);
    if (!read)
        return unexpected(read.error());
    if (read->length > kLargestDocument)
        return unexpected(FileRefusal{
            where.text(), QStringLiteral("It is too large for a word-processor document.")});
    DocumentSource source;
    source.bytes = std::move(read->bytes);
    source.isPrg = placeIsProgram(where);
    if (placeIsGeosEntry(where) || cvt::isCvt(source.bytes)) {
        auto geos = readGeosFile(files, where);
        if (geos)
            source.geos = std::move(*geos);
        else
            source.geosRefusal = geos.error();
    }
    source.detected = documentKindOf(source.bytes, source.geos ? &*source.geos : nullptr);
    return source;
}

DocumentKind disagreementOf(ImportFormat format, DocumentKind detected) {
    if (format == ImportFormat::GeoWrite && isGeoWriteKind(detected))
        return DocumentKind::None;
    return detected;
}

QString disagreementQuestion(ImportFormat format, DocumentKind detected) {
    const QString kind = documentKindName(detected);
    const QString chosen = importFormatName(format);
    const QString no = format == ImportFormat::GeoWrite
                           ? QStringLiteral("No refuses it, as it is no geoWrite document.")
                           : QStringLiteral("No reads it as %1 text.").arg(chosen);
    return QStringLiteral("This file is %1, not a %2 document. Read it as %1?\n\nYes reads it as "
                          "%1; %3")
        .arg(kind, chosen, no);
}

Expected<ImportedDocument, QString> importDocument(const DocumentSource& source,
                                                   ImportFormat format, bool asDetected,
                                                   GermanLetters german) {
    DocumentKind readAs = DocumentKind::None;
    if (asDetected) {
        readAs = source.detected;
    } else if (format == ImportFormat::GeoWrite) {
        if (!source.geos)
            return unexpected(
                QStringLiteral("This is no geoWrite document: %1")
                    .arg(source.geosRefusal.isEmpty()
                             ? QStringLiteral("it is neither a CVT file nor a GEOS file in a "
                                              "disk image.")
                             : source.geosRefusal));
        readAs = isGeoWriteKind(source.detected) ? source.detected : DocumentKind::GeoWriteV21;
    }
    const GeosFile* geos = source.geos ? &*source.geos : nullptr;
    const auto read = readDocumentAs(readAs, source.bytes, geos, source.isPrg, german);
    if (!read)
        return unexpected(read.error());
    const Document& document = read->document;
    const RenderedDocument plain = plainTextOf(document);
    ImportedDocument imported;
    qsizetype missing = 0;
    imported.paneBytes = paneBytesOf(QString::fromUtf8(plain.bytes), missing);

    QStringList notShown = plain.notShown;
    if (missing)
        notShown << counted(missing, "character the pane cannot show (as ?)",
                            "characters the pane cannot show (as ?)");
    if (!document.dropped.isEmpty())
        notShown << counted(document.dropped.size(), "damaged part", "damaged parts");
    const QString kind = readAs == DocumentKind::None
                             ? QStringLiteral("%1 document").arg(importFormatName(format))
                             : document.kind;
    imported.facts = QStringLiteral("%1, %2").arg(
        kind, counted(qsizetype(document.pages.size()), "page", "pages"));
    if (!read->assumption.isEmpty())
        imported.facts += QStringLiteral("; ") + read->assumption;
    if (!notShown.isEmpty())
        imported.facts += QStringLiteral("; %1 not shown").arg(joinedList(notShown));
    imported.document = std::make_shared<Document>(std::move(read->document));
    return imported;
}
