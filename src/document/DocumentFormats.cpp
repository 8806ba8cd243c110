/*
 * Holds the table of document formats and the adapters that give its rows one common shape. A
 * row's bid tells how strongly an input matches and which of the row's versions it is, its read
 * turns the input into a DocumentReading, and its make or makeOfBytes builds a file's bytes. Most
 * readers pass through known() when they assume nothing, or through guessed(), which carries their
 * assumption along. The functions in documentFormats search the one table that formatRows() builds
 * on first use, and the pointers they return lead into it.
 */
#include "document/DocumentFormats.h"

#include "disk/CvtFile.h"
#include "document/BankStreet.h"
#include "document/EasyScript.h"
#include "document/GenericReader.h"
#include "document/GeoPaint.h"
#include "document/GeoWriteReader.h"
#include "document/PaperClip.h"
#include "document/SpeedScript.h"
#include "document/WordWriter.h"

#include <algorithm>

namespace {

// A reader's document as a reading that assumed nothing, after what was dropped before it.
Expected<DocumentReading, QString> known(Expected<Document, QString> read,
                                         const QStringList& droppedBefore = {}) {
    // A failed read passes its reason on unchanged, and what was dropped before it is then not
    // reported.
    if (!read)
        return unexpected(read.error());
    if (!droppedBefore.isEmpty())
        read->dropped = droppedBefore + read->dropped;
    // The empty string is the assumption: it tells that nothing was assumed.
    return DocumentReading{std::move(*read), QString()};
}

Expected<DocumentReading, QString> guessed(Expected<generic::Read, QString> read) {
    if (!read)
        return unexpected(read.error());
    // The assumption is the sentence the reader gives about how it took the bytes, and has to
    // travel with the document.
    return DocumentReading{std::move(read->document), std::move(read->assumption)};
}

bool isSeq(const Container::Entry& entry) {
    return entry.type == Container::Seq;
}
bool isPrg(const Container::Entry& entry) {
    return entry.type == Container::Prg;
}
// Serves as storedAs for the formats that are found in files of either type.
bool isSeqOrPrg(const Container::Entry& entry) {
    return isSeq(entry) || isPrg(entry);
}

// geoWrite: a GEOS file whose class names it, V1.x, V2.0 or V2.1, in that order of versions.
DocumentBid geoWriteBid(const DocumentInput& input) {
    // Only an input that already has its GEOS file gets a bid. Bytes that hold a CVT file get none
    // here, though readGeoWrite() can read them.
    if (!input.geos)
        return {};
    const auto version = geowrite::versionOf(*input.geos);
    if (!version || !input.geos->isVlir())
        return {};
    // The second number is the place in the versions list of the geoWrite row: 0 for V1.x, 1 for
    // V2.0, 2 for V2.1. Reordering that list means changing these too.
    switch (*version) {
    case GeoWriteVersion::V1:
        return {bidStrength::kNamed, 0};
    case GeoWriteVersion::V20:
        return {bidStrength::kNamed, 1};
    case GeoWriteVersion::V21:
        break;
    }
    return {bidStrength::kNamed, 2};
}
// A document of GEOS files read from the GEOS file the place holds, else from the one its bytes
// hold as a CVT file; what of either could not be read comes before what the reader drops.
template <typename Read>
Expected<DocumentReading, QString> readGeosDocument(const DocumentInput& input, const char* what,
                                                    Read read) {
    // The GEOS file the input holds wins, and geosDropped belongs to it alone; the bytes are not
    // looked at then.
    if (input.geos)
        return known(read(*input.geos), input.geosDropped);
    const auto cvtFile = cvt::read(input.bytes);
    // The reader's name goes into the message, so the user learns which document needs its GEOS
    // file as well as why the bytes are no CVT file.
    if (!cvtFile)
        return unexpected(QStringLiteral("This %1 cannot be read without its GEOS file: %2")
                              .arg(QLatin1String(what), cvtFile.error()));
    return known(read(cvtFile->file), cvtFile->dropped);
}

Expected<DocumentReading, QString> readGeoWrite(const DocumentInput& input, GermanLetters german) {
    // The table's read takes an input and the letters, while readGeosDocument() calls its reader
    // with a file alone, so the lambda carries the choice of letters in.
    return readGeosDocument(input, "geoWrite document", [german](const GeosFile& file) {
        return geowrite::read(file, german);
    });
}
Expected<QByteArray, MakeRefusal> makeGeoWriteCvt(const QString& text, const MakeOptions& options) {
    // Text becomes a GEOS file in memory first, then the bytes of a CVT file. A refusal is passed
    // on as it is, with the place it names.
    auto made = makeGeoWrite(text, options);
    if (!made)
        return unexpected(made.error());
    return cvt::build(*made);
}
bool isGeoWriteEntry(const Container::Entry& entry) {
    // Decided from the directory entry alone, without reading the file: its type and the flag the
    // container has set.
    return entry.type == Container::Usr && (entry.flags & Container::GeoWrite);
}

// geoPaint: a GEOS file whose class names it, read as a page that holds the picture; made from
// a PNG file's picture.
DocumentBid geoPaintBid(const DocumentInput& input) {
    // A geoPaint picture has a single version, so the number is always 0 when there is a bid.
    return input.geos && geopaint::isPicture(*input.geos) ? DocumentBid{bidStrength::kNamed, 0}
                                                          : DocumentBid{};
}
Expected<DocumentReading, QString> readGeoPaint(const DocumentInput& input, GermanLetters) {
    // The letters are left unnamed above because a picture has no use for them; the parameter is
    // there to fit the table's read.
    return readGeosDocument(input, "geoPaint picture",
                            [](const GeosFile& file) { return geopaint::read(file); });
}
Expected<QByteArray, MakeRefusal> makeGeoPaintCvt(QByteArrayView png, const MakeOptions& options) {
    auto made = geopaint::makeFromPng(png, options.dither, {options.name, options.date});
    if (!made)
        return unexpected(MakeRefusal{0, 0, made.error()});
    // makeFromPng() fails with a plain message, so it is wrapped here to give both GEOS makers the
    // same error type.
    return cvt::build(*made);
}
// A listing shows the class "Paint Image V1.1" as "geoPaint document V1.1".
bool isGeoPaintEntry(const Container::Entry& entry) {
    // Relies on the wording of the listing, the space included: if geosClass() came to spell the
    // class differently, no picture would be recognised here.
    return entry.type == Container::Usr && (entry.flags & Container::Geos) &&
           entry.geosClass().startsWith(QLatin1String("geoPaint document "));
}

DocumentBid speedScriptBid(const DocumentInput& input) {
    // Bids with kText, as looksLike() judges the bytes themselves and no GEOS class names the
    // format.
    return speedscript::looksLike(input.bytes) ? DocumentBid{bidStrength::kText, 0} : DocumentBid{};
}
Expected<DocumentReading, QString> readSpeedScript(const DocumentInput& input, GermanLetters) {
    // known() leaves the assumption empty, so it is filled in afterwards for a file that is no
    // program; a failed read has none to fill.
    auto read = known(speedscript::read(input.bytes, input.isPrg));
    // SpeedScript saves a program; where the place says none, the first two bytes are text.
    if (read && !input.isPrg)
        read->assumption =
            QStringLiteral("read from its first byte, as the file is no program and has no load "
                           "address");
    return read;
}

DocumentBid wordWriterBid(const DocumentInput& input) {
    // No layout at all and the Plain layout both end without a bid, so plain text is not claimed
    // for Word Writer.
    const auto layout = wordwriter::layoutOf(input.bytes);
    if (!layout)
        return {};
    // The numbers are places in the Word Writer row's versions: Version4 gives 1, "Word Writer 4
    // or later". Version5 leaves the switch and gets 2 below.
    switch (*layout) {
    case wordwriter::Layout::Plain:
        return {};
    case wordwriter::Layout::Version3:
        return {bidStrength::kHeader, 0};
    case wordwriter::Layout::Version4:
        return {bidStrength::kHeader, 1};
    case wordwriter::Layout::Version5:
        break;
    }
    return {bidStrength::kHeader, 2};
}
Expected<DocumentReading, QString> readWordWriter(const DocumentInput& input, GermanLetters) {
    return known(wordwriter::read(input.bytes));
}

// Easy Script's layout is known only by its format lines, of screen codes or PETSCII.
DocumentBid easyScriptBid(const DocumentInput& input) {
    // The two calls try both ways of coding the format lines; either is enough.
    const bool lines =
        easyscript::looksLike(input.bytes, false) || easyscript::looksLike(input.bytes, true);
    // The generic reader has to manage the bytes as well. It runs only once format lines are
    // found, so most of the work is spared for other files.
    return lines && generic::read(input.bytes, true).ok() ? DocumentBid{bidStrength::kFormatLine, 0}
                                                          : DocumentBid{};
}
Expected<DocumentReading, QString> readEasyScript(const DocumentInput& input, GermanLetters) {
    return guessed(easyscript::read(input.bytes, input.isPrg));
}

Expected<DocumentReading, QString> readGeneric(const DocumentInput& input, GermanLetters) {
    return guessed(generic::read(input.bytes, input.isPrg));
}

// A layout known from one published source, which no real file has confirmed: where the bytes
// fit it, its reading, which says so; elsewhere the generic reading, named as the import names
// a document of unknown layout, after the chooser's option.
Expected<DocumentReading, QString> publishedOrGeneric(std::optional<generic::Read> published,
                                                      const DocumentInput& input,
                                                      QStringView optionName) {
    // The published reading is tried first and is empty when the bytes do not fit its layout,
    // which is no error but the signal to read generically.
    if (published)
        return DocumentReading{std::move(published->document), std::move(published->assumption)};
    auto read = generic::read(input.bytes, input.isPrg);
    // Only a reading that succeeded gets the name: "PaperClip III" makes the kind "PaperClip III
    // document". A failure goes through guessed() with its own reason.
    if (read)
        read->document.kind = optionName.toString() + QStringLiteral(" document");
    return guessed(std::move(read));
}

// Shared by the fallback's document kind and the row's importName, so that the two cannot drift
// apart.
constexpr QStringView kPaperClipOption = u"PaperClip III";
DocumentBid paperClipBid(const DocumentInput& input) {
    // 0 is a valid start of the text, so only a negative result means that the layout does not
    // fit.
    return paperclip::textStart(input.bytes, input.isPrg) >= 0
               ? DocumentBid{bidStrength::kHeader, 0}
               : DocumentBid{};
}
Expected<DocumentReading, QString> readPaperClip(const DocumentInput& input, GermanLetters) {
    return publishedOrGeneric(paperclip::read(input.bytes, input.isPrg), input, kPaperClipOption);
}

// Shared with the Bank Street Writer row in the same way.
constexpr QStringView kBankStreetOption = u"Bank Street Writer";
DocumentBid bankStreetBid(const DocumentInput& input) {
    // The test does not ask whether the file is a program; where it is none, the reader says so in
    // its assumption.
    return bankstreet::fits(input.bytes) ? DocumentBid{bidStrength::kHeader, 0} : DocumentBid{};
}
Expected<DocumentReading, QString> readBankStreet(const DocumentInput& input, GermanLetters) {
    return publishedOrGeneric(bankstreet::read(input.bytes, input.isPrg), input, kBankStreetOption);
}

// A word processor whose layout is not known: only the chooser's option tells it.
DocumentFormat unknownLayout(const char16_t* name, ChooserOption option) {
    // Sets no bid, read or as, so such a format is neither recognised nor offered by asNames(),
    // and is reached through all(), chooserOptions() and ofOption().
    return {.name = QString::fromUtf16(name),
            .versions = {QString::fromUtf16(name)},
            .storedAs = isSeqOrPrg,
            .option = std::move(option)};
}

// Made on first use, so that other tables built at start-up (the command line's option words)
// may ask for it.
const QList<DocumentFormat>& formatRows() {
    // The order of the rows is the order in which the functions below list them. The list is const
    // and lives as long as the program, which is what keeps pointers to its rows valid. A row sets
    // only the fields that apply to it: geoPaint, for one, has makeOfBytes in place of make, since
    // it is made from a PNG's bytes and not from text.
    static const QList<DocumentFormat> rows = {
        {.name = QStringLiteral("geoWrite"),
         .as = QStringLiteral("geowrite"),
         .versions = {QStringLiteral("geoWrite V1.x"), QStringLiteral("geoWrite V2.0"),
                      QStringLiteral("geoWrite V2.1")},
         .assumedVersion = 2,
         .geosFiles = true,
         .bid = geoWriteBid,
         .read = readGeoWrite,
         .make = makeGeoWriteCvt,
         .storedAs = isGeoWriteEntry,
         .germanLetters = true,
         .option = ChooserOption{.name = QStringLiteral("Option6"),
                                 .caption = QStringLiteral("GeoWrite"),
                                 .left = 2160,
                                 .top = 6960,
                                 .width = 1215,
                                 .listIndex = 6,
                                 .suffixes = {QStringLiteral("GEO"), QStringLiteral("CVT")},
                                 .importName = QStringLiteral("GeoWrite")}},
        {.name = QStringLiteral("SpeedScript"),
         .as = QStringLiteral("speedscript"),
         .versions = {QStringLiteral("SpeedScript")},
         .bid = speedScriptBid,
         .read = readSpeedScript,
         .make = [](const QString& text,
                    const MakeOptions& options) { return makeSpeedScript(text, options); },
         .storedAs = isPrg},
        {.name = QStringLiteral("Word Writer"),
         .as = QStringLiteral("wordwriter"),
         .versions = {QStringLiteral("Word Writer 3"), QStringLiteral("Word Writer 4 or later"),
                      QStringLiteral("Word Writer 5")},
         .assumedVersion = 1,
         .bid = wordWriterBid,
         .read = readWordWriter,
         .storedAs = isSeq,
         .option = ChooserOption{.name = QStringLiteral("Option1"),
                                 .caption = QStringLiteral("Word Writer 5"),
                                 .left = 480,
                                 .top = 6000,
                                 .width = 1455,
                                 .listIndex = 1,
                                 .suffixes = {QStringLiteral("WW5")},
                                 .importName = QStringLiteral("Word Writer 5"),
                                 .byteRule = true}},
        {.name = QStringLiteral("Easy Script"),
         .as = QStringLiteral("easyscript"),
         .versions = {QStringLiteral("Easy Script")},
         .article = "an",
         .bid = easyScriptBid,
         .read = readEasyScript,
         .storedAs = isSeqOrPrg},
        unknownLayout(u"Fleet System 2", {.name = QStringLiteral("Option2"),
                                          .caption = QStringLiteral("Fleet Systems 2"),
                                          .left = 480,
                                          .top = 6480,
                                          .width = 1215,
                                          .listIndex = 7,
                                          .suffixes = {QStringLiteral("FS2")},
                                          .importName = QStringLiteral("Fleet System 2")}),
        unknownLayout(u"Pocket Writer", {.name = QStringLiteral("Option3"),
                                         .caption = QStringLiteral("Pocket Writer"),
                                         .left = 480,
                                         .top = 6960,
                                         .width = 1215,
                                         .listIndex = 4,
                                         .suffixes = {QStringLiteral("PWR")},
                                         .importName = QStringLiteral("Pocket Writer")}),
        {.name = QStringLiteral("PaperClip"),
         .as = QStringLiteral("paperclip"),
         .versions = {QStringLiteral("PaperClip")},
         .bid = paperClipBid,
         .read = readPaperClip,
         .storedAs = isSeqOrPrg,
         .option = ChooserOption{.name = QStringLiteral("Option4"),
                                 .caption = QStringLiteral("PaperClip III"),
                                 .left = 2160,
                                 .top = 6000,
                                 .width = 1215,
                                 .listIndex = 5,
                                 .suffixes = {QStringLiteral("PC3")},
                                 .importName = kPaperClipOption.toString()}},
        {.name = QStringLiteral("Bank Street Writer"),
         .as = QStringLiteral("bankstreet"),
         .versions = {QStringLiteral("Bank Street Writer")},
         .bid = bankStreetBid,
         .read = readBankStreet,
         .storedAs = isSeqOrPrg,
         .option = ChooserOption{.name = QStringLiteral("Option5"),
                                 .caption = QStringLiteral("Bank Street Writer"),
                                 .left = 2160,
                                 .top = 6480,
                                 .width = 1215,
                                 .listIndex = 8,
                                 .suffixes = {QStringLiteral("BSW")},
                                 .importName = kBankStreetOption.toString()}},
        {.name = QStringLiteral("geoPaint"),
         .as = QStringLiteral("geopaint"),
         .versions = {QStringLiteral("geoPaint")},
         .noun = "picture",
         .geosFiles = true,
         .bid = geoPaintBid,
         .read = readGeoPaint,
         .makeOfBytes = makeGeoPaintCvt,
         .storedAs = isGeoPaintEntry,
         .noText = QStringLiteral("This file is a geoPaint picture of 640 × 720 pixels, which "
                                  "holds no text for the pane.")},
        {.name = QStringLiteral("generic"), .as = QStringLiteral("generic"), .read = readGeneric},
    };
    return rows;
}

} // namespace

