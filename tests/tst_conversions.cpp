// Whole images and archives converted to another kind that holds the same disk (--copy IMAGE -o
// OTHER), checked against the tools that make and read those kinds: G64s cc1541 writes become
// the D64 it writes beside them; D64s become ZipCode sets as disk2zip packs them and sets D64s
// as zip2disk unpacks them; tapes' and archives' files become new D64s and D81s that cbmconvert
// extracts file for file, GEOS files as their CVTs; new disks are as cbmconvert formats them.
// Every refusal leaves the target as it was, and a copy within one kind stays the bytes.
#include "ArcLayout.h"
#include "BlankD64.h"
#include "Cbmconvert.h"
#include "Cc1541.h"
#include "CmdDiskLayout.h"
#include "FileLinks.h"
#include "GeosFixtures.h"
#include "ProgramRun.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "ZipCodeTools.h"
#include "disk/ArcArchive.h"
#include "disk/BlankDisk.h"
#include "disk/C2nTape.h"
#include "disk/ContainerFormats.h"
#include "disk/DiskImage.h"
#include "disk/DiskImageContainer.h"
#include "disk/LynxArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTest>

namespace {

using Files = QMap<QString, QByteArray>;

// Every file in a folder, by name.
Files filesIn(const QString& folder) {
    Files files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

// What a container's model reads of each of its files, by listed name.
Files contentsOf(const Container& container) {
    Files files;
    for (const Container::Entry& entry : container.entries())
        if (const auto bytes = container.read(entry))
            files.insert(entry.listedName, *bytes);
    return files;
}

// The offset of a sector in a 1541 disk's image.
qsizetype offsetOf(int track, int sector) {
    qsizetype at = 0;
    for (int t = 1; t < track; ++t)
        at += t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
    return (at + sector) * 256;
}

QByteArray lynxOf(const QList<std::tuple<QByteArray, int, QByteArray>>& files) {
    auto lynx = LynxArchive::empty();
    for (const auto& [name, type, data] : files)
        if (!lynx->write(name, type, data))
            return {};
    return lynx->bytes();
}

// The words of a run with "@x" as the file x in the folder.
QStringList placed(const QStringList& words, const QString& folder) {
    QStringList out;
    for (const QString& word : words)
        out << (word.startsWith('@') ? folder + '/' + word.mid(1) : word);
    return out;
}

// A 35-track D64 with the bytes of tracks 36-40 after it and no map of them: a disk of 40.
QByteArray fortyTracks() {
    return blankD64() + QByteArray(5 * 17 * 256, '\0');
}

} // namespace

class ConversionsTest : public QObject, private TreeFixture {
    Q_OBJECT

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // A G64 cc1541 writes becomes the D64 it writes beside it, byte for byte and without an
    // error table: files across the zones, the real GEOS disk. A track that no longer
    // decodes is carried as error sectors, so that the D64 lists and reads as the G64 does;
    // half tracks with data are said to be left out.
    void g64ToItsD64() {
        QVERIFY(writeFile(at("mid"), pattern(60000, 4)) && writeFile(at("note"), "a note"));
        QVERIFY(writeFile(at("geos.d64"), readFile(QFINDTESTDATA("data/geos-disk.d64"))));
        CC1541(tree.path(), {"-n", "gcr", "-i", "7x", "-f", "mid", "-w", "mid", "-T", "SEQ", "-f",
                             "note", "-w", "note", "-g", "disk.g64", "disk.d64"});
        CC1541(tree.path(), {"-g", "geos.g64", "geos.d64"});
        for (const QString disk : {"disk", "geos"}) {
            const Run run = textconvert({"--copy", at(disk + ".g64"), "-o", at(disk + "-out.d64")});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
            QVERIFY2(readFile(at(disk + "-out.d64")) == readFile(at(disk + ".d64")),
                     qPrintable(disk));
        }

        // The note's track made of bytes with no sync: each of its sectors error 21.
        const auto disk = DiskImageContainer::fromBytes(readFile(at("disk.d64")), DiskKind::D64);
        const int track = (*disk)->directoryEntry(*(*disk)->find("note.seq")).track;
        QByteArray g64 = readFile(at("disk.g64"));
        const auto word = [&](qsizetype at) {
            return qsizetype(std::uint8_t(g64[at])) | qsizetype(std::uint8_t(g64[at + 1])) << 8 |
                   qsizetype(std::uint8_t(g64[at + 2])) << 16;
        };
        const qsizetype trackAt = word(12 + 4 * 2 * (track - 1));
        const qsizetype length = word(trackAt) & 0xffff;
        g64.replace(trackAt + 2, length, QByteArray(length, '\x55'));
        // And track 1's bytes again as half track 1.5.
        g64.replace(12 + 4, 4, g64.mid(12, 4));
        QVERIFY(writeFile(at("damaged.g64"), g64));
        const Run damaged = textconvert({"--copy", at("damaged.g64"), "-o", at("damaged.d64")});
        QCOMPARE(damaged.status, 0);
        QCOMPARE(damaged.err, "textconvert: " + at("damaged.g64").toUtf8() +
                                  ": warning: half track 1.5 holds data, which is not read\n");
        const QByteArray made = readFile(at("damaged.d64"));
        QCOMPARE(made.size(), 175531);
        const QByteArray cc1541 = readFile(at("disk.d64"));
        const int sectors = track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
        QCOMPARE(made.left(offsetOf(track, 0)), cc1541.left(offsetOf(track, 0)));
        QCOMPARE(made.mid(offsetOf(track + 1, 0), 174848 - offsetOf(track + 1, 0)),
                 cc1541.mid(offsetOf(track + 1, 0), 174848 - offsetOf(track + 1, 0)));
        QByteArray errors(683, '\x01');
        errors.replace(offsetOf(track, 0) / 256, sectors, QByteArray(sectors, '\x03'));
        QCOMPARE(made.mid(174848), errors);
        // The D64 lists and reads as the G64 it came from, its warnings and refusals alike.
        const auto alike = [&](const QStringList& arguments) {
            Run g64 = textconvert(placed(arguments, tree.path()));
            QStringList d64Arguments = arguments;
            d64Arguments.replaceInStrings("damaged.g64", "damaged.d64");
            const Run d64 = textconvert(placed(d64Arguments, tree.path()));
            QCOMPARE(d64.status, g64.status);
            QCOMPARE(d64.out, g64.out);
            QCOMPARE(d64.err, g64.err.replace("damaged.g64", "damaged.d64")
                                  .replace("textconvert: " + at("damaged.d64").toUtf8() +
                                               ": warning: half track 1.5 holds data, which "
                                               "is not read\n",
                                           ""));
        };
        alike({"--list", "@damaged.g64"});
        alike({"--copy", "@damaged.g64/note.seq"});
        alike({"--copy", "@damaged.g64/mid.prg"});
        QVERIFY(textconvert({"--copy", at("damaged.d64") + "/note.seq"}).status == 1);
    }

