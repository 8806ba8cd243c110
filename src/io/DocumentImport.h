#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"
#include "document/DocumentFormats.h"
#include "document/DocumentKind.h"
#include "document/GermanLetters.h"
#include "io/FileRefusal.h"
#include "io/Location.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class FileLayer;
struct Document;

// A document file as a reading takes it: its bytes, its GEOS file when it is one, and what its
// bytes say it is.
struct DocumentSource {
    QByteArray bytes;
    std::optional<GeosFile> geos;
    // What of a damaged CVT file could not be read, one sentence each.
    QStringList geosDropped;
    // Why a place that looks like a GEOS file (a CVT, a GEOS entry) could not be read as one.
    QString geosRefusal;
    bool isPrg = false; // a program, its first two bytes a load address
    DocumentKind detected;

    // The source as the formats' bids and readers take it; it views the source's bytes.
    DocumentInput input() const;
};

// Reads the whole file at the place once, and its GEOS file from what was read when it is a CVT
// file or a GEOS entry of a disk image; the refusal with the path and the reason. A place that
// carries its listing reads nothing of the image again; another reads the image once.
Expected<DocumentSource, FileRefusal> readDocumentSource(FileLayer& files, const Location& where);
// Whether the place holds a program, its first two bytes a load address: by its type in an
// image (its listed suffix when the place carries no entry), by a PC64 file's "P" or by a
// file's ".prg".
bool placeIsProgram(const Location& where);

// For an import with the chooser's option of `format`: the kind the bytes are when the format
// would read them otherwise, to offer instead; none when they agree or the bytes are no known
// kind.
DocumentKind disagreementOf(const DocumentFormat& format, DocumentKind detected);

// The question for a disagreement: what the file is, and what each answer does.
QString disagreementQuestion(const DocumentFormat& format, DocumentKind detected);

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

// What an import's document is for: the ASCII pane (and its pages), or its pages alone.
enum class ImportFor { Pane, Pages };

// Reads the source as the format of the chooser's option, or, with `asDetected`, as the kind its
// bytes are; the reason when it cannot be read so. A file that holds no text (a picture) is
// refused for the pane, saying what it is, and read as what it is for its pages.
Expected<ImportedDocument, QString> importDocument(const DocumentSource& source,
                                                   const DocumentFormat& format, bool asDetected,
                                                   GermanLetters german = GermanLetters::Automatic,
                                                   ImportFor use = ImportFor::Pane);
