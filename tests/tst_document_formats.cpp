// The table of document formats row by row: each format's sample told by its bid, read, asked
// for by name, written and read back, refused and listed inside a disk image as its row says,
// on the command line too; where the place says a file is a program; made documents read back
// byte for byte; and a place's document read once.
#include "BlankD64.h"
#include "ByteLists.h"
#include "CommodoreText.h"
#include "CountingFileLayer.h"
#include "GeosFixtures.h"
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "disk/ContainerFormats.h"
#include "disk/CvtFile.h"
#include "disk/Pc64File.h"
#include "document/DocumentFormats.h"
#include "document/DocumentKind.h"
#include "document/DocumentOutput.h"
#include "document/DocumentReading.h"
#include "document/GeoPaint.h"
#include "io/DocumentFiles.h"
#include "io/DocumentImport.h"
#include "io/FileLayer.h"

#include <QProcess>
#include <QSet>
#include <QTest>

namespace {

// A geoWrite V2.0 document of one page, its last paragraph ended by the end of the text.
GeosFile geoWriteLetter() {
    GeosFile file = emptyGeoWrite("Letter", "Write Image V2.0");
    QByteArray ruler = bytes({0x11, 0, 0, 0xDF, 1});
    for (int tab = 0; tab < 8; ++tab)
        ruler += bytes({0xDF, 1});
    ruler += bytes({0, 0, 0, 0, 0, 0});
    file.records[0] = {GeosFile::Record::State::Data,
                       ruler + bytes({0x17, 9, 0, 0}) + "Dear reader,\rthe end." + '\0'};
    return file;
}

// A geoPaint picture of one card in its corner, yellow dots on blue, the rest white.
GeosFile geoPaintCorner() {
    Picture card{.width = 8,
                 .height = 8,
                 .bitmap = QByteArray("\x81\x42\x24\x18\x18\x24\x42\x81"),
                 .colors = QByteArray(1, '\x76')};
    return *geopaint::make(card, {.name = "Corner", .date = {}});
}

// A PNG file of one white pixel.
QByteArray whiteDotPng() {
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010800000000"
                               "3a7e9b55000000017352474200aece1ce90000000a4944415408d763f8"
                               "0f00010101001bb6ee560000000049454e44ae426082");
}

// A format's sample file, and what its row says of it.
struct Sample {
    QString format; // the row's name
    QString file;   // its name in a folder, which says whether it is a program
    QByteArray bytes;
    QString kind; // what its bytes are told as; empty when no bid takes them
    QByteArray text;
    QString assumption; // what reading it as its format assumed
    // How its format's reader refuses bytes that are no text; empty when it reads them.
    QString junkRefusal;
    // Of the test image's entries "letter.seq", "letter.prg", "letter.usr" and the GEOS files
    // "Note.usr" and "Picture.usr", those the format stores its documents as.
    QStringList storedAs;
    // What --document warns of besides what was assumed: a picture it does not show.
    QByteArray warning{};
    // For a writer of a file's bytes: the file its document is made from, in place of the text.
    QByteArray madeFrom{};
};

const QString kNoText = QStringLiteral("This file is text neither in screen codes nor in PETSCII");

