// CMD disks (D1M, D2M, D4M) and DNP images, built from their layout as no tool of Debian's
// makes them: emulated partitions holding the real GEOS disk and D71 and D81 images cc1541
// made, read as those images read by themselves; native partitions and a DNP with directories
// in directories and a geoWrite document; the partition tables of the real images; damaged
// ones and every write refused with the reason; and the places into them, through the program
// run as a command, the chooser, a shell start and a drop.
#include "Cc1541.h"
#include "ChooserDriver.h"
#include "CmdDiskLayout.h"
#include "GeosFixtures.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "chooser/ItemToolTip.h"
#include "disk/CmdDisk.h"
#include "disk/CmdPartition.h"
#include "disk/ContainerFormats.h"
#include "disk/CvtFile.h"
#include "disk/DiskImageContainer.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QApplication>
#include <QComboBox>
#include <memory>

using cmdLayout::NativeDisk;
using cmdLayout::Partition;

namespace {
const QByteArray kReadme = pattern(600, 1), kLoader = QByteArray("\x01\x08go", 4),
                 kLetter = pattern(3000, 2), kNotes = pattern(500, 3), kReport = pattern(260, 4),
                 kDraft = pattern(20, 5);

// The geoWrite document of one page the GEOS tests use.
GeosFile pictureFile() {
    return cvt::read(pictureDocument())->file;
}

// A native partition of that many tracks: NOTES in its root beside the geoWrite document
// "Picture", and DOCS holding REPORT and the directory OLD, which holds DRAFT.
NativeDisk nativeDisk(int tracks) {
    NativeDisk disk(tracks, "NATIVE", "ND");
    disk.addFile(NativeDisk::kRoot, "NOTES", 1, kNotes);
    const auto docs = disk.addDirectory(NativeDisk::kRoot, "DOCS");
    disk.addFile(docs, "REPORT", 1, kReport);
    const auto old = disk.addDirectory(docs, "OLD");
    disk.addFile(old, "DRAFT", 1, kDraft);
    disk.addGeos(NativeDisk::kRoot, pictureFile());
    return disk;
}

// The model of a file's bytes, by its name, and of a folder in it.
std::unique_ptr<Container> opened(const QString& name, const QByteArray& bytes) {
    auto model = containerFormats::open(name, bytes);
    return model ? std::move(*model) : nullptr;
}
std::unique_ptr<Container> folderOf(const Container& container, const QString& path) {
    std::unique_ptr<Container> at;
    for (const QString& part : path.split('/')) {
        auto inner = (at ? *at : container).folder(part);
        if (!inner)
            return nullptr;
        at = std::move(*inner);
    }
    return at;
}

// A listing as --list prints it, from the program.
QString listed(const QString& path) {
    const Run run = textconvert({"--list", path});
    return QString::fromUtf8(run.out + run.err);
}
} // namespace

class CmdImagesTest : public QObject, MainWindowFixture<> {
    Q_OBJECT
    // The images, made once for every test: none of them is ever written.
    TestTree images;
    NativeDisk native{10, "NATIVE", "ND"};