namespace documentFormats {

const QList<DocumentFormat>& all() {
    return formatRows();
}

const DocumentFormat* named(QStringView as) {
    // Rows of unknown layout have an empty as, so without this test an empty name would find the
    // first of them, Fleet System 2.
    if (as.isEmpty())
        return nullptr;
    // Matches the whole word with its case: "geowrite" is found, "GeoWrite" is not.
    const auto found = std::find_if(formatRows().begin(), formatRows().end(),
                                    [&](const DocumentFormat& format) { return format.as == as; });
    return found == formatRows().end() ? nullptr : &*found;
}

const DocumentFormat& generic() {
    // Dereferenced untested, so the table has to keep a row whose as is "generic". It is looked up
    // once, at the first call.
    static const DocumentFormat& reader = *named(u"generic");
    return reader;
}

QList<const DocumentFormat*> chooserOptions() {
    // In the table's order, which follows neither the option names nor listIndex: geoWrite's
    // Option6 comes first, then Option1 to Option5.
    QList<const DocumentFormat*> options;
    for (const DocumentFormat& format : formatRows())
        if (format.option)
            options.append(&format);
    return options;
}

const DocumentFormat* ofOption(QStringView optionName) {
    // Compares the option's name, such as "Option4" for PaperClip, not its caption or importName.
    for (const DocumentFormat& format : formatRows())
        if (format.option && format.option->name == optionName)
            return &format;
    return nullptr;
}

QStringList asNames() {
    QStringList names;
    for (const DocumentFormat& format : formatRows())
        if (!format.as.isEmpty() && format.read)
            names << format.as;
    // "auto" is no row's word: named() gives null for it, so a caller has to handle it before
    // looking up a format.
    return names << QStringLiteral("auto");
}

QStringList makeNames() {
    QStringList names;
    // Gives geowrite, speedscript and geopaint. The as is not tested for being empty here, so a
    // row that gets a maker needs one too.
    for (const DocumentFormat& format : formatRows())
        if (format.make || format.makeOfBytes)
            names << format.as;
    return names;
}

} // namespace documentFormats
