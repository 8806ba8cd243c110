#pragma once

#include "base/Expected.h"
#include "disk/Container.h"
#include "disk/GeosFile.h"
#include "document/Document.h"
#include "document/GermanLetters.h"
#include "document/MadeDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The one table of word-processor document formats: for each, its name on the command line,
// what tells it from other files, its reader and writer, the file chooser's option that imports
// it, the files it lists inside a disk image and its words on the status line. Every caller asks
// the table; none tests a format itself, so a new format is its reader's file and one row in
// DocumentFormats.cpp.

// What a format's bid and its reader are given: a file's bytes and what its place says of them.
struct DocumentInput {
    QByteArrayView bytes;
    // The GEOS file the place holds (a GEOS entry of a disk image, or a CVT file read), and what
    // of a damaged CVT could not be read, one sentence each.
    const GeosFile* geos = nullptr;
    QStringList geosDropped{};
    // The place says the file is a program (its entry's type, a PC64 file's letter, ".prg"): its
    // first two bytes are a load address, no text.
    bool isPrg = false;
};

// A format's offer for a file: how sure it is that the file is one of its documents (0: not
// at all) and which of its versions the file is. The surest bid wins; of two alike, the row
// that comes first.
struct DocumentBid {
    int strength = 0;
    int version = 0;
};
namespace bidStrength {
constexpr int kNamed = 100;     // the file names its format (a GEOS file's class)
constexpr int kHeader = 75;     // a header of the format's own, then text of its kind
constexpr int kText = 50;       // text of the format's kind
constexpr int kFormatLine = 25; // text another reader takes, with lines of the format's own
} // namespace bidStrength

// A document as a reader read it, and what the reader assumed of bytes whose layout is not
// known or that the place left open ("read as screen-code text; ..."); empty when nothing was.
struct DocumentReading {
    Document document{};
    QString assumption{};
};

// An option of the file chooser's frame "Commodore Word Processor": Done with it chosen
// imports the format.
struct ChooserOption {
    QString name{};                   // the option button's objectName: "Option6"
    QString caption{};                // "GeoWrite"
    int left = 0, top = 0, width = 0; // its place in twips (495 high)
    int listIndex = 0;                // the entry of the extension list it selects, "(*.GEO)"
    // The suffixes its documents carry outside an image: the extension list's entry shows the
    // first; in a folder the option lists every one ("*.GEO;*.CVT").
    QStringList suffixes{};
    // What the status line and the questions call the option's documents: "GeoWrite" in
    // "GeoWrite document, 1 page" and "not a GeoWrite document".
    QString importName{};
    // Done runs Word Writer 5's byte rule into the PETSCII pane instead of a reader.
    bool byteRule = false;
};

struct DocumentFormat {
    QString name{}; // as its users call it: "geoWrite", "Fleet System 2"
    // The name --as and --make-document give it; empty when neither does.
    QString as{};
    // The versions its bid tells apart, as the window's questions name them: "geoWrite V2.0" in
    // "a geoWrite V2.0 document"; and the version read when the format is asked for by name and
    // the bytes are none of its versions. (The status line names the version its reader read.)
    QStringList versions{};
    int assumedVersion = 0;
    const char* article = "a";
    const char* noun = "document"; // what one of its files is: "a geoPaint picture"
    // Its documents are GEOS files: it bids only on GEOS files (an entry of a disk image, a
    // CVT file), and no other format bids on them.
    bool geosFiles = false;
    // What tells it from its bytes; none: it is told only by the option the user chooses.
    DocumentBid (*bid)(const DocumentInput& input) = nullptr;
    // Its reader; none: its layout is not known, and the generic reader reads its files.
    Expected<DocumentReading, QString> (*read)(const DocumentInput& input,
                                               GermanLetters german) = nullptr;
    // Its writer, from UTF-8 text, the file's bytes (a GEOS document as its CVT file, which an
    // image takes as the GEOS file it holds); none when it has none.
    Expected<QByteArray, MakeRefusal> (*make)(const QString& text,
                                              const MakeOptions& options) = nullptr;
    // Its writer from one file's bytes instead, for a format made of no text (a picture from a
    // PNG file): the document's bytes as `make` gives them; none for the others.
    Expected<QByteArray, MakeRefusal> (*makeOfBytes)(QByteArrayView file,
                                                     const MakeOptions& options) = nullptr;
    // The files its documents are stored as inside a disk image or an archive.
    bool (*storedAs)(const Container::Entry& entry) = nullptr;
    // Its reader takes the choice of German GEOS's letters, shown beside its option.
    bool germanLetters = false;
    // What the window's import says of one of its files, which holds no text for the pane (a
    // picture), instead of reading it as any format; empty for a format of text.
    QString noText{};
    std::optional<ChooserOption> option{};
};

namespace documentFormats {
// Every row, in the order --as lists them.
const QList<DocumentFormat>& all();
// The row --as or --make-document names; nothing for another name ("auto").
const DocumentFormat* named(QStringView as);
// The reader of documents whose layout is not known, and of files no format's bid takes.
const DocumentFormat& generic();
// The rows whose option the chooser shows.
QList<const DocumentFormat*> chooserOptions();
// The row of the chooser's option named so ("Option6"); nothing for another name.
const DocumentFormat* ofOption(QStringView optionName);
// The values --as takes: the rows' names for it in the table's order, then "auto".
QStringList asNames();
// The values --make-document takes: the names of the rows that have a writer, of either kind.
QStringList makeNames();
} // namespace documentFormats