QList<Sample> samples() {
    const QStringList seqAndPrg{"letter.seq", "letter.prg"};
    return {
        {"geoWrite",
         "letter.cvt",
         cvt::build(geoWriteLetter()),
         "a geoWrite V2.0 document",
         "Dear reader,\nthe end.",
         "",
         "This geoWrite document cannot be read without its GEOS "
         "file",
         {"Note.usr"}},
        {"geoPaint",
         "picture.cvt",
         cvt::build(geoPaintCorner()),
         "a geoPaint picture",
         "\n",
         "",
         "This geoPaint picture cannot be read without its GEOS file",
         {"Picture.usr"},
         "warning: not shown: 1 picture",
         whiteDotPng()},
        {"SpeedScript",
         "letter.prg",
         bytes({0x01, 0x08}) + screenCodesOf("Hello there") + '\x1f' + screenCodesOf("Bye") +
             '\x1f',
         "a SpeedScript document",
         "Hello there\nBye\n",
         "",
         "",
         {"letter.prg"}},
        {"Word Writer",
         "letter.ww5",
         QByteArray("\xfe\xff\xff"
                    "040401\0",
                    10) +
             screenCodesOf("Hi") + '\xff' + screenCodesOf("there") + '\xff',
         "a Word Writer 5 document",
         "Hi\nthere\n",
         "",
         "This is no Word Writer document",
         {"letter.seq"}},
        {"Easy Script", "letter.prg",
         bytes({0x01, 0x10, 0xAA, 0x0C, 0x0D, 0x31, 0x30, 0xA0}) + screenCodesOf("Dear Sir,") +
             '\xa0',
         "an Easy Script document", "*lm10\nDear Sir,\n",
         "read as screen-code text after a program's load address; its paragraphs end at byte "
         "$a0; lines that start with a reverse * are its format lines",
         kNoText, seqAndPrg},
        {"Fleet System 2", "letter.fs2",
         screenCodesOf("Dear Sir,") + '\xff' + screenCodesOf("thank you.") + '\xff', "",
         "Dear Sir,\nthank you.\n", "read as screen-code text; its paragraphs end at byte $ff",
         kNoText, seqAndPrg},
        {"Pocket Writer", "note.pwr", petsciiOf("Hello World\rsecond line\r"), "",
         "Hello World\nsecond line\n", "read as PETSCII text; its paragraphs end at CR", kNoText,
         seqAndPrg},
        {"PaperClip", "essay.pc3", QByteArray(16, '\0') + screenCodesOf("An essay") + '\x1f',
         "a PaperClip document", "An essay\n",
         "read by the published PaperClip layout, not yet confirmed on a real file", kNoText,
         seqAndPrg},
        {"Bank Street Writer", "story.prg",
         bytes({0x00, 0x80}) + petsciiOf("Once upon a time\r") + bytes({0x00, 0x00}),
         "a Bank Street Writer document", "Once upon a time\n",
         "read by the published Bank Street Writer layout, not yet confirmed on a real file; its "
         "paragraphs end at CR, which the layout does not give",
         kNoText, seqAndPrg},
        {"generic",
         "hello.seq",
         petsciiOf("HELLO\rWORLD"),
         "",
         "HELLO\nWORLD",
         "read as PETSCII text; its paragraphs end at CR",
         kNoText,
         {}},
    };
}

// Bytes no format takes and no reader reads as text.
QByteArray junk() {
    QByteArray noise;
    for (int i = 0; i < 64; ++i)
        noise += char(0x80 + (i * 37) % 0x80);
    return noise;
}

QString textOf(const Expected<DocumentReading, QString>& reading) {
    return reading ? QString::fromUtf8(plainTextOf(reading->document).bytes)
                   : QStringLiteral("refused: ") + reading.error();
}

const DocumentFormat* formatNamed(const QString& name) {
    for (const DocumentFormat& format : documentFormats::all())
        if (format.name == name)
            return &format;
    return nullptr;
}

// The test image: the real GEOS disk, and an entry of each kind a document is stored as.
QByteArray imageOfEveryEntry() {
    auto image = containerFormats::open("geos.d64", readFile(QFINDTESTDATA("data/geos-disk.d64")));
    if (!image)
        return {};
    for (const char* name : {"letter.seq", "letter.prg", "letter.usr"})
        if (!(*image)->writeNamed(name, "x"))
            return {};
    if (!(*image)->writeGeosNamed("Note", geoWriteLetter()) ||
        !(*image)->writeGeosNamed("Picture", geoPaintCorner()))
        return {};
    return (*image)->bytes();
}

} // namespace

