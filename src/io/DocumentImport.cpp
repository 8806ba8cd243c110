#include "io/DocumentImport.h"

#include "disk/CommodoreNames.h"
#include "disk/Container.h"
#include "disk/CvtFile.h"
#include "disk/Pc64File.h"
#include "document/DocumentOutput.h"
#include "document/DocumentReading.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/SystemError.h"

#include <cerrno>

namespace {

// The most an import reads: far beyond any document these word processors keep on a disk.
constexpr qint64 kLargestDocument = 16 * 1024 * 1024;

FileRefusal tooLarge(const Location& where) {
    return {where.text(), QStringLiteral("It is too large for a word-processor document.")};
}

// What the status line and the questions call the documents of a format's option.
QString importNameOf(const DocumentFormat& format) {
    return format.option ? format.option->importName : format.name;
}

} // namespace

bool placeIsProgram(const Location& where) {
    if (where.inDiskImage()) {
        // The type in the listing wins over the name; the suffix is split off only when the place
        // carries no entry.
        if (where.entry())
            return where.entry()->type == Container::Prg;
        return commodoreNames::splitType(where.name()).second == Container::Prg;
    }
    const QString suffix = where.path().section(QLatin1Char('.'), -1);
    if (where.isPc64File())
        return Pc64File::typeOfSuffix(suffix) == Container::Prg;
    // Without a dot, section() gives back the whole path, so a path of just "prg" would pass the
    // suffix test alone.
    return where.path().contains(QLatin1Char('.')) &&
           suffix.compare(QLatin1String("prg"), Qt::CaseInsensitive) == 0;
}

namespace {

QString counted(qsizetype count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "a, b and c".
QString joinedList(const QStringList& parts) {
    // Covers the empty list too, on which last() must not be called; a single part comes back
    // unchanged.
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

DocumentInput DocumentSource::input() const {
    return {.bytes = bytes,
            .geos = geos ? &*geos : nullptr,
            .geosDropped = geosDropped,
            .isPrg = isPrg};
}

Expected<DocumentSource, FileRefusal> readDocumentSource(FileLayer& files, const Location& where) {
    // A name that is not there is refused, never made: an import only reads.
    if (where.kind() == Location::Kind::File && !files.status(where.path()).exists())
        return unexpected(FileRefusal{where.text(), systemErrorText(ENOENT)});
    DocumentSource source;
    if (where.inDiskImage()) {
        // The entry found once in one container gives its bytes, its type and its GEOS file.
        const auto file = containerEntryOf(files, where);
        if (!file)
            return unexpected(file.error());
        auto data = file->container->read(file->entry);
        if (!data)
            return unexpected(FileRefusal{where.text(), data.error()});
        if (data->size() > kLargestDocument)
            return unexpected(tooLarge(where));
        source.bytes = std::move(*data);
        source.isPrg = file->entry.type == Container::Prg;
        if (file->entry.flags & Container::Geos) {
            auto geos = file->container->readGeos(file->entry);
            if (geos)
                source.geos = std::move(*geos);
            else
                source.geosRefusal = geos.error();
        }
    } else {
        auto read = readDocumentStart(files, where, kLargestDocument);
        if (!read)
            return unexpected(read.error());
        if (read->length > kLargestDocument)
            return unexpected(tooLarge(where));
        source.bytes = std::move(read->bytes);
        source.isPrg = placeIsProgram(where);
        // A CVT file is the GEOS file it holds, read from the bytes already read.
        if (cvt::isCvt(source.bytes)) {
            auto geos = cvt::read(source.bytes);
            if (geos) {
                source.geos = std::move(geos->file);
                source.geosDropped = std::move(geos->dropped);
            } else {
                source.geosRefusal = geos.error();
            }
        }
    }
    source.detected = documentKindOf(source.input());
    return source;
}

DocumentKind disagreementOf(const DocumentFormat& format, DocumentKind detected) {
    // A file that holds no text is refused by any format: there is nothing to ask.
    if (detected.format == &format || (detected.format && !detected.format->noText.isEmpty()))
        return DocumentKind();
    return detected;
}

QString disagreementQuestion(const DocumentFormat& format, DocumentKind detected) {
    const QString kind = documentKindName(detected);
    const QString chosen = importNameOf(format);
    // A format of GEOS files reads nothing else; the others read text of any layout.
    const QString no =
        format.geosFiles
            ? QStringLiteral("No refuses it, as it is no %1 document.").arg(format.name)
            : QStringLiteral("No reads it as %1 text.").arg(chosen);
    return QStringLiteral("This file is %1, not a %2 document. Read it as %1?\n\nYes reads it as "
                          "%1; %3")
        .arg(kind, chosen, no);
}

Expected<ImportedDocument, QString> importDocument(const DocumentSource& source,
                                                   const DocumentFormat& format, bool asDetected,
                                                   GermanLetters german, ImportFor use) {
    // A file that holds no text (a picture) says what it is, whichever option was chosen; its
    // pages are what it is.
    const bool noText = source.detected.format && !source.detected.format->noText.isEmpty();
    if (noText && use == ImportFor::Pane)
        return unexpected(source.detected.format->noText);
    asDetected = asDetected || noText;
    DocumentKind readAs;
    const auto asFormat = [&] {
        return source.detected.format == &format ? source.detected
                                                 : DocumentKind{&format, format.assumedVersion};
    };
    if (asDetected) {
        readAs = source.detected;
    } else if (format.geosFiles) {
        if (!source.geos)
            return unexpected(
                QStringLiteral("This is no %1 document: %2")
                    .arg(format.name,
                         source.geosRefusal.isEmpty()
                             ? QStringLiteral("it is neither a CVT file nor a GEOS file in a "
                                              "disk image.")
                             : source.geosRefusal));
        readAs = asFormat();
    } else if (format.read) {
        readAs = asFormat();
    }
    const auto read = readDocumentAs(readAs, source.input(), german);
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
    // A document of no known layout is named as the option's.
    const QString kind = readAs.isNone() || !readAs.format->read
                             ? QStringLiteral("%1 document").arg(importNameOf(format))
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
