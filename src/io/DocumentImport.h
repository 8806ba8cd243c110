#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"
#include "document/DocumentKind.h"
#include "document/GermanLetters.h"
#include "io/FileRefusal.h"
#include "io/Location.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class FileLayer;
struct Document;

// The word processors the chooser imports as documents into the ASCII pane (Word Writer 5 keeps
// its own byte filter into the PETSCII pane).
enum class ImportFormat { FleetSystem2, PocketWriter, PaperClip3, BankStreetWriter, GeoWrite };

// "Fleet System 2", "GeoWrite".
QString importFormatName(ImportFormat format);

// A document file as an import reads it: its bytes, its GEOS file when it is one, and what its
// bytes say it is.
struct DocumentSource {
    QByteArray bytes;
    std::optional<GeosFile> geos;
    // Why a place that looks like a GEOS file (a CVT, a GEOS entry) could not be read as one.
    QString geosRefusal;
    bool isPrg = false; // a program, its first two bytes a load address
    DocumentKind detected = DocumentKind::None;
};

// Reads the whole file at the place, and its GEOS file when it is a CVT file or a GEOS entry of
// a disk image; the refusal with the path and the reason.
Expected<DocumentSource, FileRefusal> readDocumentSource(FileLayer& files, const Location& where);
// Whether the place holds a program, its first two bytes a load address: by its type in an
// image (its listed suffix when the place carries no entry), by a PC64 file's "P" or by a
// file's ".prg".
bool placeIsProgram(const Location& where);

// The kind the bytes are when the format would read them otherwise, to offer instead; None
// when they agree or the bytes are no known kind.
DocumentKind disagreementOf(ImportFormat format, DocumentKind detected);

// The question for a disagreement: what the file is, and what each answer does.
QString disagreementQuestion(ImportFormat format, DocumentKind detected);

// A document imported for the ASCII pane.
struct ImportedDocument {
    // The plain text, one byte a character in the pane's code page (ISO 8859-1), each
    // paragraph ending in CR LF.
    QByteArray paneBytes;
    // For the status line: "geoWrite V2.1 document, 3 pages; 2 pictures not shown".
    QString facts;
    // The document read, for its pages.
    std::shared_ptr<Document> document;
};

// Reads the source as the format, or, with `asDetected`, as the kind its bytes are; the reason
// when it cannot be read so.
Expected<ImportedDocument, QString> importDocument(const DocumentSource& source,
                                                   ImportFormat format, bool asDetected,
                                                   GermanLetters german = GermanLetters::Automatic);