    // A D64 becomes the set disk2zip packs of it (the disk's own ID first), which zip2disk
    // unpacks to the D64 again; the set disk2zip packs becomes that D64, and so does a G64 made
    // into a set. An old set in other letters is written over its own names.
    void zipCodeSetsBothWays() {
        auto disk = DiskImageContainer::fromBytes(blankD64("ZIP DISK", "ZC"), DiskKind::D64);
        QVERIFY((*disk)->write("TEXT", Container::Seq, QByteArray(3000, 'a') + pattern(2000, 1)));
        QVERIFY((*disk)->write("GAME", Container::Prg, pattern(40000, 2)));
        QByteArray d64 = (*disk)->bytes();
        // The free sectors of the last tracks hold bytes of every kind of record.
        for (qsizetype at = 160000; at < d64.size(); at += 256)
            d64.replace(at, 256,
                        pattern(256, int(at / 256)).left(int(at / 256 % 200)) +
                            QByteArray(256 - int(at / 256 % 200), char(at / 256)));
        QVERIFY(writeFile(at("disk.d64"), d64));
        ZIPCODE_TOOL("disk2zip", tree.path(), {"-i", "5a43", "disk.d64", "ref"});

        QVERIFY(QDir().mkpath(at("ours")));
        for (const QString name : {"1!Game", "2!GAME", "3!game", "4!game"})
            QVERIFY(writeFile(at("ours/" + name), "an old part"));
        const Run packed = textconvert({"--copy", at("disk.d64"), "-o", at("ours/2!game")});
        QCOMPARE(packed.err, QByteArray());
        QCOMPARE(packed.status, 0);
        QCOMPARE(QDir(at("ours")).entryList(QDir::Files),
                 (QStringList{"1!Game", "2!GAME", "3!game", "4!game"}));
        for (const QString name : {"1!Game", "2!GAME", "3!game", "4!game"})
            QVERIFY2(readFile(at("ours/" + name)) == readFile(at(name.left(2) + "ref")),
                     qPrintable(name));
        // zip2disk finds the parts by their names as given.
        QVERIFY(QDir().mkpath(at("tool")));
        for (const QString name : {"1!Game", "2!GAME", "3!game", "4!game"})
            QVERIFY(writeFile(at("tool/" + name.left(2) + "game"), readFile(at("ours/" + name))));
        ZIPCODE_TOOL("zip2disk", at("tool"), {"game", "back.d64"});
        QCOMPARE(readFile(at("tool/back.d64")), d64);

        const Run unpacked = textconvert({"--copy", at("3!ref"), "-o", at("unpacked.d64")});
        QCOMPARE(unpacked.err, QByteArray());
        QCOMPARE(readFile(at("unpacked.d64")), d64);

        QVERIFY(writeFile(at("note"), "a note"));
        CC1541(tree.path(), {"-n", "gcr", "-f", "note", "-w", "note", "-g", "disk.g64", "g.d64"});
        const QByteArray id = readFile(at("g.d64")).mid(offsetOf(18, 0) + 0xa2, 2);
        ZIPCODE_TOOL("disk2zip", tree.path(), {"-i", id.toHex(), "g.d64", "gref"});
        QCOMPARE(textconvert({"--copy", at("disk.g64"), "-o", at("1!gset")}).status, 0);
        for (int part = 1; part <= 4; ++part)
            QCOMPARE(readFile(at(QString("%1!gset").arg(part))),
                     readFile(at(QString("%1!gref").arg(part))));
    }