class DocumentFormatsTest : public QObject, private TreeFixture {
    Q_OBJECT

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // Every row has a sample, and each sample is told, read, refused, written and stored as its
    // row says, through the table alone.
    void everyFormatAsItsRowSays() {
        const QList<Sample> all = samples();
        QSet<QString> sampled;
        for (const Sample& sample : all)
            sampled.insert(sample.format);
        for (const DocumentFormat& format : documentFormats::all())
            QVERIFY2(sampled.contains(format.name), qPrintable("no sample of " + format.name));
        QCOMPARE(sampled.size(), documentFormats::all().size());

        // The test image holds each sample stored as one of the kinds of entry there are.
        const auto image = containerFormats::open("geos.d64", imageOfEveryEntry());
        QVERIFY(image.ok());
        const QStringList entries{"letter.seq", "letter.prg", "letter.usr", "Note.usr",
                                  "Picture.usr"};

        for (const Sample& sample : all) {
            const QString what = sample.format;
            const DocumentFormat* format = formatNamed(sample.format);
            const DocumentInput input{.bytes = sample.bytes, .isPrg = sample.file.endsWith(".prg")};
            // Told by its bid, and by no other format's.
            const DocumentKind kind = documentKindOf(input);
            QCOMPARE(documentKindName(kind), sample.kind);
            QCOMPARE(!kind.isNone(), format->bid != nullptr);
            QVERIFY2(!format->bid || format->geosFiles ||
                         format->bid(DocumentInput{.bytes = junk()}).strength == 0,
                     qPrintable(what));
            // Read as its format, or, asked for by name, as the version the bytes are.
            const DocumentKind asked = format->as.isEmpty() ? DocumentKind{format, 0}
                                                            : documentKindAsked(format->as, kind);
            QCOMPARE(asked.format, format);
            const auto reading = readDocumentAs(asked, input);
            QCOMPARE(textOf(reading), QString::fromUtf8(sample.text));
            QCOMPARE(reading->assumption, sample.assumption);
            // Bytes that are no text: refused with the reason, or read.
            const auto fromJunk = readDocumentAs(asked, DocumentInput{.bytes = junk()});
            QVERIFY2(fromJunk.ok() == sample.junkRefusal.isEmpty(), qPrintable(what));
            if (!fromJunk)
                QVERIFY2(fromJunk.error().startsWith(sample.junkRefusal),
                         qPrintable(fromJunk.error()));
            // Its writer makes a document of the format that reads back as the text; a writer of
            // a file's bytes, from the sample's file.
            QCOMPARE(documentFormats::makeNames().contains(format->as),
                     format->make != nullptr || format->makeOfBytes != nullptr);
            QVERIFY(!(format->make && format->makeOfBytes));
            QCOMPARE(format->makeOfBytes != nullptr, !sample.madeFrom.isEmpty());
            if (format->make || format->makeOfBytes) {
                const auto made = format->make ? format->make(QString::fromUtf8(sample.text), {})
                                               : format->makeOfBytes(sample.madeFrom, {});
                QVERIFY2(made.ok(), qPrintable(what));
                const DocumentInput back{.bytes = *made, .isPrg = input.isPrg};
                QCOMPARE(documentKindOf(back).format, format);
                QCOMPARE(textOf(readDocumentAs(documentKindOf(back), back)),
                         QString::fromUtf8(sample.text));
            }
            // Inside an image it lists the entries its documents are stored as.
            QStringList stored;
            for (const Container::Entry& entry : (*image)->entries())
                if (format->storedAs && entries.contains(entry.listedName) &&
                    format->storedAs(entry))
                    stored << entry.listedName;
            QCOMPARE(stored, sample.storedAs);
        }
    }

    // --as takes every row's name and auto; the chooser's options are apart in name, place and
    // extension entry.
    void namesAndOptionsAreOneEach() {
        QCOMPARE(documentFormats::asNames(),
                 QStringList({"geowrite", "speedscript", "wordwriter", "easyscript", "paperclip",
                              "bankstreet", "geopaint", "generic", "auto"}));
        QCOMPARE(documentFormats::makeNames(),
                 QStringList({"geowrite", "speedscript", "geopaint"}));
        QSet<QString> names;
        QSet<int> entries;
        QSet<std::pair<int, int>> places;
        for (const DocumentFormat* format : documentFormats::chooserOptions()) {
            const ChooserOption& option = *format->option;
            names.insert(option.name);
            entries.insert(option.listIndex);
            places.insert({option.left, option.top});
            QVERIFY(!option.suffixes.isEmpty() && !option.importName.isEmpty());
            QCOMPARE(documentFormats::ofOption(option.name), format);
        }
        QCOMPARE(names.size(), 6);
        QCOMPARE(entries.size(), 6);
        QCOMPARE(places.size(), 6);
    }

