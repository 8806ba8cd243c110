#include "Cbmconvert.h"
#include "GeosFixtures.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "disk/CvtFile.h"
#include "disk/DiskImage.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/GeosPlaces.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// The real GEOS disk: a GEOS application, its sources and documents, all GEOS files.
QString realDisk() {
    return QFINDTESTDATA("data/geos-disk.d64");
}

// The CVT files cbmconvert extracts from an image, by the GEOS name each holds; none when it
// fails, which is logged with what it said (the caller's check of the files then fails).
std::map<QByteArray, QByteArray> cbmconvertExtracts(const QString& folder, const QString& image) {
    std::map<QByteArray, QByteArray> byName;
    if (const QString failure = cbmconvertFails(folder, {"-N", "-d", image}); !failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return byName;
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const QByteArray bytes = readFile(QDir(folder).filePath(name));
        if (const auto read = cvt::read(bytes))
            byName[read->file.name()] = bytes;
    }
    return byName;
}

// The listing's lines past the free count's: "BLOCKS NAME", a GEOS file's class after a TAB.
QStringList filesListed(const QString& image) {
    const Run run = textconvert({"--list", "--bare", image});
    QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.last().endsWith("blocks free."))
        lines.removeLast();
    return lines;
}

// Whether the image lists a file of that listed name and class.
bool listsAs(const QString& image, const QString& name, const QString& geosClass) {
    const QStringList lines = filesListed(image);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.endsWith(' ' + name + '\t' + geosClass);
    });
}

QString listedName(const QByteArray& cvtBytes) {
    const GeosFile file = cvt::read(cvtBytes)->file;
    const char* suffix = (file.cbmType() & 7) == 2   ? ".prg"
                         : (file.cbmType() & 7) == 1 ? ".seq"
                                                     : ".usr";
    return QString::fromLatin1(file.name()) + suffix;
}

} // namespace

class GeosDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (QStandardPaths::findExecutable("cbmconvert").isEmpty())
            QSKIP("cbmconvert is not installed");
        tree.renew();
        QVERIFY(QFile::copy(realDisk(), tree.at("geos.d64")));
        QDir(tree.path()).mkdir("original");
        original = cbmconvertExtracts(tree.at("original"), realDisk());
        QCOMPARE(original.size(), std::size_t(11));
    }

    // Every file listed by its GEOS name with its class, read through --copy as the very CVT
    // cbmconvert extracts, and each geoWrite document read through --document.
    void realDiskListsAndReadsEveryGeosFile() {
        const QStringList lines = filesListed(tree.at("geos.d64"));
        QCOMPARE(lines.size(), qsizetype(original.size()));
        QVERIFY2(lines.contains("14 README.TXT.usr\tgeoWrite document V2.0"),
                 qPrintable(lines.join('|')));
        QVERIFY(lines.contains("2 ass.SD2RTC.prg\tass.SysFile V1.0"));
        int documents = 0;
        for (const auto& [name, bytes] : original) {
            const QString listed = listedName(bytes);
            const QString path = tree.at("geos.d64") + '/' + listed;
            const Run copied = textconvert({"--copy", path, "-o", tree.at("out.cvt")});
            QVERIFY2(copied.status == 0, copied.err.constData());
            QVERIFY2(readFile(tree.at("out.cvt")) == bytes, qPrintable(listed));
            if (!cvt::read(bytes)->file.className().startsWith("Write Image"))
                continue;
            ++documents;
            const Run document = textconvert({"--document", path});
            QVERIFY2(document.status == 0 && !document.out.isEmpty(), document.err.constData());
        }
        QCOMPARE(documents, 10);
        const Run readme = textconvert({"--document", tree.at("geos.d64") + "/readme.txt.usr"});
        QVERIFY(readme.out.contains("Read RTC from SD2IEC and update GEOS date/time."));
    }

    // Writes into the image, a plain file and a GEOS file from a CVT, leave every GEOS file as
    // cbmconvert extracts it and the disk's GEOS signature; the CVT written in is extracted as
    // it went in, its new name aside, and replacing it by name keeps one entry.
    void writesKeepEveryGeosFile() {
        QByteArray disk = readFile(tree.at("geos.d64"));
        const qsizetype bam = 0x16500; // track 18, sector 0
        const QByteArray signature = "GEOS format V1.0";
        disk.replace(bam + 0xAD, signature.size(), signature);
        QVERIFY(writeFile(tree.at("geos.d64"), disk));
        const QByteArray topSym = original.at("TopSym");
        QVERIFY(writeFile(tree.at("top.cvt"), topSym));
        QVERIFY(writeFile(tree.at("plain.txt"), QByteArray(3000, 'x')));
        for (const QStringList& write :
             {QStringList{"--copy", tree.at("plain.txt"), "-o", tree.at("geos.d64/plain.seq")},
              {"--copy", tree.at("top.cvt"), "-o", tree.at("geos.d64/TopCopy")},
              {"--copy", tree.at("top.cvt"), "-o", tree.at("geos.d64/topcopy.usr")}}) {
            const Run run = textconvert(write);
            QVERIFY2(run.status == 0, run.err.constData());
        }
        // A pane holding the CVT, saved into the image as the chooser saves, is the GEOS file too.
        QVERIFY(writeDocument(FileLayer::system(),
                              Location::inImage(tree.at("geos.d64"), "PaneCopy"), topSym));
        QCOMPARE(readFile(tree.at("geos.d64")).mid(bam + 0xAD, signature.size()), signature);
        QDir(tree.path()).mkdir("after");
        const auto after = cbmconvertExtracts(tree.at("after"), tree.at("geos.d64"));
        QCOMPARE(after.size(), original.size() + 2);
        for (const auto& [name, bytes] : original)
            QVERIFY2(after.count(name) && after.at(name) == bytes, name.constData());
        GeosFile copy = cvt::read(topSym)->file;
        copy.setName("TopCopy");
        QVERIFY(after.count("TopCopy"));
        QCOMPARE(after.at("TopCopy"), cvt::build(copy));
        copy.setName("PaneCopy");
        QVERIFY(after.count("PaneCopy"));
        QCOMPARE(after.at("PaneCopy"), cvt::build(copy));
        QVERIFY(
            filesListed(tree.at("geos.d64")).contains("47 TopCopy.usr\tgeoWrite document V1.1"));
    }

    // On each kind of disk that holds GEOS files: a CVT cbmconvert writes into an image is read
    // by the program as that very CVT, and one the program writes beside it is extracted by
    // cbmconvert as it went in, its new name aside.
    void cvtBothWaysWithCbmconvert_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("option");
        QTest::newRow("D64") << "fresh.d64"
                             << "-D4";
        QTest::newRow("D71") << "fresh.d71"
                             << "-D7";
        QTest::newRow("D81") << "fresh.d81"
                             << "-D8";
    }
    void cvtBothWaysWithCbmconvert() {
        QFETCH(QString, image);
        QFETCH(QString, option);
        const QByteArray readme = original.at("README.TXT");
        QVERIFY(writeFile(tree.at("readme.cvt"), readme));
        CBMCONVERT(tree.path(), option, image, "-n", "readme.cvt");
        const Run run = textconvert({"--copy", tree.at(image + "/README.TXT.usr")});
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(run.out, readme);

        const Run written =
            textconvert({"--copy", tree.at("readme.cvt"), "-o", tree.at(image + "/Second")});
        QVERIFY2(written.status == 0, written.err.constData());
        QDir(tree.path()).mkdir("out");
        const auto extracted = cbmconvertExtracts(tree.at("out"), tree.at(image));
        QCOMPARE(extracted.size(), std::size_t(2));
        GeosFile renamed = cvt::read(readme)->file;
        renamed.setName("Second");
        QVERIFY(extracted.count("Second"));
        QCOMPARE(extracted.at("Second"), cvt::build(renamed));
        QCOMPARE(extracted.at("README.TXT"), readme);
    }

    // A GEOS font lists with its id and the point sizes its info block names, in place of the
    // font editor's class; the other files list as they did.
    void fontsListedByIdAndSizes() {
        for (const char* font : {"SHILLING.cvt", "81_Assembler.cvt", "fnt.GEOS_64.de.cvt"})
            QVERIFY(
                QFile::copy(QFINDTESTDATA(QStringLiteral("data/fonts/") + font), tree.at(font)));
        QVERIFY(writeFile(tree.at("readme.cvt"), original.at("README.TXT")));
        CBMCONVERT(tree.path(), "-D4", "fonts.d64", "-n", "SHILLING.cvt", "81_Assembler.cvt",
                   "fnt.GEOS_64.de.cvt", "readme.cvt");
        QCOMPARE(filesListed(tree.at("fonts.d64")),
                 (QStringList{"28 SHILLING.usr\tGEOS font, id 173: 10, 12 and 24 pt",
                              "6 81'Assembler.usr\tGEOS font, id 129: 8 pt",
                              "5 fnt.GEOS 64.de.usr\tGEOS font, id 173: 9 pt",
                              "14 README.TXT.usr\tgeoWrite document V2.0"}));
    }

    // Text made a geoWrite document (a CVT, or into an image) or a SpeedScript PRG reads back
    // through --document as the same text; cbmconvert takes the CVT into an image and extracts
    // the one made in an image; a character the document cannot hold is refused with its place
    // unless --replace is given.
    void madeDocumentsReadBack() {
        const QByteArray text = "Dear reader,\nthis is *the* letter.\n\fA second page.\n";
        QVERIFY(writeFile(tree.at("letter.txt"), text));
        const Run made = textconvert(
            {"--make-document", "geowrite", tree.at("letter.txt"), "-o", tree.at("Letter.cvt")});
        QVERIFY2(made.status == 0, made.err.constData());
        const Run read = textconvert({"--document", tree.at("Letter.cvt")});
        QCOMPARE(read.out, text);

        CBMCONVERT(tree.path(), "-D4", "taken.d64", "-n", "Letter.cvt");
        QVERIFY(listsAs(tree.at("taken.d64"), "Letter.usr", "geoWrite document V2.1"));
        QCOMPARE(textconvert({"--document", tree.at("taken.d64/Letter.usr")}).out, read.out);

        const Run inImage = textconvert({"--make-document", "geowrite", tree.at("letter.txt"), "-o",
                                         tree.at("geos.d64/Letter")});
        QVERIFY2(inImage.status == 0, inImage.err.constData());
        QVERIFY(listsAs(tree.at("geos.d64"), "Letter.usr", "geoWrite document V2.1"));
        QDir(tree.path()).mkdir("made");
        const auto extracted = cbmconvertExtracts(tree.at("made"), tree.at("geos.d64"));
        QVERIFY(extracted.count("Letter"));
        QVERIFY(writeFile(tree.at("extracted.cvt"), extracted.at("Letter")));
        QCOMPARE(textconvert({"--document", tree.at("extracted.cvt")}).out, read.out);

        const Run speed = textconvert(
            {"--make-document", "speedscript", tree.at("letter.txt"), "-o", tree.at("letter.prg")});
        QVERIFY2(speed.status == 0, speed.err.constData());
        QVERIFY(
            textconvert({"--document", tree.at("letter.prg")}).out.startsWith("Dear reader,\n"));
        // A program is one by its PC64 letter too, and its load address is no text.
        QVERIFY(writeFile(tree.at("story.p00"), QByteArray("C64File\0STORY", 13) +
                                                    QByteArray(13, '\0') + "\x01\x08HELLO\r"));
        QCOMPARE(textconvert({"--document", "--as", "generic", tree.at("story.p00")}).out,
                 QByteArray("hello\n"));

        QVERIFY(writeFile(tree.at("euro.txt"), "ok\nten \xe2\x82\xac\n"));
        const Run refused = textconvert(
            {"--make-document", "geowrite", tree.at("euro.txt"), "-o", tree.at("euro.cvt")});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("Line 2, column 5"), refused.err.constData());
        QVERIFY(!QFile::exists(tree.at("euro.cvt")));
        // Of text joined from several files, the failure names them.
        const Run joined = textconvert({"--make-document", "geowrite", tree.at("letter.txt"),
                                        tree.at("euro.txt"), "-o", tree.at("euro.cvt")});
        QCOMPARE(joined.status, 1);
        QVERIFY2(joined.err.contains((tree.at("letter.txt") + ", " + tree.at("euro.txt")).toUtf8()),
                 joined.err.constData());
        QVERIFY(!QFile::exists(tree.at("euro.cvt")));
        const Run replaced = textconvert({"--make-document", "geowrite", "--replace", "?",
                                          tree.at("euro.txt"), "-o", tree.at("euro.cvt")});
        QVERIFY2(replaced.status == 0, replaced.err.constData());
        QCOMPARE(textconvert({"--document", tree.at("euro.cvt")}).out, QByteArray("ok\nten ?\n"));
    }

    // The output forms: Markdown keeps the styles and a page break as a rule, HTML is one page;
    // a file that is no document fails with the reason and writes nothing, an output that is
    // the input is refused, and so is a damaged CVT written into an image.
    void outputFormsAndRefusals() {
        QVERIFY(writeFile(tree.at("styled.md"), "Plain **bold** and <u>under</u>.\n\fNext.\n"));
        QCOMPARE(textconvert({"--make-document", "geowrite", tree.at("styled.md"), "-o",
                              tree.at("styled.cvt")})
                     .status,
                 0);
        const Run markdown =
            textconvert({"--document", "--format", "markdown", tree.at("styled.cvt")});
        QVERIFY2(markdown.out.contains("**bold**") && markdown.out.contains("<u>under</u>") &&
                     markdown.out.contains("---"),
                 markdown.out.constData());
        const Run html = textconvert({"--document", "--format", "html", tree.at("styled.cvt")});
        QVERIFY(html.out.startsWith("<!DOCTYPE html>") && html.out.contains("bold"));
        QVERIFY(writeFile(tree.at("garbage.cvt"), QByteArray(40, '\x01')));
        const Run refused = textconvert({"--document", "--as", "geowrite", tree.at("garbage.cvt"),
                                         "-o", tree.at("garbage.txt")});
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains("garbage.cvt"));
        QVERIFY(!QFile::exists(tree.at("garbage.txt")));
        QCOMPARE(textconvert({"--make-document", "wordstar"}).status, 2);
        // An output that is an input is refused, and leaves it.
        const QByteArray styled = readFile(tree.at("styled.cvt"));
        const Run onItself =
            textconvert({"--document", tree.at("styled.cvt"), "-o", tree.at("styled.cvt")});
        QCOMPARE(onItself.status, 1);
        QVERIFY(onItself.err.contains("It is one of the input files"));
        QCOMPARE(readFile(tree.at("styled.cvt")), styled);

        // A cut-short CVT is no GEOS file to write: the image stays as it was.
        QVERIFY(writeFile(tree.at("cut.cvt"), original.at("TopSym").left(3000)));
        const QByteArray before = readFile(tree.at("geos.d64"));
        const Run cut = textconvert({"--copy", tree.at("cut.cvt"), "-o", tree.at("geos.d64/Cut")});
        QCOMPARE(cut.status, 1);
        QVERIFY2(cut.err.contains("The CVT file is damaged: Record"), cut.err.constData());
        QCOMPARE(readFile(tree.at("geos.d64")), before);

        // A GEOS file's name takes a byte as {$xx}, as it lists; a { that starts none is refused.
        QVERIFY(writeFile(tree.at("top.cvt"), original.at("TopSym")));
        const Run braced =
            textconvert({"--copy", tree.at("top.cvt"), "-o", tree.at("geos.d64/Top{$A0}Sym")});
        QVERIFY2(braced.status == 0, braced.err.constData());
        QVERIFY(
            textconvert({"--list", "--bare", tree.at("geos.d64")}).out.contains("Top{$a0}Sym.usr"));
        const QByteArray written = readFile(tree.at("geos.d64"));
        const Run unbraced =
            textconvert({"--copy", tree.at("top.cvt"), "-o", tree.at("geos.d64/Top{x}")});
        QCOMPARE(unbraced.status, 1);
        QVERIFY2(unbraced.err.contains("In a GEOS file's name, { starts a byte written as {$xx}"),
                 unbraced.err.constData());
        QCOMPARE(readFile(tree.at("geos.d64")), written);
    }

    // Markdown writes a document's pictures as PNG files named after the output and links them;
    // to standard output it writes none and says so; HTML holds them inline.
    void picturesBesideMarkdownAndInHtml() {
        QVERIFY(writeFile(tree.at("picture.cvt"), pictureDocument()));
        QDir(tree.path()).mkdir("out");
        const Run markdown = textconvert({"--document", "--format", "markdown",
                                          tree.at("picture.cvt"), "-o", tree.at("out/notes.md")});
        QVERIFY2(markdown.status == 0, markdown.err.constData());
        QVERIFY2(readFile(tree.at("out/notes.md")).contains("(notes-1.png)"),
                 readFile(tree.at("out/notes.md")).constData());
        QVERIFY(readFile(tree.at("out/notes-1.png")).startsWith("\x89PNG\r\n"));
        // When the document does not land, neither do its pictures: the old files stay.
        QVERIFY(writeFile(tree.at("out/notes-1.png"), "an old picture"));
        const QByteArray notes = readFile(tree.at("out/notes.md"));
        QVERIFY(writeFile(tree.at("garbage.cvt"), QByteArray(40, '\x01')));
        const Run failed = textconvert({"--document", "--as", "geowrite", "--format", "markdown",
                                        tree.at("picture.cvt"), tree.at("garbage.cvt"), "-o",
                                        tree.at("out/notes.md")});
        QCOMPARE(failed.status, 1);
        QCOMPARE(readFile(tree.at("out/notes.md")), notes);
        QCOMPARE(readFile(tree.at("out/notes-1.png")), QByteArray("an old picture"));
        QCOMPARE(QDir(tree.at("out")).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // A picture that cannot land keeps the document from landing, and says so.
        QVERIFY(QDir().mkpath(tree.at("out/blocked-1.png")));
        const Run blocked = textconvert({"--document", "--format", "markdown",
                                         tree.at("picture.cvt"), "-o", tree.at("out/blocked.md")});
        QCOMPARE(blocked.status, 1);
        QCOMPARE(QString::fromUtf8(blocked.err),
                 QString("textconvert: %1: Is a directory\ntextconvert: %2: Not written, because "
                         "%1 could not be written\n")
                     .arg(tree.at("out/blocked-1.png"), tree.at("out/blocked.md")));
        QVERIFY(!QFileInfo::exists(tree.at("out/blocked.md")));
        const Run toStream =
            textconvert({"--document", "--format", "markdown", tree.at("picture.cvt")});
        QCOMPARE(toStream.status, 0);
        QVERIFY2(toStream.err.contains("warning: 1 picture not written"), toStream.err.constData());
        const Run html = textconvert({"--document", "--format", "html", tree.at("picture.cvt")});
        QVERIFY(html.out.contains("data:image/png;base64,"));
    }

    // The GEOS file of a place: an entry of the image, the same from its CVT file; a plain file
    // and a plain entry say why they are none.
    void geosFileOfAPlace() {
        FileLayer files;
        const GeosFile expected = cvt::read(original.at("README.TXT"))->file;
        const auto inImage =
            readGeosFile(files, Location::ofPath(tree.at("geos.d64/readme.txt.usr"), files));
        QVERIFY2(inImage.ok(), qPrintable(inImage.ok() ? QString() : inImage.error()));
        // The entry's track and sector fields are the disk's; the rest is the file.
        QCOMPARE(cvt::build(*inImage), original.at("README.TXT"));
        QCOMPARE(inImage->records, expected.records);
        QVERIFY(writeFile(tree.at("readme.cvt"), original.at("README.TXT")));
        const auto fromCvt = readGeosFile(files, Location::ofPath(tree.at("readme.cvt"), files));
        QVERIFY(fromCvt.ok() && *fromCvt == expected);
        QVERIFY(writeFile(tree.at("plain.txt"), "no GEOS file here"));
        QVERIFY(!readGeosFile(files, Location::ofPath(tree.at("plain.txt"), files)).ok());
        QVERIFY(textconvert({"--copy", tree.at("plain.txt"), "-o", tree.at("geos.d64/plain.seq")})
                    .status == 0);
        const auto plain =
            readGeosFile(files, Location::ofPath(tree.at("geos.d64/plain.seq"), files));
        QCOMPARE(plain.ok() ? QString() : plain.error(), QString("\"plain.seq\" is no GEOS file"));
    }

    // A GEOS file too large for the disk's free blocks is refused and leaves the image byte for
    // byte; one that fits takes exactly the blocks it owns.
    void fullDiskRefusesAGeosFileWhole() {
        auto disk = DiskImage::fromBytes(readFile(realDisk()), DiskImage::Kind::D64);
        QVERIFY(disk.ok());
        const QByteArray before = disk->bytes();
        const int free = disk->freeBlocks();
        GeosFile file = cvt::read(original.at("README.TXT"))->file;
        file.records[5] = {GeosFile::Record::State::Data, QByteArray(free * 254, 'x')};
        const auto refused = disk->writeGeos(QStringLiteral("Huge"), file);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error(), QString("No space left in the disk image"));
        QCOMPARE(disk->bytes(), before);
        file.records[5].bytes.resize(free * 254 / 2);
        QVERIFY(disk->writeGeos(QStringLiteral("Half"), file).ok());
        QVERIFY(disk->check().ok());
        QCOMPARE(disk->freeBlocks(), free - file.blocksOwned());
    }

private:
    TestTree tree;
    std::map<QByteArray, QByteArray> original;
};

QTEST_GUILESS_MAIN(GeosDocumentsTest)
#include "tst_geos_documents.moc"