    // A tape's or an archive's files in a new D64 and D81: cbmconvert extracts from the disk
    // each file as the source's model reads it, the disk is named after the tape or the file,
    // and its BAM is as its check wants it. What a read of a file takes on trust is said.
    void archivesToNewDisks_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("warning");
        const QByteArray text = "Dear reader,\rthe letter.\r";
        const QByteArray program = withAddress(0x0801, pattern(3000, 1));
        using namespace arcLayout;
        const QByteArray arc =
            arcLayout::arc({arcEntry({2, Stored, "LETTER", 'S', text}),
                            arcEntry({2, Squeezed, "GAME", 'P', program}),
                            arcEntry({2, Crunched, "LONG", 'S', pattern(20000, 3)}),
                            arcEntry({1, Packed, "OLD", 'U', QByteArray(900, 'x') + "end"})});
        QTest::newRow("T64") << "tape.t64"
                             << tape({{1, 0x82, "GAME", pattern(3000, 1)},
                                      {1, 0x81, "LETTER", text, 0, int(text.size())}},
                                     2, 4)
                             << QByteArray("\"test tape       \"") << QByteArray();
        QTest::newRow("Lynx") << "pack.lnx"
                              << lynxOf({{"LETTER", Container::Seq, text},
                                         {"GAME", Container::Prg, program},
                                         {"NOTES", Container::Usr, pattern(600, 2)}})
                              << QByteArray("\"pack            \"") << QByteArray();
        QTest::newRow("ARC") << "pack.arc" << arc << QByteArray("\"pack            \"")
                             << QByteArray();
        QTest::newRow("SDA") << "pack.sda" << sda(9, arc) << QByteArray("\"pack            \"")
                             << QByteArray();
        QTest::newRow("Arkive") << "pack.ark"
                                << arkive({{0x81, "LETTER", text},
                                           {0x82, "GAME", program},
                                           {0x83, "NOTES", "x"}})
                                << QByteArray("\"pack            \"") << QByteArray();
        QTest::newRow("C2N") << "tape.c2n"
                             << *C2nTape::blocksOf("GAME", Container::Prg, program) +
                                    *C2nTape::blocksOf("LETTER", Container::Seq, text)
                             << QByteArray("\"tape            \"")
                             << QByteArray("/letter.seq: warning: a tape keeps no data file's "
                                           "length: it was taken from the end mark in its last "
                                           "block, 25 bytes\n");
    }
    void archivesToNewDisks() {
        QFETCH(QString, source);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, warning);
        QVERIFY(writeFile(at(source), bytes));
        const auto model = containerFormats::open(at(source), bytes);
        QVERIFY2(model, qPrintable(model ? QString() : model.error()));
        const Files files = contentsOf(**model);
        QCOMPARE(files.size(), (*model)->entries().size());
        for (const QString kind : {"d64", "d81"}) {
            const QString made = at("made." + kind);
            QFile::remove(made);
            const Run run = textconvert({"--copy", at(source), "-o", made});
            QCOMPARE(run.status, 0);
            QCOMPARE(run.err, warning.isEmpty() ? QByteArray()
                                                : "textconvert: " + at(source).toUtf8() + warning);
            const QString out = at("out-" + kind);
            QVERIFY(QDir().mkpath(out));
            CBMCONVERT(out, "-d", made);
            QCOMPARE(filesIn(out), files);
            const auto disk = DiskImage::fromBytes(
                readFile(made), kind == "d64" ? DiskImage::Kind::D64 : DiskImage::Kind::D81);
            QVERIFY(disk && disk->check() && disk->bamAgrees());
            QCOMPARE(textconvert({"--list", made}).out.left(header.size() + 2), "0 " + header);
        }
    }

    // The real GEOS disk's files, as cbmconvert puts them in a Lynx archive as CVT files, go
    // into a new D64 as the GEOS files they are: listed as on the real disk, each with its
    // class, and extracted by cbmconvert as the CVT it extracts from the real disk.
    void geosFilesFromAnArchive() {
        QVERIFY(writeFile(at("real.d64"), readFile(QFINDTESTDATA("data/geos-disk.d64"))));
        CBMCONVERT(tree.path(), "-N", "-L", "geos.lnx", "-d", "real.d64");
        const Run run = textconvert({"--copy", at("geos.lnx"), "-o", at("geos.d64")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(textconvert({"--list", "--bare", at("geos.d64")}).out,
                 textconvert({"--list", "--bare", at("real.d64")}).out);
        for (const QString disk : {"real", "geos"}) {
            QVERIFY(QDir().mkpath(at(disk)));
            CBMCONVERT(at(disk), "-N", "-d", at(disk + ".d64"));
        }
        QCOMPARE(filesIn(at("geos")), filesIn(at("real")));
        QVERIFY(filesIn(at("real")).size() > 10);
    }

    // A new disk is the one cbmconvert formats: the same BAM, header and empty directory (a
    // D81's header ending in two $A0 bytes, as the drive writes it, not four; a D71's track 53
    // all used, as the drive keeps it for its map), and it lists as empty with every sector
    // free that a file may take. The PET's disks are not made.
    void newDisksAsTheirDrivesFormatThem() {
        // Given no file, cbmconvert formats the image, then stops for want of files.
        if (QStandardPaths::findExecutable("cbmconvert").isEmpty())
            QSKIP("cbmconvert is not installed");
        for (const QString kind : {"d64", "d71", "d81"}) {
            const QString option = kind == "d64" ? "-D4" : kind == "d71" ? "-D7" : "-D8";
            cbmconvertFails(tree.path(), {option, "blank." + kind});
            QVERIFY2(QFileInfo::exists(at("blank." + kind)), qPrintable(kind));
        }
        const auto make = [](DiskKind kind) {
            return *blankDisk::make(kind, "CBMCONVERT   2.0", "98");
        };
        QCOMPARE(make(DiskKind::D64), readFile(at("blank.d64")));
        QCOMPARE(make(DiskKind::D64), blankD64("CBMCONVERT   2.0", "98"));
        QByteArray d81 = readFile(at("blank.d81"));
        d81.replace(39 * 40 * 256 + 0x1d, 2, QByteArray(2, '\0'));
        QCOMPARE(make(DiskKind::D81), d81);
        QByteArray d71 = readFile(at("blank.d71"));
        const qsizetype bam = offsetOf(18, 0), map = 683 * 256 + offsetOf(18, 0);
        d71[bam + 0xdd + 53 - 36] = 0;
        d71.replace(map + 3 * (53 - 36), 3, QByteArray(3, '\0'));
        QCOMPARE(make(DiskKind::D71), d71);

        const struct {
            DiskKind kind;
            int free;
        } kinds[] = {{DiskKind::D64, 664}, {DiskKind::D71, 1328}, {DiskKind::D81, 3160}};
        for (const auto& [kind, free] : kinds) {
            const auto disk = DiskImage::fromBytes(make(kind), kind);
            QVERIFY(disk && disk->check() && disk->bamAgrees());
            QCOMPARE(disk->freeBlocks(), free);
            QCOMPARE(disk->files()->size(), 0);
        }
        const auto pet = blankDisk::make(DiskKind::D80, "X", "00");
        QVERIFY(!pet);
        QCOMPARE(pet.error(), QString("A new D80 disk is not made by this program"));
    }

    // Where the target cannot hold the source, nothing is written and the reason is said: the
    // old target, set or file, stays byte for byte and no file is made beside it.
    void refusalsLeaveTheTarget_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("links"); // a new name, then the file it links to
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal");
        const Files oldSet{
            {"1!set", "old 1"}, {"2!set", "old 2"}, {"3!set", "old 3"}, {"4!set", "old 4"}};
        const auto with = [](Files files, const QString& name, const QByteArray& bytes) {
            files.insert(name, bytes);
            return files;
        };
        QByteArray errorSector = blankD64() + QByteArray(683, '\x01');
        errorSector[174848 + 357 + 3] = 0x05;
        const QByteArray program = withAddress(0x0801, "x");
        QList<std::tuple<QByteArray, int, QByteArray>> many;
        for (int i = 0; i < 145; ++i)
            many.append({"F" + QByteArray::number(i), Container::Prg, program});
        const QByteArray damaged = arcLayout::arc(
            {arcLayout::arcEntry({2, arcLayout::Stored, "GOOD", 'S', "fine"}),
             arcLayout::arcEntry({2, arcLayout::Stored, "HURT", 'S', "hurt"}, 0x1234)});
        const QString hurt =
            (*ArcArchive::fromBytes(damaged))->entries().at(1).refusal; // as the listing says
        QVERIFY(!hurt.isEmpty());

        QTest::newRow("a 40-track disk into a set")
            << with(oldSet, "disk.d64", fortyTracks()) << QStringList()
            << QStringList{"@disk.d64", "-o", "@1!set"}
            << "@1!set: A ZipCode disk set holds a disk of 35 tracks, and this one has 40";
        QTest::newRow("an error sector into a set")
            << with(oldSet, "disk.d64", errorSector) << QStringList()
            << QStringList{"@disk.d64", "-o", "@3!set"}
            << "@3!set: A ZipCode disk set keeps no error bytes, and sector 18/3 is marked with "
               "the error byte $05";
        QTest::newRow("a D64 into a D81")
            << Files{{"disk.d64", blankD64()}, {"x.d81", "old"}} << QStringList()
            << QStringList{"@disk.d64", "-o", "@x.d81"}
            << "@x.d81: A D81 holds no D64 disk: a conversion keeps the disk as it is; copy its "
               "files into a D81 instead";
        QTest::newRow("a set into a G64")
            << with(oldSet, "x.g64", "old") << QStringList()
            << QStringList{"@1!set", "-o", "@x.g64"}
            << "@x.g64: A G64 disk image is not made from a ZipCode disk set: a whole image or "
               "archive converts only to a disk image or a ZipCode disk set";
        QTest::newRow("a name twice")
            << Files{{"tape.t64", tape({{1, 0x82, "GAME", "a"}, {1, 0x81, "GAME", "b"}}, 2, 2)},
                     {"x.d64", "old"}}
            << QStringList() << QStringList{"@tape.t64", "-o", "@x.d64"}
            << "@x.d64: game.prg and game.seq have the one name \"game\", and a disk's "
               "directory holds each name once";
        QTest::newRow("more files than a directory holds")
            << Files{{"many.lnx", lynxOf(many)}} << QStringList()
            << QStringList{"@many.lnx", "-o", "@x.d64"}
            << "@x.d64: The Lynx archive holds 145 files, more than the 144 a D64's directory "
               "holds";
        QTest::newRow("a file larger than a disk")
            << Files{{"big.lnx", lynxOf({{"BIG", Container::Prg, pattern(700 * 254, 1)}})}}
            << QStringList() << QStringList{"@big.lnx", "-o", "@x.d64"}
            << "@x.d64: big.prg takes 700 blocks, more than the 664 a new D64 has free";
        QTest::newRow("files that do not fit together")
            << Files{{"two.lnx", lynxOf({{"A", Container::Prg, pattern(400 * 254, 1)},
                                         {"B", Container::Prg, pattern(400 * 254, 2)}})}}
            << QStringList() << QStringList{"@two.lnx", "-o", "@x.d64"}
            << "@x.d64: The files do not all fit on a D64: b.prg takes 400 blocks, and the "
               "files before it leave 264 free";
        QTest::newRow("a damaged file")
            << Files{{"pack.arc", damaged}} << QStringList()
            << QStringList{"@pack.arc", "-o", "@x.d64"} << "@pack.arc/hurt.seq: " + hurt;
        QTest::newRow("a REL file")
            << Files{{"pack.ark", arcLayout::arkive({{0x84, "DATA", QByteArray(254, 'r'), 16, 1}})}}
            << QStringList() << QStringList{"@pack.ark", "-o", "@x.d81"}
            << "@pack.ark/data.rel: It is a REL file, which a conversion does not write into a "
               "disk: its side sectors are not made here";
        QTest::newRow("a memory snapshot")
            << Files{{"tape.t64", tape({{3, 0, "FROZEN", "x"}}, 1, 1)}} << QStringList()
            << QStringList{"@tape.t64", "-o", "@x.d64"}
            << "@tape.t64/frozen.snapshot: frozen.snapshot is a memory snapshot, not a file";
        QTest::newRow("a new PET disk")
            << Files{{"pack.lnx", lynxOf({{"A", Container::Prg, program}})}} << QStringList()
            << QStringList{"@pack.lnx", "-o", "@x.d80"}
            << "@x.d80: A new D80 disk is not made by this program";
        QTest::newRow("a target that is a part of the source")
            << oldSet << QStringList{"out.d64", "3!set"} << QStringList{"@1!set", "-o", "@out.d64"}
            << "@out.d64: It is one of the input files";
        QTest::newRow("a part of the source set as another part")
            << oldSet << QStringList() << QStringList{"@1!set", "-o", "@3!set"}
            << "@3!set: It is one of the input files";
        // A disk holds no folders: what is in them would be lost, or nothing made at all.
        const QByteArray work = cmdLayout::NativeDisk(4, "WORK", "WK").bytes;
        QTest::newRow("a CMD disk's partitions into a D64")
            << Files{{"work.d2m",
                      cmdLayout::image(80, {{cmdLayout::Emulated1541, "GAMES", 342, blankD64()},
                                            {cmdLayout::Native, "WORK", 512, work}})}}
            << QStringList() << QStringList{"@work.d2m", "-o", "@x.d64"}
            << "@work.d2m: A D64 holds no folders, and the CMD disk image holds 2: games/, work/; "
               "convert or copy each folder by its path instead";
        cmdLayout::NativeDisk native(1, "NATIVE", "ND");
        native.addFile(cmdLayout::NativeDisk::kRoot, "TOP", Container::Seq, "top");
        for (const QByteArray name : {"A", "B", "C", "D"})
            native.addFile(native.addDirectory(cmdLayout::NativeDisk::kRoot, name), "IN",
                           Container::Seq, "in " + name);
        QTest::newRow("a DNP's directories into a D81")
            << Files{{"work.dnp", native.bytes}} << QStringList()
            << QStringList{"@work.dnp", "-o", "@x.d81"}
            << "@work.dnp: A D81 holds no folders, and the DNP disk image holds 4: a/, b/, c/ "
               "and 1 more; convert or copy each folder by its path instead";
        QTest::newRow("a part of the target that is the source")
            << Files{{"disk.d64", blankD64()}} << QStringList{"2!new", "disk.d64"}
            << QStringList{"@disk.d64", "-o", "@1!new"} << "@2!new: It is one of the input files";
    }
    void refusalsLeaveTheTarget() {
        QFETCH(Files, files);
        QFETCH(QStringList, links);
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        for (const auto& [name, bytes] : files.asKeyValueRange())
            QVERIFY(writeFile(at(name), bytes));
        for (qsizetype i = 0; i + 1 < links.size(); i += 2)
            QVERIFY(makeHardLink(at(links[i + 1]), at(links[i])));
        const Files before = filesIn(tree.path());
        const Run run = textconvert(QStringList{"--copy"} + placed(arguments, tree.path()));
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 "textconvert: " + placed({refusal}, tree.path()).constFirst() + "\n");
        QCOMPARE(filesIn(tree.path()), before);
    }

    // A copy within one kind, or to a kind whose form the bytes are in already, is the bytes
    // as they are, whatever they hold: a D64 that cannot be read, an SDA named as an ARC
    // archive, one part of a set named as another set's part.
    void copiesWithinAKindAreTheBytes() {
        const QByteArray unreadable = blankD64().replace(offsetOf(18, 1), 2, "\x12\x01");
        const QByteArray sda = arcLayout::sda(
            9, arcLayout::arc({arcLayout::arcEntry({2, arcLayout::Stored, "HI", 'S', "hello"})}));
        const struct {
            QString from, to;
            QByteArray bytes;
        } copies[] = {
            {"a.d64", "b.d64", unreadable}, {"a.sda", "b.arc", sda}, {"1!a", "1!b", "a part"}};
        for (const auto& [from, to, bytes] : copies) {
            QVERIFY(writeFile(at(from), bytes));
            const Run run = textconvert({"--copy", at(from), "-o", at(to)});
            QCOMPARE(run.status, 0);
            QCOMPARE(readFile(at(to)), bytes);
        }
        QVERIFY(!QFileInfo::exists(at("2!b")));
        QCOMPARE(textconvert({"--copy", at("b.arc") + "/hi.seq"}).out, QByteArray("hello"));
    }
};

QTEST_GUILESS_MAIN(ConversionsTest)
#include "tst_conversions.moc"