    // On the command line: each sample read by its row's name and automatically, and each
    // writer's document made from the sample's text read back as that text.
    void everyFormatOnTheCommandLine() {
        for (const Sample& sample : samples()) {
            const DocumentFormat* format = formatNamed(sample.format);
            QVERIFY(writeFile(at(sample.file), sample.bytes));
            const ProgramRun automatic = textconvert({"--document", at(sample.file)});
            QCOMPARE(automatic.status, 0);
            QCOMPARE(automatic.out, sample.text);
            // What was assumed is said as a warning, and what is not shown.
            QCOMPARE(automatic.err.isEmpty(),
                     sample.assumption.isEmpty() && sample.warning.isEmpty());
            QVERIFY2(automatic.err.contains(sample.assumption.toUtf8()), automatic.err.constData());
            QVERIFY2(automatic.err.contains(sample.warning), automatic.err.constData());
            if (format->as.isEmpty())
                continue;
            const ProgramRun asked =
                textconvert({"--document", "--as", format->as, at(sample.file)});
            QVERIFY2(asked.status == 0, asked.err.constData());
            QCOMPARE(asked.out, sample.text);
            if (!format->make)
                continue;
            const bool ofBytes = !sample.madeFrom.isEmpty();
            const QString source = at(ofBytes ? "source.png" : "text.txt");
            QVERIFY(writeFile(source, ofBytes ? sample.madeFrom : sample.text));
            const QString made = "made." + QFileInfo(sample.file).suffix();
            const ProgramRun make =
                textconvert({"--make-document", format->as, source, "-o", at(made)});
            QVERIFY2(make.status == 0, make.err.constData());
            const ProgramRun back = textconvert({"--document", at(made)});
            QCOMPARE(back.out, sample.text);
            QCOMPARE(back.err.isEmpty(), sample.warning.isEmpty());
            QVERIFY2(back.err.contains(sample.warning), back.err.constData());
        }
    }