    QString image(const QString& name) const { return images.at(name); }

private slots:
    void initTestCase() {
        images.renew();
        const QString folder = images.path();
        QVERIFY(writeFile(images.at("readme"), kReadme));
        QVERIFY(writeFile(images.at("go.prg"), kLoader));
        QVERIFY(writeFile(images.at("letter"), kLetter));
        CC1541(folder, {"-n", "PROGRAMS", "-i", "PG", "-T", "PRG", "-f", "go", "-w", "go.prg", "-T",
                        "USR", "-f", "letter", "-w", "letter", "programs.d64"});
        CC1541(folder, {"-n", "TEXTS", "-i", "TX", "-T", "SEQ", "-f", "readme", "-w", "readme",
                        "-T", "PRG", "-f", "go", "-w", "go.prg", "texts.d71"});
        CC1541(folder,
               {"-n", "WORK", "-i", "WK", "-T", "SEQ", "-f", "letter", "-w", "letter", "work.d81"});
        CC1541(folder, {"-n", "PARTITION 1", "-i", "P1", "empty.d81"});
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), images.at("geos.d64")));
        native = nativeDisk(10);
        // A D4M of one partition of each kind, and a DNP of the same native partition's files.
        QVERIFY(writeFile(
            images.at("mixed.d4m"),
            cmdLayout::image(
                160, {{cmdLayout::Emulated1541, "GEOS", 342, readFile(images.at("geos.d64"))},
                      {cmdLayout::Emulated1571, "TEXTS", 684, readFile(images.at("texts.d71"))},
                      {cmdLayout::Emulated1581, "WORK", 1600, readFile(images.at("work.d81"))},
                      {cmdLayout::Native, "NATIVE", 1280, native.bytes},
                      {cmdLayout::Emulated1541, "PROGRAMS", 342,
                       readFile(images.at("programs.d64"))}})));
        QVERIFY(writeFile(images.at("archive.dnp"), nativeDisk(4).bytes));
    }
    void cleanupTestCase() { images.reset(); }
    void init() { showWindowInFreshTree(); }
    void cleanup() { closeWindowAndTree(); }

    // The partition tables seen on the real, empty images: SYSTEM first, then PARTITION 1 ... as
    // 1581 partitions of 1,600 blocks, or one native partition filling the disk. Each lists its
    // partitions as folders, and each partition enters as the empty disk it is.
    void theRealImagesPartitionTables_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sectors");
        QTest::addColumn<int>("partitions"); // of 1581; 0 for one native partition
        QTest::addColumn<int>("nativeBlocks");
        QTest::newRow("d1m, 1581") << "real.d1m" << 40 << 1 << 0;
        QTest::newRow("d2m, 1581") << "real.d2m" << 80 << 2 << 0;
        QTest::newRow("d4m, 1581") << "real.d4m" << 160 << 4 << 0;
        QTest::newRow("d1m, native") << "real.D1M" << 40 << 0 << 1536;
        QTest::newRow("d2m, native") << "real.d2m" << 80 << 0 << 3200;
        QTest::newRow("d4m, native") << "real.d4m" << 160 << 0 << 6400;
    }
    void theRealImagesPartitionTables() {
        QFETCH(QString, name);
        QFETCH(int, sectors);
        QFETCH(int, partitions);
        QFETCH(int, nativeBlocks);
        const QByteArray blank81 = readFile(image("empty.d81"));
        QList<Partition> table;
        QString expected;
        for (int i = 1; i <= partitions; ++i) {
            table.append(
                {cmdLayout::Emulated1581, "PARTITION " + QByteArray::number(i), 1600, blank81});
            expected += QString("3200 partition %1/\t1581 partition\n").arg(i);
        }
        if (nativeBlocks) {
            table.append({cmdLayout::Native, "PARTITION 1", nativeBlocks,
                          NativeDisk(nativeBlocks / 128, "PARTITION 1", "01").bytes});
            expected += QString("%1 partition 1/\tnative partition\n").arg(2 * nativeBlocks);
        }
        // Each partition is the empty disk it holds: the D81 cc1541 formatted, or a native
        // partition as a CMD drive formats one.
        const QByteArray emptyName =
            nativeBlocks ? QByteArray("PARTITION 1") : opened("empty.d81", blank81)->header()->name;
        for (const bool errorBytes : {false, true}) {
            const QByteArray bytes = cmdLayout::image(sectors, table, errorBytes);
            QCOMPARE(bytes.size(), cmdLayout::dataBytes(sectors) * (errorBytes ? 257 : 256) / 256);
            QVERIFY(writeFile(at(name), bytes));
            QCOMPARE(listed(at(name)), expected);
            const auto disk = opened(name, bytes);
            QVERIFY(disk && disk->check());
            QCOMPARE(disk->entries().size(), 0);
            for (const Container::Folder& folder : disk->folders()) {
                const auto inner = disk->folder(folder.listedName);
                QVERIFY2(inner, qPrintable(inner ? QString() : inner.error()));
                QVERIFY((*inner)->check());
                QCOMPARE((*inner)->entries().size(), 0);
                QCOMPARE((*inner)->header()->name, emptyName);
                QCOMPARE((*inner)->space()->free, nativeBlocks ? nativeBlocks * 2 - 35 : 3160);
            }
        }
    }

    // An emulated partition is the D64, D71 or D81 it holds: listed, read, its header and free
    // blocks as the image by itself gives them, the real GEOS disk's files by their GEOS names
    // and classes, and its plain image's bytes and kind given whole.
    void emulatedPartitionsAreTheirImages() {
        const auto disk = opened("mixed.d4m", readFile(image("mixed.d4m")));
        QVERIFY(disk && disk->check());
        const struct {
            QString folder, plain;
            DiskKind kind;
        } partitions[] = {{"geos", "geos.d64", DiskKind::D64},
                          {"programs", "programs.d64", DiskKind::D64},
                          {"TEXTS", "texts.d71", DiskKind::D71},
                          {"work", "work.d81", DiskKind::D81}};
        for (const auto& p : partitions) {
            const auto inner = disk->folder(p.folder);
            QVERIFY2(inner, qPrintable(p.folder));
            const auto* partition = dynamic_cast<const CmdPartition*>(inner->get());
            QVERIFY(partition);
            const QByteArray plainBytes = readFile(image(p.plain));
            QCOMPARE(partition->plainBytes(), plainBytes);
            QVERIFY(partition->plainKind() == p.kind);
            const auto plain = opened(p.plain, plainBytes);
            QCOMPARE(partition->entries().size(), plain->entries().size());
            for (qsizetype i = 0; i < plain->entries().size(); ++i) {
                const Container::Entry& mine = partition->entries()[i];
                const Container::Entry& theirs = plain->entries()[i];
                QCOMPARE(mine.listedName, theirs.listedName);
                QCOMPARE(mine.blocks, theirs.blocks);
                QCOMPARE(mine.flags, theirs.flags);
                QCOMPARE(mine.geosClass(), theirs.geosClass());
                QCOMPARE(partition->read(mine).value_or(QByteArray("unread")),
                         plain->read(theirs).value_or(QByteArray("unread")));
                if (mine.flags & Container::Geos)
                    QVERIFY(*partition->readGeos(mine) == *plain->readGeos(theirs));
            }
            QCOMPARE(headerLine(*partition->header()), headerLine(*plain->header()));
            QCOMPARE(partition->space()->free, plain->space()->free);
            // The command lists it as it lists the image by itself.
            QCOMPARE(listed(image("mixed.d4m/" + p.folder)), listed(image(p.plain)));
        }
        // The real disk holds GEOS files, which the partition lists by their GEOS names.
        const auto geos = disk->folder("geos");
        QVERIFY(std::any_of((*geos)->entries().cbegin(), (*geos)->entries().cend(),
                            [](const Container::Entry& e) { return e.flags & Container::Geos; }));
        // The files cc1541 wrote read as it wrote them.
        const Run readme = textconvert({"--copy", image("mixed.d4m/texts/readme")});
        QCOMPARE(readme.err, QByteArray());
        QCOMPARE(readme.out, kReadme);
        const Run letter =
            textconvert({"--copy", image("mixed.d4m/WORK/letter.seq"), "-o", at("letter.seq")});
        QCOMPARE(letter.status, 0);
        QCOMPARE(readFile(at("letter.seq")), kLetter);
        QCOMPARE(textconvert({"--copy", image("mixed.d4m/texts/go.prg")}).out, kLoader);
        QCOMPARE(textconvert({"--copy", image("mixed.d4m/programs/letter.usr")}).out, kLetter);
    }

    // `--copy` of an emulated partition to a file of its kind writes the image it is, byte for
    // byte (a 1541 partition into a ZipCode set as well); a native partition holds no such disk
    // and is no file, so nothing is written.
    void partitionsConvertToTheirImages() {
        const struct {
            QString folder, plain, output;
        } conversions[] = {{"geos", "geos.d64", "geos.d64"},
                           {"TEXTS", "texts.d71", "texts.d71"},
                           {"work", "work.d81", "work.d81"}};
        for (const auto& c : conversions) {
            const Run run =
                textconvert({"--copy", image("mixed.d4m/" + c.folder), "-o", at(c.output)});
            QVERIFY2(run.status == 0, run.err.constData());
            QCOMPARE(readFile(at(c.output)), readFile(image(c.plain)));
        }
        QCOMPARE(
            textconvert({"--copy", image("mixed.d4m/programs"), "-o", at("1!programs")}).status, 0);
        QCOMPARE(textconvert({"--copy", at("1!programs"), "-o", at("back.d64")}).status, 0);
        QCOMPARE(readFile(at("back.d64")), readFile(image("programs.d64")));
        // A partition is converted to a disk of its own kind only.
        const Run other = textconvert({"--copy", image("mixed.d4m/work"), "-o", at("wrong.d64")});
        QCOMPARE(other.status, 1);
        QVERIFY(other.err.contains("A D64 holds no D81 disk"));
        QVERIFY(!QFile::exists(at("wrong.d64")));
        const Run native =
            textconvert({"--copy", image("mixed.d4m/native"), "-o", at("native.d64")});
        QCOMPARE(native.status, 1);
        QVERIFY(native.err.contains("is a folder of the CMD disk image, not a file"));
        QVERIFY(!QFile::exists(at("native.d64")));
    }

    // A native partition, and a DNP, lists its directories as folders and its files, each
    // directory entered by its path as the command line and the model name it; the geoWrite
    // document is the GEOS file the layout put there, read as a document too.
    void nativePartitionsAndDnpImages_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("free");
        QTest::newRow("native partition") << "mixed.d4m/native" << native.freeSectors();
        QTest::newRow("dnp") << "archive.dnp" << nativeDisk(4).freeSectors();
    }
    void nativePartitionsAndDnpImages() {
        QFETCH(QString, root);
        QFETCH(int, free);
        const int geosBlocks = 2 + 1 + 1; // info block, index, two records of a block each
        QCOMPARE(listed(image(root)), QString("0 \"native          \" nd 1h\n"
                                              "2 docs/\tdirectory\n"
                                              "2 notes.seq\n"
                                              "%1 Picture.usr\tgeoWrite document V2.1\n"
                                              "%2 blocks free.\n")
                                          .arg(geosBlocks)
                                          .arg(free));
        QCOMPARE(listed(image(root + "/DOCS")), QString("0 \"docs            \" sd 1h\n"
                                                        "2 old/\tdirectory\n"
                                                        "2 report.seq\n"
                                                        "%1 blocks free.\n")
                                                    .arg(free));
        for (const auto& [path, bytes] :
             {std::pair{QString("/notes.seq"), kNotes}, std::pair{QString("/docs/report"), kReport},
              std::pair{QString("/Docs/OLD/draft.seq"), kDraft}}) {
            const Run run = textconvert({"--copy", image(root + path)});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.out, bytes);
        }
        // Its text, and the picture a text document cannot show.
        const Run document = textconvert({"--document", image(root + "/Picture.usr")});
        QCOMPARE(QString::fromUtf8(document.err), "textconvert: " + image(root + "/Picture.usr") +
                                                      ": warning: not shown: 1 picture\n");
        QVERIFY2(document.out.startsWith("Look:"), document.out.constData());

        const QByteArray bytes = readFile(image(root.section('/', 0, 0)));
        auto top = opened(root.section('/', 0, 0), bytes);
        const auto directory =
            root.contains('/') ? folderOf(*top, root.section('/', 1)) : std::move(top);
        QVERIFY(directory && directory->check());
        const auto picture = directory->find("Picture");
        QVERIFY(picture);
        const auto geos = directory->readGeos(*picture);
        QVERIFY(geos);
        const GeosFile made = pictureFile();
        QCOMPARE(geos->info, made.info);
        QVERIFY(geos->records == made.records);
        QCOMPARE(geos->name(), QByteArray("Picture"));
        // A file read through the listing is the CVT of the GEOS file.
        const GeosFile travelled = cvt::read(*directory->read(*picture))->file;
        QVERIFY(travelled.records == geos->records);
        QCOMPARE(travelled.info, geos->info);
        const auto old = folderOf(*directory, "docs/old");
        QVERIFY(old);
        QCOMPARE(old->folders().size(), 0);
        QCOMPARE(*old->read(*old->find("draft")), kDraft);
    }

    // Paths name folders in an image on every way in: the image is the first file on the path
    // of a kind that holds folders; what follows is the folder and, for an entry, its name.
    void placesOfPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("an entry of a partition") << "mixed.d4m/texts/readme.seq"
                                                 << "mixed.d4m"
                                                 << "texts"
                                                 << "readme.seq";
        QTest::newRow("in directories") << "mixed.d4m/native/docs/old/draft"
                                        << "mixed.d4m"
                                        << "native/docs/old"
                                        << "draft";
        QTest::newRow("a partition itself") << "mixed.d4m/texts"
                                            << "mixed.d4m"
                                            << ""
                                            << "texts";
        QTest::newRow("doubled slashes") << "archive.dnp//docs//report"
                                         << "archive.dnp"
                                         << "docs"
                                         << "report";
        QTest::newRow("an entry of a dnp") << "archive.dnp/notes"
                                           << "archive.dnp"
                                           << ""
                                           << "notes";
    }
    void placesOfPaths() {
        QFETCH(QString, path);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const Location where = Location::ofPath(image(path), fileLayer);
        QVERIFY(where.inDiskImage());
        QCOMPARE(where.path(), image(file));
        QCOMPARE(where.folder(), folder);
        QCOMPARE(where.name(), name);
        QCOMPARE(where.imagePlace(), folder.isEmpty() ? image(file) : image(file + "/" + folder));
        const auto place = imagePlaceOf(where.imagePlace(), fileLayer);
        QVERIFY(place);
        QCOMPARE(place->image, image(file));
        QCOMPARE(place->folder, folder);
    }

    // A D1M with error bytes: a file whose sector the dump marks, in an emulated and in a
    // native partition, is listed and read with a warning that names the partition's own
    // sector; its bytes are still read.
    void errorBytesAreWarned() {
        NativeDisk disk(4, "NATIVE", "ND");
        disk.addFile(NativeDisk::kRoot, "NOTES", 1, kNotes);
        QByteArray bytes = cmdLayout::image(
            40, {{cmdLayout::Emulated1581, "WORK", 1600, readFile(image("work.d81"))}}, true);
        const auto work = opened("w.d1m", bytes);
        const auto letter = (*work->folder("work"))->find("letter.seq");
        QVERIFY(letter);
        const auto d81 = opened("work.d81", readFile(image("work.d81")));
        const DiskImage::Entry& file =
            dynamic_cast<const DiskImageContainer&>(*d81).directoryEntry(*d81->find("letter.seq"));
        // The file's first sector, in the D81 the partition starts with.
        const qsizetype sector = (file.track - 1) * 40 + file.sector;
        bytes[cmdLayout::dataBytes(40) + sector] = char(0x05);
        QVERIFY(writeFile(at("w.d1m"), bytes));
        const QString warning =
            QString("warning: sector %1/%2 had error 23 (data checksum); its bytes are as the "
                    "dump holds them")
                .arg(file.track)
                .arg(file.sector);
        const Run list = textconvert({"--list", at("w.d1m/work")});
        QCOMPARE(QString::fromUtf8(list.err),
                 "textconvert: " + at("w.d1m/work/letter.seq") + ": " + warning + "\n");
        const Run read = textconvert({"--copy", at("w.d1m/work/letter")});
        QCOMPARE(read.out, kLetter);
        QCOMPARE(QString::fromUtf8(read.err),
                 "textconvert: " + at("w.d1m/work/letter") + ": " + warning + "\n");

        // A native partition's error bytes are its own sectors', after its tracks.
        QByteArray nativeBytes =
            cmdLayout::image(40, {{cmdLayout::Native, "NATIVE", 512, disk.bytes}}, true);
        nativeBytes[cmdLayout::dataBytes(40) + 35] = char(0x09); // 1/35, NOTES's first sector
        QVERIFY(writeFile(at("n.d1m"), nativeBytes));
        const Run nativeList = textconvert({"--list", at("n.d1m/native")});
        QCOMPARE(QString::fromUtf8(nativeList.err),
                 "textconvert: " + at("n.d1m/native/notes.seq") +
                     ": warning: sector 1/35 had error 27 (header checksum); its bytes are as "
                     "the dump holds them\n");
    }

    // What cannot be read is refused with what is wrong, the rest of the image still read: sizes
    // of no kind, partitions that run past the image, are of no disk's size or of a kind not
    // read, a table that is none, links and directories that leave the partition or loop.
    void damagedImagesAreRefused() {
        const QByteArray empty81 = readFile(image("empty.d81"));
        const auto d1m = [&](QList<Partition> partitions) {
            return cmdLayout::image(40, partitions);
        };
        QByteArray noSystem = d1m({{cmdLayout::Emulated1581, "WORK", 1600, empty81}});
        noSystem[80 * 40 * 256 + 8 * 256 + 2] = char(cmdLayout::Emulated1581);
        NativeDisk leaving(4, "NATIVE", "ND");
        leaving.addFile(NativeDisk::kRoot, "BAD", 1, kNotes);
        leaving.at({1, 35})[0] = char(200); // NOTES's first sector links to track 200
        // LOOP holds BACK, a directory whose header is the root's; FAR's header is off the disk.
        NativeDisk looping(4, "NATIVE", "ND");
        looping.addFile(NativeDisk::kRoot, "FINE", 1, kDraft);
        const auto loop = looping.addDirectory(NativeDisk::kRoot, "LOOP");
        looping.addDirectory(NativeDisk::kRoot, "FAR");
        looping.entry(looping.slot(loop), 0x86, NativeDisk::kRoot, "BACK", 2);
        looping.at({1, 34})[32 * 2 + 3] = char(99);
        NativeDisk circle(4, "NATIVE", "ND");
        circle.at({1, 34})[0] = 1, circle.at({1, 34})[1] = 34; // the directory links to itself

        const struct {
            QString name;
            QByteArray bytes;
            QString path; // listed, or read with read set
            QString failing;
            QString reason;
            bool read = false;
        } cases[] = {
            {"short.d1m", QByteArray(829000, 0), "short.d1m", "short.d1m",
             "829,000 bytes is no D1M: a D1M holds 829,440 bytes, or 832,680 with its error "
             "bytes"},
            {"long.D4M", QByteArray(3330721, 0), "long.D4M", "long.D4M",
             "3,330,721 bytes is no D4M: a D4M holds 3,317,760 bytes, or 3,330,720 with its "
             "error bytes"},
            {"odd.dnp", QByteArray(100000, 0), "odd.dnp", "odd.dnp",
             "100,000 bytes is no DNP: a DNP holds whole tracks of 65,536 bytes, 1 to 255 of "
             "them (at most 16,711,680 bytes)"},
            {"table.d1m", noSystem, "table.d1m", "table.d1m",
             "The disk image is damaged: its partition table (track 81, sectors 8 to 11) does "
             "not start with the system partition"},
            {"past.d1m", d1m({{cmdLayout::Emulated1581, "PAST", 1600, empty81, 100}}),
             "past.d1m/past", "past.d1m/past",
             "The disk image is damaged: the partition \"past\" runs past the image: it takes "
             "blocks 100 to 1,699, and the image holds 1,600 blocks before its system partition"},
            {"size.d1m", d1m({{cmdLayout::Emulated1541, "SMALL", 300, {}}}), "size.d1m/small",
             "size.d1m/small",
             "The disk image is damaged: the 1541 partition \"small\" has 300 blocks, not the "
             "342 of a 1541 disk"},
            {"kind.d1m", d1m({{7, "FOREIGN", 100, {}}}), "kind.d1m/foreign", "kind.d1m/foreign",
             "The partition \"foreign\" is of type 7, which this program does not read: it reads "
             "native, 1541, 1571 and 1581 partitions"},
            {"tiny.d1m", d1m({{cmdLayout::Native, "TINY", 100, {}}}), "tiny.d1m/tiny",
             "tiny.d1m/tiny",
             "The disk image is damaged: the native partition \"tiny\" has 100 blocks, fewer "
             "than the 128 of one track"},
            {"chain.dnp", leaving.bytes, "chain.dnp/bad.seq", "chain.dnp/bad.seq",
             "The disk image is damaged: the chain of \"bad.seq\" leaves the disk", true},
            {"loop.dnp", looping.bytes, "loop.dnp/loop/back", "loop.dnp/loop/back",
             "The disk image is damaged: the directory \"back\" loops: it leads back to a "
             "directory it is in"},
            {"far.dnp", looping.bytes, "far.dnp/far", "far.dnp/far",
             "The disk image is damaged: the header of the directory \"far\" leaves the disk"},
            {"circle.dnp", circle.bytes, "circle.dnp", "circle.dnp",
             "The disk image is damaged: the directory loops"},
            {"missing.dnp", looping.bytes, "missing.dnp/gone", "missing.dnp/gone",
             "No folder \"gone\" in the DNP disk image"},
            {"file.dnp", looping.bytes, "file.dnp/loop", "file.dnp/loop",
             "\"loop\" is a folder of the DNP disk image, not a file", true},
        };
        for (const auto& c : cases) {
            QVERIFY(writeFile(at(c.name), c.bytes));
            const Run run = textconvert({c.read ? "--copy" : "--list", at(c.path)});
            QCOMPARE(QString::fromUtf8(run.err),
                     "textconvert: " + at(c.failing) + ": " + c.reason + "\n");
            QCOMPARE(run.status, 1);
        }
        // The image that holds a damaged partition still lists it, with what is wrong, and
        // reads its other partitions.
        QVERIFY(
            writeFile(at("two.d2m"),
                      cmdLayout::image(
                          80, {{cmdLayout::Emulated1581, "GOOD", 1600, readFile(image("work.d81"))},
                               {cmdLayout::Emulated1581, "PAST", 1600, empty81, 2000}})));
        const Run two = textconvert({"--list", at("two.d2m")});
        QCOMPARE(two.out, "3200 good/\t1581 partition\n3200 past/\t1581 partition\n");
        QCOMPARE(QString::fromUtf8(two.err),
                 "textconvert: " + at("two.d2m/past") +
                     ": warning: cannot be entered: The disk image is damaged: the partition "
                     "\"past\" runs past the image: it takes blocks 2,000 to 3,599, and the image "
                     "holds 3,200 blocks before its system partition\n");
        QCOMPARE(textconvert({"--copy", at("two.d2m/good/letter")}).out, kLetter);
    }

    // Every write into a CMD image, any of its partitions or directories, or a DNP is refused
    // with the reason, and the image stays byte for byte.
    void everyWriteIsRefused() {
        QVERIFY(writeFile(at("in"), "new text\r"));
        const QString cmd = CmdDisk::readOnly();
        const QString dnp = "A DNP disk image is read only: this program lists and reads its "
                            "files, and writes none";
        const struct {
            QStringList arguments;
            QString image, reason;
        } refused[] = {
            {{"--copy", "@in", "-o", "#mixed.d4m/texts/new.seq"}, "mixed.d4m", cmd},
            {{"--copy", "@in", "-o", "#mixed.d4m/texts/readme.seq"}, "mixed.d4m", cmd},
            {{"--copy", "@in", "-o", "#mixed.d4m/native/docs/new"}, "mixed.d4m", cmd},
            {{"--copy", "@in", "-o", "#mixed.d4m/new.seq"}, "mixed.d4m", cmd},
            {{"--copy", "@in", "-o", "#archive.dnp/docs/report.seq"}, "archive.dnp", dnp},
            {{"--make-document", "geowrite", "@in", "-o", "#archive.dnp/Letter"},
             "archive.dnp",
             dnp},
        };
        const QByteArray mixed = readFile(image("mixed.d4m")),
                         archive = readFile(image("archive.dnp"));
        for (const auto& c : refused) {
            QStringList typed = c.arguments;
            for (QString& argument : typed)
                if (argument.startsWith('@'))
                    argument = at(argument.mid(1));
                else if (argument.startsWith('#'))
                    argument = image(argument.mid(1));
            const Run run = textconvert(typed);
            QCOMPARE(QString::fromUtf8(run.err),
                     "textconvert: " + image(c.image) + ": " + c.reason + "\n");
            QCOMPARE(run.status, 1);
            QCOMPARE(readFile(image("mixed.d4m")), mixed);
            QCOMPARE(readFile(image("archive.dnp")), archive);
        }
        // The models refuse alike, at every depth, a GEOS file too.
        const auto disk = opened("mixed.d4m", mixed);
        for (const QString& path : {QString("texts"), QString("native"), QString("native/docs")}) {
            auto inner = folderOf(*disk, path);
            QVERIFY(inner);
            QCOMPARE(inner->writeRefusal(), cmd);
            QCOMPARE(inner->writeNamed("new.seq", "x").error(), cmd);
            QCOMPARE(inner->writeGeosNamed("Picture", pictureFile()).error(), cmd);
        }
        QCOMPARE(disk->writeNamed("new.seq", "x").error(), cmd);
    }

    // The chooser enters a CMD image as a folder of partitions, a partition as a folder of its
    // files and a native one's directories, and goes back up the chain; a file picked in a
    // directory opens with its whole path in the status line; a save into one is refused.
    void theChooserEntersPartitionsAndDirectories() {
        user->click("Command6");
        QVERIFY(user->openDirectory(image("mixed.d4m")));
        DirectoryList* folders = user->chooser().Dir1;
        const auto itemNamed = [&](const QString& name) {
            const auto found = folders->findItems("  " + name, Qt::MatchEndsWith);
            return found.isEmpty() ? nullptr : found.first();
        };
        for (const char* partition : {"geos", "texts", "work", "native", "programs"})
            QVERIFY2(itemNamed(partition), partition);
        QCOMPARE(itemNamed("native")->data(kToolTipDetailRole).toString(),
                 QString("native partition"));
        user->chooser().cboExtension->setCurrentIndex(0);
        QCOMPARE(user->chooser().File1->count(), 0);

        const auto enter = [&](const QString& name) {
            folders->setCurrentItem(itemNamed(name));
            QTest::keyClick(folders, Qt::Key_Return);
        };
        enter("native");
        enter("docs");
        enter("old");
        const QString old = image("mixed.d4m/native/docs/old");
        QCOMPARE(folders->path(), asShown(old));
        QCOMPARE(user->chooser().lblDir->text(), asShown(old));
        // The chain runs through the image and each folder in it, each a step deeper.
        for (const char* step : {"mixed.d4m", "native", "docs", "old"})
            QVERIFY2(itemNamed(step), step);
        QVERIFY(folders->row(itemNamed("native")) < folders->row(itemNamed("docs")));
        QVERIFY(user->pickFile("draft.seq"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), kDraft);
        QCOMPARE(user->status(), asShown(old + "/draft.seq") + "  1");

        // Up to the image again by its place in the chain, and into an emulated partition.
        user->click("Command6");
        user->chooser().cboExtension->setCurrentIndex(0);
        enter("mixed.d4m");
        QCOMPARE(folders->path(), asShown(image("mixed.d4m")));
        enter("texts");
        QCOMPARE(user->chooser().File1->count(), 2);
        QVERIFY(user->pickFile("readme.seq"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), kReadme);

        // A save into the partition is refused with the reason, the image as it was.
        const QByteArray before = readFile(image("mixed.d4m"));
        main->txtRightPane->setBytes("new");
        user->click("Command4");
        QCOMPARE(folders->path(), asShown(image("mixed.d4m/texts")));
        user->typeName("new");
        ModalAnswerer answerer;
        answerer.pressOk();
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen[0].details.contains(CmdDisk::readOnly()),
                 qPrintable(answerer.seen[0].details));
        QCOMPARE(readFile(image("mixed.d4m")), before);
    }

    // A damaged partition is shown with what is wrong and is not entered; the chooser says why
    // and stays where it was.
    void theChooserRefusesADamagedPartition() {
        QVERIFY(
            writeFile(at("two.d2m"),
                      cmdLayout::image(80, {{cmdLayout::Emulated1581, "PAST", 1600, {}, 2000}})));
        user->click("Command6");
        QVERIFY(user->openDirectory(at("two.d2m")));
        DirectoryList* folders = user->chooser().Dir1;
        QListWidgetItem* past = folders->findItems("past", Qt::MatchEndsWith).value(0);
        QVERIFY(past);
        QVERIFY(past->data(kToolTipDetailRole)
                    .toString()
                    .contains("Warning: The disk image is "
                              "damaged: the partition"));
        folders->setCurrentItem(past);
        ModalAnswerer answerer;
        answerer.pressOk();
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen[0].details.contains("runs past the image"),
                 qPrintable(answerer.seen[0].details));
        QCOMPARE(folders->path(), asShown(at("two.d2m")));
    }

    // A folder in an image given on a shell start opens the chooser inside it; a file in one
    // opens in the pane, and so does one dropped on it.
    void shellStartsAndDrops() {
        main->openFromShell({image("archive.dnp/docs")});
        frmFindSave* chooser = main->findSave();
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->Dir1->path(), asShown(image("archive.dnp/docs")));
        chooser->cboExtension->setCurrentIndex(0);
        QCOMPARE(chooser->File1->count(), 1);
        QCOMPARE(chooser->File1->item(0)->text(), QString("report.seq"));
        chooser->cmdCancel->click();

        main->openFromShell({image("mixed.d4m/native/docs/report.seq")});
        QCOMPARE(main->txtRightPane->bytes(), kReport);

        QVERIFY(drive::dropFiles(main->txtRightPane, {image("mixed.d4m/work/letter.seq")}));
        QCOMPARE(main->txtRightPane->bytes(), kLetter);
    }
};

QTEST_MAIN(CmdImagesTest)
#include "tst_cmd_images.moc"