    // The two bytes a program starts with are its load address only where the place says it is
    // a program: its entry's type, a PC64 file's letter, ".prg"; elsewhere every byte is text and
    // the warning says so.
    void onlyAProgramStartsWithItsLoadAddress_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("program");
        for (const auto& [place, program] :
             std::initializer_list<std::pair<const char*, bool>>{{"letter.seq", false},
                                                                 {"letter.bin", false},
                                                                 {"letter.prg", true},
                                                                 {"disk.d64/letter.seq", false},
                                                                 {"disk.d64/letter.prg", true},
                                                                 {"letter.s00", false},
                                                                 {"letter.p00", true},
                                                                 {"-", false}})
            QTest::newRow(place) << QString(place) << program;
    }
    void onlyAProgramStartsWithItsLoadAddress() {
        QFETCH(QString, place);
        QFETCH(bool, program);
        // Screen-code text with SpeedScript's return marks, and a load address where it is one.
        const QByteArray text =
            screenCodesOf("dear club,") + '\x1f' + screenCodesOf("see you") + '\x1f';
        const QByteArray address("\x00\x20", 2);
        auto image =
            containerFormats::open("geos.d64", readFile(QFINDTESTDATA("data/geos-disk.d64")));
        QVERIFY(image.ok());
        QVERIFY((*image)->writeNamed("letter.seq", text).ok());
        QVERIFY((*image)->writeNamed("letter.prg", address + text).ok());
        QVERIFY(writeFile(at("disk.d64"), (*image)->bytes()));
        for (const char* name : {"letter.seq", "letter.bin"})
            QVERIFY(writeFile(at(name), text));
        QVERIFY(writeFile(at("letter.prg"), address + text));
        QVERIFY(writeFile(at("letter.s00"), *Pc64File::build("LETTER", Container::Seq, text)));
        QVERIFY(writeFile(at("letter.p00"),
                          *Pc64File::build("LETTER", Container::Prg, address + text)));
        const QString path = place == "-" ? place : at(place);
        const ProgramRun read =
            textconvert({"--document", path}, place == "-" ? text : QByteArray());
        QCOMPARE(read.status, 0);
        QCOMPARE(read.out, QByteArray("dear club,\nsee you\n"));
        const QByteArray warning =
            "warning: read from its first byte, as the file is no program and has no load address";
        QCOMPARE(read.err.contains(warning), !program);
        if (program)
            QCOMPARE(read.err, QByteArray());
        // The window's import reads the place alike.
        if (place == "-")
            return;
        FileLayer files;
        const auto source = readDocumentSource(files, Location::ofPath(path, files));
        QVERIFY(source.ok());
        QCOMPARE(source->isPrg, program);
        QCOMPARE(documentKindName(source->detected), QString("a SpeedScript document"));
        const auto imported = importDocument(*source, *documentFormats::ofOption(u"Option2"), true);
        QVERIFY(imported.ok());
        QCOMPARE(imported->paneBytes, QByteArray("dear club,\r\nsee you\r\n"));
        QCOMPARE(imported->facts, program
                                      ? QString("SpeedScript document, 1 page")
                                      : "SpeedScript document, 1 page; " + QString(warning).mid(9));
    }

    // Text made a document and read back is the text, byte for byte, its page breaks included,
    // wherever the document holds its characters: in a file of its kind, or in an image under a
    // name that gives no type, as the GEOS file or the program the format saves.
    void madeDocumentsReadBackByteForByte_data() {
        QTest::addColumn<QString>("as");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("place");
        const QList<QByteArray> texts = {
            "Dear reader,\nthe letter.\n\fA second page, its first line after the break.\n",
            "Page one\n\f\nPage two, after the break's own line\n",
            "One\n\f\f\nThree, after an empty page\n",
            "\nA blank line first\n\n\nand two between\n",
            "No line end at the end",
        };
        for (const char* as : {"geowrite", "speedscript"}) {
            const QString file = as == QLatin1String("geowrite") ? "made.cvt" : "made.prg";
            for (qsizetype i = 0; i < texts.size(); ++i)
                QTest::addRow("%s %lld", as, qlonglong(i)) << QString(as) << texts[i] << file;
            QTest::addRow("%s in an image", as) << QString(as) << texts[0] << "disk.d64/Made";
        }
        QTest::addRow("geowrite tabs")
            << QString("geowrite") << QByteArray("A\tB\n\tindented\n") << "made.cvt";
    }
    void madeDocumentsReadBackByteForByte() {
        QFETCH(QString, as);
        QFETCH(QByteArray, text);
        QFETCH(QString, place);
        QVERIFY(writeFile(at("text.txt"), text));
        QVERIFY(writeFile(at("disk.d64"), blankD64()));
        const QString made = at(place);
        const ProgramRun make = textconvert({"--make-document", as, at("text.txt"), "-o", made});
        QVERIFY2(make.status == 0, make.err.constData());
        const ProgramRun back = textconvert({"--document", made});
        QCOMPARE(back.status, 0);
        QCOMPARE(back.out, text);
    }

    // A GEOS place's document and its GEOS file come from one read: an image read once, or not
    // at all when the place carries its listing; a CVT file read once.
    void aPlaceIsReadOnce() {
        QVERIFY(writeFile(at("geos.d64"), imageOfEveryEntry()));
        QVERIFY(writeFile(at("letter.cvt"), cvt::build(geoWriteLetter())));
        CountingFileLayer files;
        const auto opens = [&](const QString& name) {
            return files.opened.value(QFileInfo(at(name)).absoluteFilePath());
        };
        for (const QString& name : {QString("geos.d64/Note.usr"), QString("letter.cvt")}) {
            const auto source = readDocumentSource(files, Location::ofPath(at(name), files));
            QVERIFY(source.ok());
            QVERIFY2(source->geos.has_value(), qPrintable(name));
            QCOMPARE(source->geos->records[0], geoWriteLetter().records[0]);
            QCOMPARE(documentKindName(source->detected), QString("a geoWrite V2.0 document"));
        }
        QCOMPARE(opens("geos.d64"), 1);
        QCOMPARE(opens("letter.cvt"), 1);
        // A place from a listing reads nothing of the image again, by either entry point.
        const auto listing = listImage(files, at("geos.d64"));
        QVERIFY(listing.ok());
        files.opened.clear();
        const Location listed = Location::inListing(*listing, "Note.usr");
        const auto source = readDocumentSource(files, listed);
        QVERIFY(source.ok() && source->geos.has_value());
        QVERIFY(readDocumentStart(files, listed).ok());
        QCOMPARE(opens("geos.d64"), 0);
    }
};

QTEST_GUILESS_MAIN(DocumentFormatsTest)
#include "tst_document_formats.moc"
