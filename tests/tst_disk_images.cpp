// Files inside D64, D71 and D81 images, through the chooser and the file layer, checked against
// images made by cc1541 and extracted by cbmconvert, tools written by others; and inside the
// PET's D80 and D82 images, which neither tool makes nor reads, built here from their layout.
#include "Cbmconvert.h"
#include "Cc1541.h"
#include "ChooserDriver.h"
#include "CountingFileLayer.h"
#include "GcrBytes.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "PetDiskLayout.h"
#include "ProgramRun.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "disk/DiskImage.h"
#include "disk/G64Image.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>
#include <memory>
#include <unistd.h>

namespace {
// Gives nothing when the suffix and size name no kind or when the bytes are refused, and drops the
// reason. Tests that need the reason call DiskImage::fromBytes or go through the file layer
// instead. The kind comes from the name and the byte count together, so a file with the right
// suffix and a wrong length already stops at the first check.
std::optional<DiskImage> load(const QString& path) {
    const QByteArray bytes = readFile(path);
    const auto kind = DiskImage::kindOf(path, bytes.size());
    if (!kind)
        return std::nullopt;
    auto image = DiskImage::fromBytes(bytes, *kind);
    if (!image)
        return std::nullopt;
    return std::move(*image);
}

// Verifies that a step succeeded, and shows the reason it gave when it did not.
#define VERIFY_SUCCEEDS(step)                                                                      \
    do {                                                                                           \
        const auto done_ = (step);                                                                 \
        QVERIFY2(done_.ok(), qPrintable(done_.ok() ? QString() : done_.error()));                  \
    } while (false)

bool isPet(DiskImage::Kind kind) {
    return kind == DiskImage::Kind::D80 || kind == DiskImage::Kind::D82;
}

// Where a sector lies in an image of that kind.
qsizetype offsetOf(DiskImage::Kind kind, int track, int sector) {
    // The number of sectors on one track. t is a copy, so folding a D71's second side onto the
    // first changes nothing for the caller: track 36 counts as track 1 and gives 21, while track
    // 36 of a 40-track D64 is not folded and gives 17.
    auto sectors = [&](int t) {
        if (kind == DiskImage::Kind::D81)
            return 40;
        if (isPet(kind))
            return petDisk::sectorsOf(t);
        if (kind == DiskImage::Kind::D71 && t > 35)
            t -= 35;
        return t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
    };
    // Tracks count from 1 and sectors from 0, so the sum runs over the whole tracks before this
    // one. Track 18 sector 1 of a D64 lies behind 17 tracks of 21 sectors, 357 in all, which gives
    // 357 * 256 + 256 = 91648. Neither number is checked against the disk's size.
    qsizetype offset = 0;
    for (int t = 1; t < track; ++t)
        offset += sectors(t) * 256;
    return offset + sector * 256;
}

// Where a track's free count and the bitmap of one of its sectors lie.
qsizetype countOf(DiskImage::Kind kind, int track) {
    // Five bytes belong to a track here, its count and four bytes of bitmap, from byte 6 of the
    // BAM sector on. Track 51 gives sector 3 and byte 6; track 154 gives sector 9 and byte 6 + 5 *
    // 3 = 21.
    if (isPet(kind)) // 50 tracks a BAM sector, the sectors 38/0, 38/3, 38/6 and 38/9
        return offsetOf(kind, 38, 3 * ((track - 1) / 50)) + 6 + 5 * ((track - 1) % 50);
    // Six bytes belong to a track, the count and five bytes for 40 sectors, from byte 16 on.
    // Sector 40/1 holds tracks 1 to 40 and 40/2 the rest, so track 60 is the twentieth in 40/2 and
    // its count lies at byte 16 + 6 * 19 = 130.
    if (kind == DiskImage::Kind::D81)
        return offsetOf(kind, 40, track <= 40 ? 1 : 2) + 0x10 + 6 * ((track - 1) % 40);
    // The second side of a D71 keeps its counts apart from its bitmaps: the counts lie one byte a
    // track in 18/0, from byte 0xDD for track 36 on. bitOf therefore needs its own case for these
    // tracks.
    if (track > 35)
        return offsetOf(kind, 18, 0) + 0xDD + track - 36;
    // On the first side a track has four bytes, its count and three of bitmap, and track 1 starts
    // at byte 4.
    return offsetOf(kind, 18, 0) + 4 * track;
}
qsizetype bitOf(DiskImage::Kind kind, int track, int sector) {
    // The bitmaps of tracks 36 to 70 lie in 53/0 without counts between them, three bytes a track.
    // In the other cases the bitmap follows the count directly. Eight sectors share a byte, lowest
    // sector in the lowest bit: sector 17 is bit 1 of the third byte.
    if (kind == DiskImage::Kind::D71 && track > 35)
        return offsetOf(kind, 53, 0) + 3 * (track - 36) + sector / 8;
    return countOf(kind, track) + 1 + sector / 8;
}
// The sectors of a chain as its links give them.
QList<std::pair<int, int>> chainIn(const QByteArray& bytes, DiskImage::Kind kind, int track,
                                   int sector) {
    QList<std::pair<int, int>> chain;
    // A link to track 0 ends the chain. The limit of 4000 sectors ends the walk when the links of
    // a damaged image run in a circle, so a test gets a long list back and does not hang. The
    // links are followed without a range check, so they must point inside the image.
    while (track != 0 && chain.size() < 4000) {
        chain.append({track, sector});
        const qsizetype at = offsetOf(kind, track, sector);
        // The cast matters where char is signed: track 154 would otherwise come out as -102 and
        // lead to a wrong offset. In a last sector the second byte is not a sector number but the
        // position of the last used byte; the loop ends before it could be taken for one.
        track = std::uint8_t(bytes[at]);
        sector = std::uint8_t(bytes[at + 1]);
    }
    return chain;
}

// Where an entry's 32 bytes start. The tests count from there: the type at 2, the first track and
// sector at 3 and 4, the name from 5 to 20 and the block count at 30, low byte first. Bytes 0 and
// 1 of the first entry are the link of the directory sector itself.
qsizetype entryAt(DiskImage::Kind kind, const DiskImage::Entry& entry) {
    return offsetOf(kind, entry.directoryTrack, entry.directorySector) + 32 * entry.slot;
}

// A set bit means free. The track's count is left alone, so a caller that wants a consistent BAM
// has to change it too, as PetDisk::use does, while the damage tests use the two separately.
void setFreeBit(QByteArray& bytes, DiskImage::Kind kind, int track, int sector, bool free) {
    char& bits = bytes[bitOf(kind, track, sector)];
    bits = char(free ? bits | (1 << (sector % 8)) : bits & ~(1 << (sector % 8)));
}

// A D80 or D82 as the 8050's format describes it, blank as it formats it, with files added: the
// directory runs from 39/1 three sectors at a time. Each file's chain runs from where the test
// puts it, one sector after the other, on up the tracks.
struct PetDisk {
    DiskImage::Kind kind;
    QByteArray bytes;
    // The sectors of track 39 that hold the directory, in chain order. The last of them is where
    // the next entry goes, and its position in the list must match the links written into the
    // bytes.
    QList<int> directory{1};
    // Counts the entries written, those that are no files included, since they take a slot as
    // well. It gives both the slot within a sector and the moment when a new sector is needed.
    int entries = 0;

    explicit PetDisk(DiskImage::Kind k)
        : kind(k), bytes(petDisk::blank(k == DiskImage::Kind::D82)) {}
    void use(int track, int sector) {
        // The bit and the count change together to keep the BAM consistent. The sector has to be
        // free beforehand: using it twice would leave the bitmap as it is but lower the count
        // again.
        setFreeBit(bytes, kind, track, sector, false);
        --bytes[countOf(kind, track)];
    }
    // A directory entry with that type byte; a closed file's chain from track/sector.
    void add(const QByteArray& name, int typeByte, const QByteArray& data, int track = 0,
             int sector = 0) {
        // Eight entries fill a sector, so the ninth finds entries at 8 with one sector in the list
        // and opens 39/4. The old sector gets the link, the new one becomes the end of the chain,
        // and its block is marked used. This has to come before the entry's address is worked out,
        // which relies on the last sector of the list.
        if (entries == 8 * directory.size()) {
            const int next = directory.last() + 3;
            bytes[offsetOf(kind, 39, directory.last())] = 39;
            bytes[offsetOf(kind, 39, directory.last()) + 1] = char(next);
            bytes[offsetOf(kind, 39, next) + 1] = char(0xFF);
            directory.append(next);
            use(39, next);
        }
        // The counter moves on here, so an entry without a chain has taken its slot by the time
        // the method returns early. Slot 0 to 7 comes from the remainder: the ninth entry, number
        // 8, goes to slot 0 of the new sector.
        char* e = bytes.data() + offsetOf(kind, 39, directory.last()) + 32 * (entries++ % 8);
        e[2] = char(typeByte);
        e[3] = char(track);
        e[4] = char(sector);
        // The name field is 16 bytes, padded with 0xA0. Filling it first and copying over it
        // leaves the padding behind a short name; a name longer than 16 bytes would run on into
        // the bytes after the field, so the tests keep within it.
        std::fill(e + 5, e + 21, char(0xA0));
        std::copy(name.begin(), name.end(), e + 5);
        // Track 0 stands for an entry without a chain, as the scratched and deleted ones have. It
        // takes no data blocks, so the BAM changes only if a directory sector was opened for it.
        if (track == 0)
            return;
        // A sector carries 254 bytes after its two link bytes, and the count rounds up: 254 bytes
        // take one block, 255 take two. An empty file still takes one, which is how the entry that
        // was left open comes to hold a block.
        const qsizetype blocks = std::max<qsizetype>(1, (data.size() + 253) / 254);
        e[30] = char(blocks & 0xFF);
        e[31] = char(blocks >> 8);
        for (qsizetype i = 0; i < blocks; ++i) {
            use(track, sector);
            char* out = bytes.data() + offsetOf(kind, track, sector);
            const QByteArray part = data.mid(i * 254, 254);
            std::copy(part.begin(), part.end(), out + 2);
            // The position moves on before the link is written, because the link names the sector
            // that follows. Past a track's last sector it goes to sector 0 of the next track, with
            // no check for tracks 38 and 39 or for sectors already taken, so a test has to start
            // its files where the run stays clear of them.
            if (++sector == petDisk::sectorsOf(track)) {
                ++track;
                sector = 0;
            }
            // The last block links to track 0 and gives the position of its last used byte instead
            // of a sector: 254 bytes give 255, one byte gives 2. A file that ends on the disk's
            // last sector moves track past the end above, but that value is dropped here.
            out[0] = char(i + 1 < blocks ? track : 0);
            out[1] = char(i + 1 < blocks ? sector : part.size() + 1);
        }
    }
};

// The tool tip a list shows over an entry.
QString toolTipAt(QListWidget* list, QListWidgetItem* entry) {
    const QPoint at = list->visualItemRect(entry).center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
} // namespace

class DiskImagesTest : public QObject, MainWindowFixture<CountingFileLayer> {
    Q_OBJECT
    // A name in the tree as a place, as a drop or the command line gives it.
    Location place(const QString& name) const { return Location::ofPath(at(name), fileLayer); }

private slots:
    void init() { showWindowInFreshTree(); }
    void cleanup() { closeWindowAndTree(); }

    void namesAndTypes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("listed");
        QTest::newRow("plain") << QByteArray("HELLO") << 1 << "hello.seq";
        // The literal is split after the escape because a hex escape takes as many hex digits as
        // follow, and the E of ETTER is one. The code 0xCC is a shifted L, which lists as a
        // capital, while the unshifted letters list in lower case.
        QTest::newRow("shifted") << QByteArray("\xcc"
                                               "ETTER")
                                 << 1 << "Letter.seq";
        QTest::newRow("prg") << QByteArray("GAME") << 2 << "game.prg";
        // A slash would read as a separator in a path that goes on behind the image's name, so it
        // lists as its code in braces. The control code in the next row has no character to show
        // and lists the same way.
        QTest::newRow("separator") << QByteArray("A/B") << 3 << "a{$2f}b.usr";
        QTest::newRow("control") << QByteArray("X\x05") << 4 << "x{$05}.rel";
    }
    void namesAndTypes() {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(QString, listed);
        QCOMPARE(commodoreNames::listedNameOf(name, type), listed);
        // The way back from the listed name is checked for plain names of the types SEQ, PRG and
        // USR. Names with a code in braces and the REL type are left out here;
        // listedNamesWriteBackToTheirEntry covers the braces through real writes.
        if (!listed.contains('{') && type != 4) {
            const auto back = commodoreNames::nameAndTypeOf(listed);
            QVERIFY2(back, qPrintable(back ? QString() : back.error()));
            QCOMPARE(back->first, name);
            QCOMPARE(back->second, type);
        }
    }

    // Every file of images that cc1541 made reads back byte for byte, and opens through the
    // chooser as a file in a folder does.
    void readsImagesMadeByAnotherTool_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("errorBytes");
        QTest::newRow("d64") << "disk.d64" << QStringList() << false;
        // Some D64 images carry one more byte for each sector. The test appends them itself, 683
        // bytes to 174848, and the files must list and read just as without them.
        QTest::newRow("d64 with error bytes") << "disk.d64" << QStringList() << true;
        QTest::newRow("d64 40 tracks") << "disk.d64" << QStringList{"-4"} << false;
        QTest::newRow("d71") << "disk.d71" << QStringList() << false;
        QTest::newRow("d81") << "disk.d81" << QStringList() << false;
    }
    void readsImagesMadeByAnotherTool() {
        QFETCH(QString, image);
        QFETCH(QStringList, options);
        QFETCH(bool, errorBytes);
        // Enough data that a 40-track disk goes past track 35 and a D71 onto its second side.
        QMap<QString, QByteArray> files{{"tiny.seq", pattern(1, 1)},
                                        {"one.seq", pattern(254, 2)},
                                        {"Two.seq", pattern(255, 3)},
                                        {"big.seq", pattern(40960, 4)}};
        // A file of 40960 bytes takes 162 blocks. With three fill files and past35 the 40-track
        // disk holds 731 blocks, more than the 664 that tracks 1 to 35 offer beside the directory.
        // With five the D71 holds 976, more than its first side. Two leave a plain D64 at 490, so
        // they fit.
        const int fill = !image.endsWith("d64") ? 5 : options.isEmpty() ? 2 : 3;
        for (int i = 0; i < fill; ++i)
            files.insert(QString("fill%1.seq").arg(i), pattern(40960, 10 + i));
        if (!options.isEmpty())
            files.insert("past35.seq", pattern(20000, 20));
        QStringList arguments = options;
        arguments << "-n"
                  << "TEST"
                  << "-i"
                  << "01";
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // The file on the host gets a prefix, and cc1541 is given the name without its .seq
            // suffix together with the type SEQ. The listed name then has to be put together again
            // from name and type to match the key in the map.
            const QString source = "src-" + it.key();
            QVERIFY(writeFile(at(source), it.value()));
            QString name = it.key().chopped(4);
            arguments << "-T"
                      << "SEQ"
                      << "-f" << name << "-w" << source;
        }
        arguments << image;
        CC1541(tree.path(), arguments);
        if (errorBytes) {
            QByteArray bytes = readFile(at(image));
            QVERIFY(writeFile(at(image), bytes + QByteArray(683, '\x01')));
        }
        const auto disk = load(at(image));
        QVERIFY(disk);
        const auto listed = disk->files();
        QVERIFY2(listed, qPrintable(listed ? QString() : listed.error()));
        // The equal counts and the lookup of each listed name work together: the first finds a
        // file that is missing from the list, the second one that should not be there or is listed
        // under another name.
        QCOMPARE(listed->size(), files.size());
        for (const DiskImage::Entry& entry : *listed) {
            QVERIFY2(files.contains(entry.listedName), qPrintable(entry.listedName));
            QCOMPARE(*disk->read(entry), files[entry.listedName]);
        }
        // The image in the chooser: listed after the folders, entered, its files picked.
        user->click("Command6");
        QVERIFY(user->openDirectory(tree.path()));
        QVERIFY(!user->chooser().Dir1->findItems(image, Qt::MatchEndsWith).isEmpty());
        QVERIFY(user->openDirectory(at(image)));
        QCOMPARE(user->chooser().lblDir->text(), at(image));
        // The count below is compared with the number of files put in, so the filter on the
        // extension must be one that lets them all through.
        user->chooser().cboExtension->setCurrentIndex(0);
        QCOMPARE(user->chooser().File1->count(), files.size());
        QVERIFY(user->pickFile("Two.seq"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), files["Two.seq"]);
        QCOMPARE(user->petCount(), QString(" 255 Bytes"));
        QCOMPARE(user->status(), at(image) + "/Two.seq  1");
    }

    // A path becomes an entry in an image only where its folder part is a regular file named
    // as one; places compose with one '/' whatever the folder ends in.
    void placesOfPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file"); // the file's or the image's path
        QTest::addColumn<QString>("name");
        using K = Location::Kind;
        QTest::newRow("entry") << "disk.d64/a.seq" << int(K::ImageEntry) << "disk.d64"
                               << "a.seq";
        // DISK.D81 holds just five bytes in this test and is an image entry all the same. A place
        // is settled by the suffix and by there being a regular file; size and content are checked
        // when the image is read.
        QTest::newRow("upper-case suffix") << "DISK.D81/x" << int(K::ImageEntry) << "DISK.D81"
                                           << "x";
        QTest::newRow("the image itself") << "disk.d64" << int(K::File) << "disk.d64"
                                          << "";
        // Here dir.d64 is a real folder, so what follows is an ordinary file in it. Going by the
        // suffix alone would make the files of such a folder unreachable.
        QTest::newRow("folder named as an image") << "dir.d64/a" << int(K::File) << "dir.d64/a"
                                                  << "";
        // Without a file of that name there is no image to look into, and the whole path stays a
        // plain one. The error for it is then that of a missing file.
        QTest::newRow("missing image") << "gone.d64/a" << int(K::File) << "gone.d64/a"
                                       << "";
        QTest::newRow("plain file") << "plain.txt" << int(K::File) << "plain.txt"
                                    << "";
        QTest::newRow("tape entry") << "tape.T64/game.prg" << int(K::ImageEntry) << "tape.T64"
                                    << "game.prg";
        QTest::newRow("lynx entry") << "pack.lnx/a" << int(K::ImageEntry) << "pack.lnx"
                                    << "a";
        QTest::newRow("pc64 file") << "note.S01" << int(K::Pc64File) << "note.S01"
                                   << "";
        QTest::newRow("a name in a pc64 file is no place")
            << "note.S01/a" << int(K::File) << "note.S01/a"
            << "";
    }
    void placesOfPaths() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QVERIFY(writeFile(at("disk.d64"), QByteArray(174848, '\0')));
        QVERIFY(writeFile(at("DISK.D81"), "short"));
        QVERIFY(QDir(tree.path()).mkpath("dir.d64"));
        for (const char* archive : {"tape.T64", "pack.lnx", "note.S01"})
            QVERIFY(writeFile(at(archive), "any bytes"));
        const Location where = place(path);
        QCOMPARE(int(where.kind()), kind);
        QCOMPARE(where.path(), at(file));
        QCOMPARE(where.name(), name);
        // Whatever the kind, text gives back the path that went in, so a place can be shown to the
        // user and parsed again.
        QCOMPARE(where.text(), at(path));
        QCOMPARE(Location::ofPath("-", fileLayer).kind(), Location::Kind::Standard);
        // Joining without a look at the folder's end would give //a for the root and a doubled
        // separator for a folder written with a slash at its end.
        QCOMPARE(Location::inFolder("/", "a").text(), QString("/a"));
        QCOMPARE(Location::inFolder(tree.path() + "/", "a").text(), at("a"));
        QCOMPARE(Location::inFolder(tree.path(), "a").text(), at("a"));
    }

    // The chooser reads an image once per visit: entering it lists its files, and the file
    // picked from that list is read from the same reading. The next visit reads it afresh, so a
    // file written into it since is listed and opens.
    void theChooserReadsAnImageOncePerVisit() {
        QVERIFY(writeFile(at("src-one"), pattern(300, 5)));
        QVERIFY(writeFile(at("src-two"), pattern(20, 6)));
        CC1541(tree.path(),
               {"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "one", "-w", "src-one", "disk.d64"});
        // Cleared after cc1541 has run and before the chooser opens, so the counts below cover the
        // chooser's own reading of the image.
        fileLayer.opened.clear();
        user->click("Command6");
        QVERIFY(user->openDirectory(at("disk.d64")));
        user->chooser().cboExtension->setCurrentIndex(0);
        QVERIFY(user->pickFile("one.seq"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), pattern(300, 5));
        // Entering the image and opening the picked file together cost one opening. A second one
        // would mean that the list and the data could come from two different states of the image.
        QCOMPARE(fileLayer.opened.value(at("disk.d64")), 1);

        CC1541(tree.path(), {"-T", "SEQ", "-f", "two", "-w", "src-two", "disk.d64"});
        // No folder is opened this time: the chooser comes back inside the image it was left in.
        // The new file can be listed only if that return reads the image again, which brings the
        // count to 2.
        user->click("Command6");
        QVERIFY(user->pickFile("two.seq"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), pattern(20, 6));
        QCOMPARE(fileLayer.opened.value(at("disk.d64")), 2);
        QCOMPARE(fileLayer.openHandles(), 0);
    }

    // What the program writes into an image, cbmconvert extracts byte for byte; a replaced file
    // frees its sectors, and the BAM agrees with every chain.
    void writesFilesThatAnotherToolExtracts_data() {
        QTest::addColumn<QString>("image");
        QTest::newRow("d64") << "disk.d64";
        QTest::newRow("d71") << "disk.d71";
        QTest::newRow("d81") << "disk.d81";
    }
    void writesFilesThatAnotherToolExtracts() {
        QFETCH(QString, image);
        QVERIFY(writeFile(at("src"), pattern(3000, 9)));
        CC1541(tree.path(),
               {"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "old", "-w", "src", image});
        // Taken with the first file already in the image, so the comparison at the end concerns
        // the blocks of Notes alone.
        const int freeBefore = load(at(image))->freeBlocks();
        const QByteArray first = pattern(20000, 5), second = pattern(600, 6);
        // Both texts go to the same name. The first takes 79 blocks and the second must free them
        // again, so any sector kept by the old version would show in the free blocks, and an entry
        // added instead of replaced would show in the file count.
        for (const QByteArray& text : {first, second}) {
            main->txtRightPane->setBytes(text);
            user->click("Command4");
            QVERIFY(user->openDirectory(at(image)));
            user->typeName("Notes");
            user->click("cmdDone");
        }
        const auto disk = load(at(image));
        VERIFY_SUCCEEDS(disk->bamAgrees());
        VERIFY_SUCCEEDS(disk->check());
        // 602 bytes take three blocks, also on a D71 whose second side cc1541 left without
        // free counts.
        QCOMPARE(disk->freeBlocks(), freeBefore - 3);
        QCOMPARE(disk->files()->size(), 2);

        const QString out = at("out");
        QVERIFY(QDir().mkpath(out));
        CBMCONVERT(out, "-N", "-d", at(image));
        // The save from the pane ends the text with a carriage return and line feed, which is
        // where the 602 bytes come from: 600 of the text and 2 of the line end.
        QCOMPARE(readFile(out + "/Notes.seq"), second + "\r\n");
        QCOMPARE(readFile(out + "/old.seq"), pattern(3000, 9));
    }

    // The PET's images by suffix, in any case, and exact size; the size of the other is none.
    void petImageKinds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refusal"); // empty: the image's kind is its suffix's
        // The sizes are whole disks of 256-byte sectors: 2083 sectors give 533248 bytes, and the
        // two sides of a D82 give 4166 sectors and 1066496 bytes.
        QTest::newRow("d80") << "disk.d80" << qint64(533248) << "";
        QTest::newRow("D82") << "DISK.D82" << qint64(1066496) << "";
        QTest::newRow("a d80 the size of a d82")
            << "disk.d80" << qint64(1066496) << "no D80 has 1066496 bytes";
        QTest::newRow("a d82 the size of a d80")
            << "disk.D82" << qint64(533248) << "no D82 has 533248 bytes";
        QTest::newRow("a d80 one byte long")
            << "disk.d80" << qint64(533249) << "no D80 has 533249 bytes";
    }
    void petImageKinds() {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        QFETCH(QString, refusal);
        // kindOfName looks at the suffix alone and so answers in the refused rows as well, which
        // lets fromBytes name the expected kind in its reason. kindOf takes the size into account
        // and gives nothing for the same rows.
        const auto named = DiskImage::kindOfName(path);
        QVERIFY(named);
        QCOMPARE(*named, path.endsWith("80") ? DiskImage::Kind::D80 : DiskImage::Kind::D82);
        QCOMPARE(DiskImage::kindOf(path, size).has_value(), refusal.isEmpty());
        const auto image = DiskImage::fromBytes(QByteArray(size, '\0'), *named);
        QCOMPARE(image.ok(), refusal.isEmpty());
        if (!refusal.isEmpty())
            QCOMPARE(image.error(), "It is not a disk image: " + refusal);
    }

    // D80 and D82 images list and read by their own geometry: files across the zones, on the
    // disk's last sector and on a D82's second side, a directory of two sectors three apart,
    // names that list alike and entries that are no file; through the command line and the
    // chooser.
    void petDisksListAndRead_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("blankFree"); // all sectors but track 39's and the BAM's
        // Track 39 has 29 sectors, and the BAM takes two sectors on a D80 and four on a D82, one
        // for 50 tracks. That leaves 2052 and 4133 blocks, the numbers the later tests start from.
        QTest::newRow("d80") << "disk.d80" << 2083 - 29 - 2;
        QTest::newRow("d82, upper-case suffix") << "DISK.D82" << 4166 - 29 - 4;
    }
    void petDisksListAndRead() {
        QFETCH(QString, image);
        QFETCH(int, blankFree);
        const bool d80 = image.endsWith("d80");
        PetDisk disk(d80 ? DiskImage::Kind::D80 : DiskImage::Kind::D82);
        struct File {
            QByteArray name;
            int type;
            QByteArray data;
            int track, sector;
            QString listed;
        };
        // The starting points are picked for the zone borders. ZONES takes 7 sectors on track 53,
        // all 25 of track 54 and 8 on track 55; SIXTY-FOUR takes 3 on each of two tracks. The
        // first two names differ in case alone, so the second is listed with ~2 to keep them
        // apart.
        QList<File> files{
            {"HELLO", 0x81, pattern(1, 1), 1, 0, "hello.seq"},
            {"\xc8"
             "ELLO",
             0x81, pattern(254, 2), 1, 1, "Hello~2.seq"},
            {"ZONES", 0x81, pattern(254 * 40, 3), 53, 20, "zones.seq"},              // 53, 54, 55
            {"SIXTY-FOUR", 0x82, pattern(254 * 5 + 9, 4), 64, 22, "sixty-four.prg"}, // 64, 65
            {"LAST", 0x83, pattern(600, 5), d80 ? 77 : 154, 20, "last.usr"}, // to the last sector
        };
        // Thirty blocks from 77/10 fill the 13 sectors left on track 77 and go on with 17 on track
        // 78, over the border between the sides. On a D80 these sectors do not exist or belong to
        // LAST, so the file is added for the D82 alone.
        if (!d80)
            files.append({"SIDE TWO", 0x81, pattern(254 * 30, 6), 77, 10, "side two.seq"});
        for (int i = 0; i < 4; ++i)
            files.append({"F" + QByteArray::number(i), 0x81, pattern(10, 7 + i), 10, i,
                          QString("f%1.seq").arg(i)});
        QByteArray listing;
        int used = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Placed between real entries, so a reader that stopped at the first entry without a
            // file would lose those behind it. Bit 7 of the type byte marks a closed file, and the
            // type 0x01 lacks it. With these three the directory has more than eight entries and
            // needs its second sector.
            if (i == 2) { // no files: scratched, deleted, and a SEQ file never closed
                disk.add("GONE", 0x00, {});
                disk.add("DELETED", 0x80, {});
                disk.add("OPEN", 0x01, {}, 20, 0);
            }
            const File& f = files[i];
            disk.add(f.name, f.type, f.data, f.track, f.sector);
            const int blocks = int((f.data.size() + 253) / 254);
            listing += QByteArray::number(blocks) + ' ' + f.listed.toLatin1() + '\n';
            used += blocks;
        }
        QCOMPARE(disk.directory.size(), 2);
        // The unclosed file is not listed, yet its one block is marked used and so is missing from
        // the free blocks. The second directory sector takes nothing away, since track 39 is not
        // part of the number to begin with.
        listing += QByteArray::number(blankFree - used - 1) + " blocks free.\n"; // OPEN's block
        QVERIFY(writeFile(at(image), disk.bytes));

        const Run list = textconvert({"--list", "--bare", at(image)});
        QCOMPARE(list.err, QByteArray());
        QCOMPARE(list.out, listing);
        for (const File& f : files) {
            const Run copy = textconvert({"--copy", at(image) + '/' + f.listed});
            QCOMPARE(copy.err, QByteArray());
            QCOMPARE(copy.out, f.data);
        }
        user->click("Command6");
        QVERIFY(user->openDirectory(tree.path()));
        QVERIFY(!user->chooser().Dir1->findItems(image, Qt::MatchEndsWith).isEmpty());
        QVERIFY(user->openDirectory(at(image)));
        user->chooser().cboExtension->setCurrentIndex(0);
        QCOMPARE(user->chooser().File1->count(), files.size());
        QVERIFY(user->pickFile("zones.seq"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), files[2].data);
        // Listing, copying and opening must leave the image as it was, down to the byte.
        QCOMPARE(readFile(at(image)), disk.bytes);
    }

    // A write into a D80 or D82 starts beside the directory at 38/1 and takes only sectors the
    // BAM had free; the ninth entry opens a directory sector three on. Nothing else of the image
    // changes but the BAM's entries of the tracks written, and a replaced file's sectors come
    // back.
    void writesIntoPetDisks_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("blankFree");
        QTest::newRow("d80") << "disk.d80" << 2052;
        QTest::newRow("d82") << "disk.d82" << 4133;
    }
    void writesIntoPetDisks() {
        QFETCH(QString, image);
        QFETCH(int, blankFree);
        const auto kind = image.endsWith("d80") ? DiskImage::Kind::D80 : DiskImage::Kind::D82;
        PetDisk disk(kind);
        // Eight files fill the slots of 39/1, so the next one has to open a new directory sector.
        // With 300 bytes each they take two blocks apiece, the 16 subtracted further down, on
        // tracks 1 to 8, away from where the new file starts.
        for (int i = 0; i < 8; ++i)
            disk.add("OLD" + QByteArray::number(i), 0x81, pattern(300, i), 1 + i, 0);
        QVERIFY(writeFile(at(image), disk.bytes));
        const QByteArray before = disk.bytes;
        const QByteArray text = pattern(254 * 40 + 7, 9); // 41 blocks
        const auto written = writeFileExactly(fileLayer, place(image + "/new.seq"), text);
        QVERIFY2(written, qPrintable(written ? QString() : written.error().reason));
        const QByteArray after = readFile(at(image));
        QCOMPARE(after.size(), before.size());

        // The new entry opens 39/4, linked from 39/1.
        QCOMPARE(after.mid(offsetOf(kind, 39, 1), 2), QByteArray("\x27\x04"));
        const qsizetype entry = offsetOf(kind, 39, 4);
        // The length is given because the bytes contain a zero, at which a plain literal would
        // end. Track 0 with 0xFF marks the last directory sector.
        QCOMPARE(after.mid(entry, 2), QByteArray("\x00\xff", 2));
        // The bytes in order are a closed SEQ file, the start at track 38 sector 1, and the name
        // in its field of 16, three letters and 13 padding bytes. The block count checked next is
        // 0x29, which is 41.
        QCOMPARE(after.mid(entry + 2, 19), QByteArray("\x81\x26\x01NEW") + QByteArray(13, '\xa0'));
        QCOMPARE(after.mid(entry + 30, 2), QByteArray("\x29\x00", 2));
        const auto chain = chainIn(after, kind, 38, 1);
        QCOMPARE(chain.size(), 41);
        // The set is built from what the write is entitled to touch: the sectors of the new chain,
        // the new directory sector, the two link bytes of 39/1 and the BAM entries of the tracks
        // concerned. The comparison below then reports the first changed byte outside it.
        QSet<qsizetype> mayChange; // the bytes this write may change
        QSet<int> tracks{39};
        for (const auto& [t, sector] : chain) {
            QVERIFY(t != 39);
            // The bit is looked up in the image as it was before the write. A look at the new
            // image alone could not tell a sector that was free from one taken away from another
            // file.
            QVERIFY2(before[bitOf(kind, t, sector)] & (1 << (sector % 8)), "a sector in use");
            QVERIFY(!(after[bitOf(kind, t, sector)] & (1 << (sector % 8))));
            tracks.insert(t);
            for (int i = 0; i < 256; ++i)
                mayChange.insert(offsetOf(kind, t, sector) + i);
        }
        for (int i = 0; i < 256; ++i)
            mayChange.insert(entry + i);
        mayChange << offsetOf(kind, 39, 1) << offsetOf(kind, 39, 1) + 1;
        // Five bytes are the count and the four bitmap bytes of a track. Track 39 is in the set
        // from the start because the new directory sector is marked used there.
        for (int t : tracks)
            for (int i = 0; i < 5; ++i)
                mayChange.insert(countOf(kind, t) + i);
        for (qsizetype i = 0; i < after.size(); ++i)
            if (!mayChange.contains(i) && after[i] != before[i])
                QFAIL(qPrintable(QString("byte %1 changed").arg(i)));
        // Every track's count is its bitmap's.
        const int last = kind == DiskImage::Kind::D80 ? 77 : 154;
        // The counts are recomputed from the bitmap over the whole disk, tracks without a write
        // included. The cast keeps the byte from being read as a negative number.
        for (int t = 1; t <= last; ++t) {
            int free = 0;
            for (int sector = 0; sector < petDisk::sectorsOf(t); ++sector)
                free += bool(after[bitOf(kind, t, sector)] & (1 << (sector % 8)));
            QCOMPARE(int(std::uint8_t(after[countOf(kind, t)])), free);
        }
        for (int i = 0; i < 8; ++i) {
            const auto read =
                readDocumentStart(fileLayer, place(image + "/old" + QString::number(i) + ".seq"),
                                  DiskImage::kLargestBytes);
            QVERIFY(read);
            QCOMPARE(read->bytes, pattern(300, i));
        }
        QCOMPARE(readDocumentStart(fileLayer, place(image + "/new.seq"), DiskImage::kLargestBytes)
                     ->bytes,
                 text);
        QVERIFY(
            textconvert({"--list", "--bare", at(image)})
                .out.endsWith("\n" + QByteArray::number(blankFree - 16 - 41) + " blocks free.\n"));

        // The name in capitals names the same entry, so the file is replaced and the directory
        // stays at nine. Five bytes need one block, and the 41 of the old version return: the free
        // blocks go from 57 to 17 below the blank disk.
        QVERIFY(writeFileExactly(fileLayer, place(image + "/NEW.SEQ"), "short"));
        const auto replaced = load(at(image));
        VERIFY_SUCCEEDS(replaced->check());
        VERIFY_SUCCEEDS(replaced->bamAgrees());
        QCOMPARE(replaced->freeBlocks(), blankFree - 16 - 1);
        QCOMPARE(replaced->files()->size(), 9);
    }

    // A D80 or D82 takes a file up to its last free block, over every track but the directory's
    // and both sides of a D82; a byte more is refused and the image stays as it was.
    void petDisksFillToTheLastBlock_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("blankFree");
        QTest::newRow("d80") << "disk.d80" << 2052;
        QTest::newRow("d82") << "disk.d82" << 4133;
    }
    void petDisksFillToTheLastBlock() {
        QFETCH(QString, image);
        QFETCH(int, blankFree);
        const PetDisk blank(image.endsWith("d80") ? DiskImage::Kind::D80 : DiskImage::Kind::D82);
        QVERIFY(writeFile(at(image), blank.bytes));
        QCOMPARE(load(at(image))->freeBlocks(), blankFree);
        QCOMPARE(load(at(image))->storedFreeBlocks(), blankFree);
        // Full blocks carry 254 bytes, so one byte more needs a block beyond the last: 2052 * 254
        // = 521208 bytes fit on a D80 and 521209 do not. The refusal has to come before the file
        // is changed, which the next comparison checks.
        const auto tooLarge = writeFileExactly(fileLayer, place(image + "/full.seq"),
                                               pattern(blankFree * 254 + 1, 1));
        QVERIFY(!tooLarge);
        QCOMPARE(tooLarge.error().reason, QString("No space left in the disk image"));
        QCOMPARE(readFile(at(image)), blank.bytes);
        const QByteArray full = pattern(blankFree * 254, 2);
        const auto filled = writeFileExactly(fileLayer, place(image + "/full.seq"), full);
        QVERIFY2(filled, qPrintable(filled ? QString() : filled.error().reason));
        const auto disk = load(at(image));
        VERIFY_SUCCEEDS(disk->check());
        // Zero free blocks together with the passed check mean that the file uses the remaining
        // sectors of tracks 1 and up on both sides, with none left out and none used twice.
        QCOMPARE(disk->freeBlocks(), 0);
        QCOMPARE(*disk->read(*disk->find("full.seq")), full);
    }

    // Refusals leave the image byte for byte: a name too long, a full disk, a damaged chain.
    void refusalsKeepTheImage() {
        QVERIFY(writeFile(at("src"), pattern(100, 1)));
        CC1541(tree.path(),
               {"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "a", "-w", "src", "disk.d64"});
        const QByteArray original = readFile(at("disk.d64"));
        FileLayer& files = fileLayer;
        // The name has 17 characters with the space, one more than the name field holds. It is
        // refused, not cut, since a shortened name could meet another file's entry.
        auto refused = writeDocument(files, place("disk.d64/seventeen letters"), "x");
        QVERIFY(!refused);
        QCOMPARE(refused.error().reason,
                 QString("A name in a disk image has at most 16 characters"));
        // 200000 bytes need 788 blocks, more than the 664 a blank D64 offers. One comparison with
        // the original covers this refusal and the one before it.
        refused = writeDocument(files, place("disk.d64/huge"), pattern(200000, 2));
        QVERIFY(!refused);
        QCOMPARE(refused.error().reason, QString("No space left in the disk image"));
        QCOMPARE(readFile(at("disk.d64")), original);

        // A chain that points back at itself.
        auto disk = load(at("disk.d64"));
        const DiskImage::Entry entry = disk->files()->first();
        // The file has 100 bytes and so a single sector, whose link marked the end. Pointing it at
        // itself makes the shortest possible loop, and the entry in the directory stays as it was.
        QByteArray looped = original;
        qsizetype sectorStart = 0;
        for (int t = 1; t < entry.track; ++t)
            sectorStart += (t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17) * 256;
        sectorStart += entry.sector * 256;
        looped[sectorStart] = char(entry.track);
        looped[sectorStart + 1] = char(entry.sector);
        QVERIFY(writeFile(at("disk.d64"), looped));
        const auto read = readDocumentStart(files, place("disk.d64/a.seq"));
        QVERIFY(!read);
        QCOMPARE(read.error().reason,
                 QString("The disk image is damaged: the chain of \"a.seq\" loops"));
        // The new file has nothing to do with the damaged one, but a write goes over the chains of
        // the whole image first. With a loop among them it cannot tell which sectors are in use.
        QVERIFY(!writeDocument(files, place("disk.d64/b"), "b"));
        QCOMPARE(readFile(at("disk.d64")), looped);

        // A directory that loops: entering the image from the list shows why, and the list
        // stays where it was.
        QByteArray loopedDirectory = original;
        const qsizetype directory = 357 * 256 + 256; // 18/1
        loopedDirectory[directory] = 18;
        loopedDirectory[directory + 1] = 1;
        QVERIFY(writeFile(at("disk.d64"), loopedDirectory));
        user->click("Command6");
        QVERIFY(user->openDirectory(tree.path()));
        DirectoryList* folders = user->chooser().Dir1;
        const auto items = folders->findItems("disk.d64", Qt::MatchEndsWith);
        QCOMPARE(items.size(), 1);
        // The folder is entered with the Return key on its item, as a user would do it. The
        // answerer has to be ready before the key, because the message box is modal and would hold
        // up the test until someone closed it.
        folders->setCurrentItem(items.first());
        ModalAnswerer answerer;
        answerer.pressOk();
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].details,
                 at("disk.d64") + ": The disk image is damaged: the directory loops");
        QCOMPARE(folders->path(), tree.path());
    }

    // A write trusts nothing it has not checked: each damage is refused with what is wrong, the
    // image stays byte for byte, and its undamaged files still read.
    void damagedImagesRefuseWrites_data() {
        // The damage column is the word the test body branches on, and intact names the file that
        // must still read. Where the damage touches one file's chain or start, the other one is
        // named; where it is in the BAM, reading is not affected, since it follows the links and
        // not the BAM.
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("intact");
        QTest::newRow("d64 BAM marks every file free") << "disk.d64"
                                                       << "all free"
                                                       << "world.seq";
        QTest::newRow("d71 second side marks a file free") << "disk.d71"
                                                           << "second side free"
                                                           << "world.seq";
        QTest::newRow("d81 BAM marks a file free") << "disk.d81"
                                                   << "first free"
                                                   << "world.seq";
        QTest::newRow("a file runs through the directory") << "disk.d64"
                                                           << "file through directory"
                                                           << "world.seq";
        QTest::newRow("the directory runs through a file") << "disk.d64"
                                                           << "directory through file"
                                                           << "hello.seq";
        QTest::newRow("two files share") << "disk.d64"
                                         << "shared"
                                         << "hello.seq";
        QTest::newRow("a count below its bitmap") << "disk.d64"
                                                  << "count low"
                                                  << "world.seq";
        QTest::newRow("a count above its track") << "disk.d81"
                                                 << "count high"
                                                 << "world.seq";
        QTest::newRow("d80 BAM marks a file free") << "disk.d80"
                                                   << "first free"
                                                   << "world.seq";
        QTest::newRow("d82 two files share") << "disk.d82"
                                             << "shared"
                                             << "hello.seq";
        QTest::newRow("d80 header links to no BAM") << "disk.d80"
                                                    << "no BAM"
                                                    << "world.seq";
        QTest::newRow("d80 BAM ends early") << "disk.d80"
                                            << "BAM ends"
                                            << "world.seq";
        QTest::newRow("d82 BAM sector covers other tracks") << "disk.d82"
                                                            << "BAM range"
                                                            << "world.seq";
        QTest::newRow("d80 BAM sector past the last track") << "disk.d80"
                                                            << "BAM past the end"
                                                            << "world.seq";
        QTest::newRow("d82 BAM loops") << "disk.d82"
                                       << "BAM loops"
                                       << "hello.seq";
    }
    void damagedImagesRefuseWrites() {
        QFETCH(QString, image);
        QFETCH(QString, damage);
        QFETCH(QString, intact);
        const QByteArray hello = QByteArray("HELLO").repeated(20), world = "WORLD";
        QVERIFY(writeFile(at("hello"), hello));
        QVERIFY(writeFile(at("world"), world));
        QStringList arguments{"-n", "TEST",  "-i", "01",  "-T", "SEQ",   "-f", "hello",
                              "-w", "hello", "-T", "SEQ", "-f", "world", "-w", "world"};
        // The big file takes 709 blocks, more than one side has, so some of its sectors lie on
        // tracks 36 and up. Without it there would be no file there for the damaged bitmap to give
        // away.
        if (damage == "second side free") {
            // Enough to fill the first side and go on to the second.
            QVERIFY(writeFile(at("big"), pattern(180000, 1)));
            arguments << "-f"
                      << "big"
                      << "-w"
                      << "big";
        }
        // Both files fit one sector, on 37/0 and 40/0, next to the BAM and directory tracks but
        // not on them.
        if (image.endsWith("d80") || image.endsWith("d82")) {
            PetDisk pet(image.endsWith("d80") ? DiskImage::Kind::D80 : DiskImage::Kind::D82);
            pet.add("HELLO", 0x81, hello, 37, 0);
            pet.add("WORLD", 0x81, world, 40, 0);
            QVERIFY(writeFile(at(image), pet.bytes));
        } else {
            CC1541(tree.path(), arguments << image);
        }
        QByteArray bytes = readFile(at(image));
        const auto kind = *DiskImage::kindOf(image, bytes.size());
        // The entries are read before the damage, while the image is still sound. The expected
        // messages take their tracks and sectors from here, since the places that cc1541 picks are
        // not known beforehand.
        const auto entries = *load(at(image))->files();
        const DiskImage::Entry& first = entries[0];
        const DiskImage::Entry& second = entries[1];
        const auto helloChain = chainIn(bytes, kind, first.track, first.sector);
        QString expected;
        if (damage == "all free" || damage == "second side free") {
            // Every bitmap of the tracks that hold files says all free, and counts so.
            const int tracks = kind == DiskImage::Kind::D64 ? 35 : 70;
            // Collects the sectors that files use, because the message names the lowest of them.
            // The pair with track 99 lies behind the last track of both image kinds and keeps the
            // list from being empty; a real sector sorts before it.
            QList<std::pair<int, int>> lowest{{99, 0}};
            for (const auto& entry : entries)
                lowest += chainIn(bytes, kind, entry.track, entry.sector);
            if (damage == "second side free")
                lowest.removeIf([](const auto& at) { return at.first <= 35; });
            for (int t = damage == "all free" ? 1 : 36; t <= tracks; ++t) {
                // Tracks 18 and 53 hold the BAM and the directory. They are left as they were, so
                // that the sector complained of is one of a file.
                if (t == 18 || t == 53)
                    continue;
                const int sectors = t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
                const int n = t > 35 ? (t - 35 <= 17   ? 21
                                        : t - 35 <= 24 ? 19
                                        : t - 35 <= 30 ? 18
                                                       : 17)
                                     : sectors;
                for (int sector = 0; sector < n; ++sector)
                    setFreeBit(bytes, kind, t, sector, true);
                // On the first side the count is raised with the bitmap, so the two agree and the
                // sector in use is what is wrong. Past track 35 just the bitmaps change.
                if (t <= 35)
                    bytes[countOf(kind, t)] = char(n);
            }
            // Pairs compare by track and then by sector, which gives the order in which the
            // message's sector is expected. The loop below finds the file whose chain holds it.
            const auto [t, sector] = *std::min_element(lowest.begin(), lowest.end());
            QString owner;
            for (const auto& entry : entries)
                if (chainIn(bytes, kind, entry.track, entry.sector).contains({t, sector}))
                    owner = entry.listedName;
            expected = QString("the BAM marks track %1 sector %2 free, but \"%3\" uses it")
                           .arg(t)
                           .arg(sector)
                           .arg(owner);
        } else if (damage == "first free") {
            // The count goes up with the bit, so the track's own numbers still match and the check
            // has to compare the BAM with the chains to find the damage.
            setFreeBit(bytes, kind, first.track, first.sector, true);
            ++bytes[countOf(kind, first.track)];
            expected = QString("the BAM marks track %1 sector %2 free, but \"hello.seq\" uses it")
                           .arg(first.track)
                           .arg(first.sector);
        } else if (damage == "file through directory") {
            // hello's last sector links on to the first directory sector.
            const auto [t, sector] = helloChain.last();
            bytes[offsetOf(kind, t, sector)] = 18;
            bytes[offsetOf(kind, t, sector) + 1] = 1;
            // The entry's block count is raised by the sector just added to the chain. Otherwise
            // the length would be wrong as well, and it would be open which of the two faults gets
            // reported.
            bytes[entryAt(kind, first) + 30] = char(helloChain.size() + 1);
            expected = "the directory and \"hello.seq\" share track 18 sector 1";
        } else if (damage == "directory through file") {
            // The directory's first sector links on to world's only sector.
            bytes[offsetOf(kind, 18, 1)] = char(second.track);
            bytes[offsetOf(kind, 18, 1) + 1] = char(second.sector);
            expected = QString("the directory and \"world.seq\" share track %1 sector %2")
                           .arg(second.track)
                           .arg(second.sector);
        } else if (damage == "shared") {
            // The second entry is turned to the first one's chain, with its block count to match.
            // Both entries look right by themselves; the fault shows once the sectors of the files
            // are compared with each other.
            bytes[entryAt(kind, second) + 3] = char(first.track);
            bytes[entryAt(kind, second) + 4] = char(first.sector);
            bytes[entryAt(kind, second) + 30] = char(first.blocks);
            expected = QString("\"hello.seq\" and \"world.seq\" share track %1 sector %2")
                           .arg(first.track)
                           .arg(first.sector);
        } else if (damage == "count low") {
            // Track 20 has 19 sectors and no file on it, so its bitmap stays full while the count
            // says 5.
            bytes[countOf(kind, 20)] = 5;
            expected = "track 20 counts 5 free sectors, but its bitmap marks 19 free";
        } else if (damage == "count high") {
            // The count exceeds the 40 sectors a D81 track has, which is wrong whatever the bitmap
            // says, so the reason speaks of the track and not of the bitmap.
            bytes[countOf(kind, 60)] = char(200);
            expected = "track 60 counts 200 free sectors, but has 40";
        } else if (damage == "no BAM") {
            bytes[offsetOf(kind, 39, 0)] = 0;
            expected = "the disk header links to no BAM";
        } else if (damage == "BAM ends") {
            // Track 0 ends the BAM after its first sector. That one covers tracks 1 to 50, and the
            // count and bitmap of tracks 51 to 77 can no longer be reached.
            bytes[offsetOf(kind, 38, 0)] = 0;
            bytes[offsetOf(kind, 38, 0) + 1] = char(0xFF);
            expected = "the BAM covers tracks 1 to 50 only";
        } else if (damage == "BAM range") {
            // Byte 4 of a BAM sector is the first track it covers. The two sectors before this one
            // end at track 100, so starting at 102 leaves a gap at 101.
            bytes[offsetOf(kind, 38, 6) + 4] = char(102);
            expected = "the BAM sector at track 38 sector 6 covers tracks 102 to 150, where track "
                       "101 comes next";
        } else if (damage == "BAM past the end") {
            // Byte 5 is the track after the last one covered: 101 means up to track 100, while a
            // D80 ends at 77.
            bytes[offsetOf(kind, 38, 3) + 5] = char(101);
            expected = "the BAM sector at track 38 sector 3 covers tracks 51 to 100, past the "
                       "disk's last track 77";
        } else if (damage == "BAM loops") {
            // The link keeps its track 38 and gets sector 0, the sector the BAM began with, so
            // following it leads round from 38/3 to 38/0.
            bytes[offsetOf(kind, 38, 3) + 1] = 0;
            expected = "the BAM loops";
        }
        QVERIFY(writeFile(at(image), bytes));
        const auto refused = writeDocument(fileLayer, place(image + "/new.seq"), "NEW");
        QVERIFY(!refused);
        // The error names the file that was to be written, and the reason speaks of the image. The
        // comparison with the damaged bytes that follows shows that nothing was repaired along the
        // way either.
        QCOMPARE(refused.error().path, at(image) + "/new.seq");
        QCOMPARE(refused.error().reason, "The disk image is damaged: " + expected);
        QCOMPARE(readFile(at(image)), bytes);
        const auto read =
            readDocumentStart(fileLayer, place(image + "/" + intact), DiskImage::kLargestBytes);
        QVERIFY(read);
        QCOMPARE(read->bytes, intact == "hello.seq" ? hello : world);
    }

    // Ten processes writing into one image at once: each takes its turn, none loses another's
    // file, and cbmconvert extracts all ten.
    void parallelWritersKeepEveryFile() {
        QVERIFY(writeFile(at("src"), pattern(100, 1)));
        CC1541(tree.path(),
               {"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "old", "-w", "src", "disk.d64"});
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < 10; ++i) {
            QVERIFY(writeFile(at(QString("in%1").arg(i)), pattern(3000 + i, i)));
            auto& writer = writers.emplace_back(std::make_unique<QProcess>());
            writer->start(TEXTCONVERT_BIN,
                          {"--copy", "-o", at("disk.d64") + QString("/file%1.seq").arg(i),
                           at(QString("in%1").arg(i))});
        }
        for (auto& writer : writers) {
            QVERIFY2(writer->waitForFinished(60000), qPrintable(writer->errorString()));
            QCOMPARE(writer->readAllStandardError(), QByteArray());
            QCOMPARE(writer->exitCode(), 0);
        }
        QCOMPARE(load(at("disk.d64"))->files()->size(), 11);
        QVERIFY(QDir().mkpath(at("out")));
        CBMCONVERT(at("out"), "-N", "-d", at("disk.d64"));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(readFile(at(QString("out/file%1.seq").arg(i))), pattern(3000 + i, i));
        QCOMPARE(readFile(at("out/old.seq")), pattern(100, 1));
    }

    // Names written back as they are listed replace their own entry, whatever bytes the entry's
    // name holds; a name no PETSCII code lists as is refused with the character.
    void listedNamesWriteBackToTheirEntry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("replaced"); // the entry replaced, -1 for a new one
        QTest::addColumn<QString>("refusal");
        QTest::newRow("$A0 inside") << "ab cd.seq" << 0 << "";
        QTest::newRow("$A0 inside, other case") << "AB CD.SEQ" << 0 << "";
        // Entries 0 and 2 hold the same name bytes, and ~2 is part of the listing, not of the name
        // on the disk. Taken literally it would make a fourth file.
        QTest::newRow("the second of two alike") << "ab cd~2.seq" << 2 << "";
        QTest::newRow("no type suffix: the SEQ file") << "AB CD~2" << 2 << "";
        QTest::newRow("a byte as {$xx}") << "x{$2f}y.seq" << 1 << "";
        QTest::newRow("{$XX} without a type") << "x{$2F}y" << 1 << "";
        // The type follows from the suffix .prg, and the code in braces becomes a single byte of
        // the name, so the name has eight bytes.
        QTest::newRow("a new name with a byte") << "new{$a0}name.prg" << -1 << "";
        QTest::newRow("no PETSCII code") << QString::fromUtf8("ünïcødé-😀.txt") << -1
                                         << QString::fromUtf8("ü has no PETSCII code");
        QTest::newRow("emoji") << QString::fromUtf8("smile😀") << -1
                               << QString::fromUtf8("😀 has no PETSCII code");
        QTest::newRow("a brace alone") << "a{b" << -1
                                       << "In a name in a disk image, { starts a byte written as "
                                          "{$xx}, such as {$a0}";
        QTest::newRow("a backslash")
            << "a\\b" << -1 << "In a name in a disk image, \\ is written as {$5c}";
        // At the end of the field this code could not be told from the padding, so the name would
        // come back as ab. In the middle of a name it is allowed.
        QTest::newRow("the padding code last")
            << "ab{$a0}.seq" << -1
            << "A name in a disk image cannot end in the code 160, its padding";
    }
    void listedNamesWriteBackToTheirEntry() {
        QFETCH(QString, name);
        QFETCH(int, replaced);
        QFETCH(QString, refusal);
        QVERIFY(writeFile(at("src"), "old"));
        CC1541(tree.path(), {"-n", "TEST", "-i", "01",    "-T", "SEQ", "-f",      "ab1cd",
                             "-w", "src",  "-T", "SEQ",   "-f", "x1y", "-w",      "src",
                             "-T", "SEQ",  "-f", "ab2cd", "-w", "src", "disk.d64"});
        // Names cc1541 does not write: $A0 inside, a slash, and two that list alike.
        QByteArray bytes = readFile(at("disk.d64"));
        const qsizetype directory = offsetOf(DiskImage::Kind::D64, 18, 1);
        // The offsets are the entry's start in steps of 32, then 5 to the name, then the
        // character's place. The first and third names turn into the same five bytes, AB, 0xA0 and
        // CD, and the second into X/Y.
        bytes[directory + 5 + 2] = char(0xA0);
        bytes[directory + 32 + 5 + 1] = '/';
        bytes[directory + 64 + 5 + 2] = char(0xA0);
        QVERIFY(writeFile(at("disk.d64"), bytes));
        const auto before = *load(at("disk.d64"))->files();
        QCOMPARE(before[0].listedName, QString("ab cd.seq"));
        QCOMPARE(before[1].listedName, QString("x{$2f}y.seq"));
        QCOMPARE(before[2].listedName, QString("ab cd~2.seq"));

        // Rows with and without a refusal share this call. A refused name must leave the image
        // unchanged, and the test then ends, since there is no new content to look for.
        const auto refused = writeFileExactly(fileLayer, place("disk.d64/" + name), "NEW");
        if (!refusal.isEmpty()) {
            QVERIFY(!refused);
            QCOMPARE(refused.error().reason, refusal);
            QCOMPARE(readFile(at("disk.d64")), bytes);
            return;
        }
        QVERIFY2(refused, qPrintable(refused ? QString() : refused.error().reason));
        const auto disk = load(at("disk.d64"));
        const auto after = *disk->files();
        QCOMPARE(after.size(), replaced < 0 ? 4 : 3);
        // The entries keep their order and their name bytes, even when the file was written under
        // capitals or without a suffix. A replacement changes the content of one entry, and the
        // other two still read as old.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(after[i].name, before[i].name);
            QCOMPARE(*disk->read(after[i]), QByteArray(i == replaced ? "NEW" : "old"));
        }
        if (replaced < 0) {
            QCOMPARE(after[3].name, QByteArray("NEW\xa0NAME"));
            QCOMPARE(after[3].type, int(DiskImage::Prg));
        }
        // The file reads back under its listed name and under the name it was written as.
        for (const QString& asked : {after[replaced < 0 ? 3 : replaced].listedName, name}) {
            const auto read =
                readDocumentStart(fileLayer, place("disk.d64/" + asked), DiskImage::kLargestBytes);
            QVERIFY2(read, qPrintable(asked));
            QCOMPARE(read->bytes, QByteArray("NEW"));
        }
    }

    // The free blocks listed are those a write can use, and a write takes exactly its blocks
    // from them; the disk's own count shows beside them when it differs.
    void freeBlocksAreWhatAWriteCanUse_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArray>("listed");
        // SpeedDOS keeps tracks 36-40 in its BAM, and writes files there.
        QTest::newRow("40 tracks, 1 to 35 full") << "disk.d64" << QStringList{"-4"} << "fill 1-35"
                                                 << QByteArray("1 old.seq\n85 blocks free.\n");
        QTest::newRow("d71 second side without counts")
            << "disk.d71" << QStringList() << ""
            << QByteArray("1 old.seq\n1327 blocks free (the disk's own count says 663).\n");
        QTest::newRow("a count above its bitmap")
            << "disk.d64" << QStringList() << "count high"
            << QByteArray("1 old.seq\n663 blocks free (the disk's own count says 664).\n");
    }
    void freeBlocksAreWhatAWriteCanUse() {
        QFETCH(QString, image);
        QFETCH(QStringList, options);
        QFETCH(QString, edit);
        QFETCH(QByteArray, listed);
        QVERIFY(writeFile(at("src"), "old"));
        CC1541(tree.path(), options << "-n"
                                    << "TEST"
                                    << "-i"
                                    << "01"
                                    << "-T"
                                    << "SEQ"
                                    << "-f"
                                    << "old"
                                    << "-w"
                                    << "src" << image);
        QByteArray bytes = readFile(at(image));
        const auto kind = *DiskImage::kindOf(image, bytes.size());
        if (edit == "fill 1-35") {
            for (int t = 1; t <= 35; ++t)
                if (t != 18)
                    for (int i = 0; i < 4; ++i)
                        bytes[countOf(kind, t) + i] = 0;
        } else if (edit == "count high") {
            ++bytes[countOf(kind, 1)]; // old.seq is on track 1
        }
        QVERIFY(writeFile(at(image), bytes));
        const Run list = textconvert({"--list", "--bare", at(image)});
        QCOMPARE(list.err, QByteArray());
        QCOMPARE(list.out, listed);
        QString reason;
        const int free = load(at(image))->freeBlocks();
        const auto refused = writeFileExactly(fileLayer, place(image + "/new.seq"), "NEW");
        if (free == 0) {
            QVERIFY(!refused);
            QCOMPARE(refused.error().reason, QString("No space left in the disk image"));
            QCOMPARE(readFile(at(image)), bytes);
            return;
        }
        QVERIFY2(refused, qPrintable(refused ? QString() : refused.error().reason));
        QCOMPARE(textconvert({"--list", "--bare", at(image)}).out,
                 QByteArray("1 old.seq\n1 new.seq\n") + QByteArray::number(free - 1) +
                     " blocks free.\n");
    }

    // An image with error bytes: a file owning a sector the dump marks lists and reads with a
    // warning that names the sector and its DOS error ($00 and $01 are no error), its bytes as
    // the dump holds them; a write keeps the table, each sector it writes marked without error.
    void errorBytesWarnAndAWriteMarksItsSectors_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<qint64>("size");
        QTest::newRow("d64") << "disk.d64" << QStringList() << qint64(175531);
        QTest::newRow("d64 of 40 tracks") << "disk.d64" << QStringList{"-4"} << qint64(197376);
        QTest::newRow("d71") << "disk.d71" << QStringList() << qint64(351062);
        QTest::newRow("d81") << "disk.d81" << QStringList() << qint64(822400);
    }
    void errorBytesWarnAndAWriteMarksItsSectors() {
        QFETCH(QString, image);
        QFETCH(QStringList, options);
        QFETCH(qint64, size);
        const QByteArray game = pattern(600, 1), note = "a note";
        QVERIFY(writeFile(at("game"), game) && writeFile(at("note"), note));
        CC1541(tree.path(), options << "-f"
                                    << "game"
                                    << "-w"
                                    << "game"
                                    << "-T"
                                    << "SEQ"
                                    << "-f"
                                    << "note"
                                    << "-w"
                                    << "note" << image);
        QByteArray bytes = readFile(at(image));
        const qsizetype sectors = bytes.size() / 256;
        // Every sector marked, but for the game's ($01 and $00: none) and the note's one.
        bytes.append(QByteArray(sectors, '\x07'));
        QCOMPARE(bytes.size(), size);
        const auto kind = *DiskImage::kindOf(image, size);
        auto disk = DiskImage::fromBytes(bytes, kind);
        QVERIFY(disk);
        const DiskImage::Entry gameEntry = *disk->find("game.prg");
        const DiskImage::Entry noteEntry = *disk->find("note.seq");
        const auto errorOf = [&](int t, int s) -> char& {
            return bytes[sectors * 256 + offsetOf(kind, t, s) / 256];
        };
        int n = 0;
        for (const auto& [t, s] : chainIn(bytes, kind, gameEntry.track, gameEntry.sector))
            errorOf(t, s) = n++ % 2 ? '\x00' : '\x01';
        errorOf(noteEntry.track, noteEntry.sector) = '\x05';
        QVERIFY(writeFile(at(image), bytes));

        const QString warning = QString("warning: sector %1/%2 had error 23 (data checksum); its "
                                        "bytes are as the dump holds them\n")
                                    .arg(noteEntry.track)
                                    .arg(noteEntry.sector);
        const QString notePath = at(image) + "/note.seq";
        const Run list = textconvert({"--list", "--bare", at(image)});
        QCOMPARE(list.status, 0);
        QCOMPARE(QString(list.err), "textconvert: " + notePath + ": " + warning);
        QVERIFY(list.out.startsWith("3 game.prg\n1 note.seq\n"));
        const Run readNote = textconvert({"--copy", notePath});
        QCOMPARE(readNote.out, note);
        QCOMPARE(QString(readNote.err), "textconvert: " + notePath + ": " + warning);
        const Run readGame = textconvert({"--copy", at(image) + "/game.prg"});
        QCOMPARE(readGame.out, game);
        QCOMPARE(readGame.err, QByteArray());
        // The chooser's tool tip gives the warning under the name.
        user->click("Command6");
        QVERIFY(user->openDirectory(at(image)));
        user->chooser().cboExtension->setCurrentIndex(0);
        const auto items = user->chooser().File1->findItems("note.seq", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QCOMPARE(toolTipAt(user->chooser().File1, items[0]),
                 "note.seq\nWarning: " + warning.mid(9).chopped(1));
        QCOMPARE(toolTipAt(user->chooser().File1,
                           user->chooser().File1->findItems("game.prg", Qt::MatchExactly)[0]),
                 QString("game.prg"));
        user->click("cmdCancel");

        QVERIFY(writeFile(at("new"), pattern(3000, 2)));
        QCOMPARE(textconvert({"--copy", at("new"), "-o", at(image) + "/new.seq"}).status, 0);
        const QByteArray after = readFile(at(image));
        QCOMPARE(after.size(), size);
        int written = 0;
        for (qsizetype i = 0; i < sectors; ++i) {
            const bool changed = after.mid(i * 256, 256) != bytes.mid(i * 256, 256);
            written += changed;
            QCOMPARE(after[sectors * 256 + i], changed ? '\x01' : bytes[sectors * 256 + i]);
        }
        QVERIFY(written >= 13); // the file's twelve blocks, its directory sector, the BAM
        QCOMPARE(textconvert({"--copy", at(image) + "/new.seq"}).out, pattern(3000, 2));

        // Several marked sectors are named each with its error, an unknown code as its byte.
        auto marked = DiskImage::fromBytes(after, kind);
        QByteArray more = after;
        const auto chain = chainIn(after, kind, gameEntry.track, gameEntry.sector);
        more[sectors * 256 + offsetOf(kind, chain[0].first, chain[0].second) / 256] = '\x09';
        more[sectors * 256 + offsetOf(kind, chain[2].first, chain[2].second) / 256] = '\x0c';
        marked = DiskImage::fromBytes(more, kind);
        QCOMPARE(marked->errorsOf(*marked->find("game.prg")),
                 QString("sector %1/%2 had error 27 (header checksum), sector %3/%4 had error "
                         "byte $0C, which no DOS error has; their bytes are as the dump holds "
                         "them")
                     .arg(chain[0].first)
                     .arg(chain[0].second)
                     .arg(chain[2].first)
                     .arg(chain[2].second));
    }

    // 40-track disks: SpeedDOS's and DolphinDOS's BAMs of tracks 36-40, told apart by their
    // bytes, are counted and written as those DOSes do, cc1541 reading back what a write left;
    // a disk with neither map reads its files on every track, is written on tracks 1-35 and says
    // so once, listed or written into; a 42-track disk reads its last two tracks, with error
    // bytes too.
    void fortyAndFortyTwoTracks() {
        QVERIFY(writeFile(at("big"), pattern(180000, 3)));
        for (const QString option : {"-4", "-5"}) {
            const QString image = "dos" + option + ".d64";
            CC1541(tree.path(), {option, "-n", "forty", image});
            const Run empty = textconvert({"--list", "--bare", at(image)});
            QCOMPARE(empty.out, QByteArray("749 blocks free.\n"));
            QCOMPARE(empty.err, QByteArray());
            QCOMPARE(textconvert({"--copy", at("big"), "-o", at(image) + "/big.prg"}).status, 0);
            QCOMPARE(textconvert({"--list", "--bare", at(image)}).out,
                     QByteArray("709 big.prg\n40 blocks free.\n"));
            QCOMPARE(textconvert({"--copy", at(image) + "/big.prg"}).out, pattern(180000, 3));
            // cc1541 reads the map the write left, and puts a file of its own beside it.
            QVERIFY(writeFile(at("small"), pattern(2000, 4)));
            CC1541(tree.path(), {option, "-f", "small", "-w", "small", image});
            const Run both = textconvert({"--list", "--bare", at(image)});
            QCOMPARE(both.out, QByteArray("709 big.prg\n8 small.prg\n32 blocks free.\n"));
            QCOMPARE(textconvert({"--copy", at(image) + "/big.prg"}).out, pattern(180000, 3));
            QCOMPARE(textconvert({"--copy", at(image) + "/small.prg"}).out, pattern(2000, 4));
        }

        // cc1541's big file runs onto tracks 36-40; without the map there it still reads.
        CC1541(tree.path(), {"-4", "-n", "plain", "-f", "big", "-w", "big", "plain.d64"});
        QByteArray plain = readFile(at("plain.d64"));
        const qsizetype bam = offsetOf(DiskImage::Kind::D64, 18, 0);
        plain.replace(bam + 0xC0, 20, QByteArray(20, '\0'));
        QVERIFY(writeFile(at("plain.d64"), plain));
        const QByteArray notice = "warning: its BAM shows no free sector past track 35 of its 40: "
                                  "files are read on every track and written on tracks 1 to 35 "
                                  "only\n";
        const Run listed = textconvert({"--list", "--bare", at("plain.d64")});
        QCOMPARE(listed.out, QByteArray("709 big.prg\n0 blocks free.\n"));
        QCOMPARE(listed.err, "textconvert: " + at("plain.d64").toUtf8() + ": " + notice);
        QCOMPARE(textconvert({"--copy", at("plain.d64") + "/big.prg"}).out, pattern(180000, 3));
        // An empty one takes 664 blocks, on tracks 1-35, and not one more.
        CC1541(tree.path(), {"-4", "-n", "plain", "empty.d64"});
        QByteArray empty = readFile(at("empty.d64"));
        empty.replace(bam + 0xC0, 20, QByteArray(20, '\0'));
        QVERIFY(writeFile(at("empty.d64"), empty));
        QVERIFY(writeFile(at("fill"), pattern(664 * 254 + 1, 5)));
        QCOMPARE(textconvert({"--copy", at("fill"), "-o", at("empty.d64") + "/fill"}).status, 1);
        QCOMPARE(readFile(at("empty.d64")), empty);
        // A write says once what the disk is not written on, as its listing does, however many
        // files go in.
        QVERIFY(writeFile(at("again.d64"), empty));
        QVERIFY(writeFile(at("one"), "1") && writeFile(at("two"), "2"));
        const Run two = textconvert({"--copy", "-d", at("again.d64"), at("one"), at("two")});
        QCOMPARE(two.status, 0);
        QCOMPARE(two.err, "textconvert: " + at("again.d64").toUtf8() + ": " + notice);
        QVERIFY(writeFile(at("fill"), pattern(664 * 254, 5)));
        const Run wrote = textconvert({"--copy", at("fill"), "-o", at("empty.d64") + "/fill"});
        QCOMPARE(wrote.status, 0);
        QCOMPARE(wrote.err, "textconvert: " + at("empty.d64").toUtf8() + ": " + notice);
        const auto filled = load(at("empty.d64"));
        const auto fill = filled->find("fill.seq");
        for (const auto& [t, s] :
             chainIn(filled->bytes(), DiskImage::Kind::D64, fill->track, fill->sector))
            QVERIFY(t <= 35);

        // Two tracks more, the file's chain going on to 41/0, whose error byte is marked.
        QByteArray longer = readFile(at("plain.d64"));
        const auto entry = load(at("plain.d64"))->find("big.prg");
        QVERIFY(entry);
        const auto chain = chainIn(longer, DiskImage::Kind::D64, entry->track, entry->sector);
        const qsizetype last =
            offsetOf(DiskImage::Kind::D64, chain.last().first, chain.last().second);
        longer[last] = 41, longer[last + 1] = 0;
        QByteArray extra(34 * 256, '\0');
        extra[1] = char(1 + 7);
        extra.replace(2, 7, "the end");
        longer += extra;
        char* slot = longer.data() + entryAt(DiskImage::Kind::D64, *entry);
        slot[30] = char(slot[30] + 1);
        QByteArray errors(802, '\x01');
        errors[offsetOf(DiskImage::Kind::D64, 41, 0) / 256] = '\x05';
        // The last sector is now a whole one, its bytes past the old end as cc1541 left them.
        const QByteArray expected = pattern(180000, 3).left(254 * (chain.size() - 1)) +
                                    longer.mid(last + 2, 254) + "the end";
        for (const QByteArray& bytes : {longer, longer + errors}) {
            QVERIFY(writeFile(at("long.d64"), bytes));
            const Run read = textconvert({"--copy", at("long.d64") + "/big.prg"});
            QCOMPARE(read.out, expected);
            QCOMPARE(read.err.contains("sector 41/0 had error 23"), bytes.size() == 206114);
            QVERIFY(textconvert({"--list", "--bare", at("long.d64")})
                        .err.contains("past track 35 of its 42"));
        }
    }

    // A G64 that cc1541 writes beside its D64 decodes to that D64 byte for byte (files across
    // the zones, the real GEOS disk, whose files list and read as from the D64); a sector whose
    // data no longer match their checksum is an error sector, its file listed and read with the
    // warning; half tracks with data are said once; a track table pointing outside the file and
    // any write are refused with the reason.
    void g64DecodesToItsD64() {
        QVERIFY(writeFile(at("mid"), pattern(60000, 4)) && writeFile(at("note"), "a note"));
        CC1541(tree.path(), {"-n", "gcr", "-i", "7x", "-f", "mid", "-w", "mid", "-T", "SEQ", "-f",
                             "note", "-w", "note", "-g", "disk.g64", "disk.d64"});
        QVERIFY(writeFile(at("geos.d64"), readFile(QFINDTESTDATA("data/geos-disk.d64"))));
        CC1541(tree.path(), {"-g", "geos.g64", "geos.d64"});
        for (const QString disk : {"disk", "geos"}) {
            const auto decoded = g64::toD64(readFile(at(disk + ".g64")));
            QVERIFY2(decoded, qPrintable(disk));
            QVERIFY2(decoded->d64 == readFile(at(disk + ".d64")), qPrintable(disk));
            QCOMPARE(decoded->notice, QString());
        }
        const Run geos = textconvert({"--list", at("geos.g64")});
        QCOMPARE(geos.out, textconvert({"--list", at("geos.d64")}).out);
        QCOMPARE(textconvert({"--copy", at("geos.g64") + "/README.TXT.usr"}).out,
                 textconvert({"--copy", at("geos.d64") + "/README.TXT.usr"}).out);

        // The note's sector written anew with one byte changed and its old checksum. cc1541
        // writes the IDs of its headers as 41 32, whatever the BAM says.
        QByteArray g64 = readFile(at("disk.g64"));
        const auto d64 = load(at("disk.d64"));
        const auto note = d64->find("note.seq");
        const int t = note->track, s = note->sector;
        const qsizetype sectorAt = offsetOf(DiskImage::Kind::D64, t, s);
        QByteArray header("\x08\0\0\0\x41\x32\x0f\x0f", 8);
        header[2] = char(s), header[3] = char(t);
        header[1] = char(header[2] ^ header[3] ^ header[4] ^ header[5]);
        const qsizetype headerAt = g64.indexOf(gcr(header));
        QVERIFY(headerAt > 0);
        const qsizetype dataAt =
            g64.indexOf(gcr(QByteArray("\x07", 1) + d64->bytes().mid(sectorAt, 3)), headerAt);
        QVERIFY(dataAt > headerAt);
        QByteArray block = d64->bytes().mid(sectorAt, 256);
        char check = 0;
        for (char c : block)
            check = char(check ^ c);
        block[5] = char(block[5] ^ 0x20);
        g64.replace(dataAt, 325, gcr(QByteArray("\x07", 1) + block + check + QByteArray(2, '\0')));
        QVERIFY(writeFile(at("damaged.g64"), g64));
        const QByteArray warning = QString("textconvert: %1/note.seq: warning: sector %2/%3 had "
                                           "error 23 (data checksum); its bytes are as the dump "
                                           "holds them\n")
                                       .arg(at("damaged.g64"))
                                       .arg(t)
                                       .arg(s)
                                       .toUtf8();
        const Run listed = textconvert({"--list", "--bare", at("damaged.g64")});
        QCOMPARE(listed.out, textconvert({"--list", "--bare", at("disk.d64")}).out);
        QCOMPARE(listed.err, warning);
        const Run read = textconvert({"--copy", at("damaged.g64") + "/note.seq"});
        QCOMPARE(read.out, block.mid(2, 6));
        QCOMPARE(read.err, warning);
        const auto decoded = g64::toD64(g64);
        QCOMPARE(decoded->d64.size(), 175531);
        QByteArray errors(683, '\x01');
        errors[sectorAt / 256] = '\x05';
        QCOMPARE(decoded->d64.mid(174848), errors);

        // Track 1's bytes again as half track 1.5.
        QByteArray half = readFile(at("disk.g64"));
        half.replace(12 + 4, 4, half.mid(12, 4));
        QVERIFY(writeFile(at("half.g64"), half));
        QCOMPARE(textconvert({"--list", "--bare", at("half.g64")}).err,
                 "textconvert: " + at("half.g64").toUtf8() +
                     ": warning: half track 1.5 holds data, which is not read\n");

        QByteArray outside = readFile(at("disk.g64"));
        const qsizetype size = outside.size();
        outside.replace(12 + 4 * 2, 4, QByteArray("\xff\xff\xff\x00", 4));
        QVERIFY(writeFile(at("outside.g64"), outside));
        const Run refused = textconvert({"--list", at("outside.g64")});
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.err, "textconvert: " + at("outside.g64").toUtf8() +
                                  ": The G64 is damaged: track 2 lies at byte 16777215, past the "
                                  "file's end at byte " +
                                  QByteArray::number(size) + "\n");

        const QByteArray before = readFile(at("disk.g64"));
        const Run write = textconvert({"--copy", at("note"), "-o", at("disk.g64") + "/new"});
        QCOMPARE(write.status, 1);
        QCOMPARE(write.err, "textconvert: " + at("disk.g64").toUtf8() +
                                ": A G64 is read only: it holds the disk's tracks as the drive "
                                "reads them, which a write would have to encode anew\n");
        QCOMPARE(readFile(at("disk.g64")), before);
    }

    // A size near one of a kind of several sizes names the sizes it misses; one far from all,
    // or of a kind of one size, is no image of the kind.
    void sizesThatFitNoKind_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("d64 cut short") << "x.d64" << 175000
                                       << "175,000 bytes is no D64: a D64 holds 174,848 bytes, or "
                                          "175,531 with its error bytes";
        QTest::newRow("d64 near 40 tracks") << "x.d64" << 196000
                                            << "196,000 bytes is no D64: a D64 of 40 tracks holds "
                                               "196,608 bytes, or 197,376 with its error bytes";
        QTest::newRow("d81 near") << "x.d81" << 819201
                                  << "819,201 bytes is no D81: a D81 holds 819,200 bytes, or "
                                     "822,400 with its error bytes";
        QTest::newRow("d64 far") << "x.d64" << 1000
                                 << "It is not a disk image: no D64 has 1000 bytes";
        QTest::newRow("d80 near") << "x.d80" << 533249
                                  << "It is not a disk image: no D80 has 533249 bytes";
    }
    void sizesThatFitNoKind() {
        QFETCH(QString, image);
        QFETCH(int, size);
        QFETCH(QString, refusal);
        QVERIFY(writeFile(at(image), QByteArray(size, '\0')));
        const Run list = textconvert({"--list", at(image)});
        QCOMPARE(list.status, 1);
        QCOMPARE(QString(list.err), "textconvert: " + at(image) + ": " + refusal + "\n");
    }

    // What is wrong with the image itself is the reason, for a listing, a read and a write
    // alike; a missing image is said as missing and not made.
    void imagePathsSayWhatIsWrong() {
        QVERIFY(writeFile(at("x.d64"), QByteArray(1000, '\0')));
        QVERIFY(writeFile(at("in"), "in"));
        const QByteArray wrongSize = "textconvert: " + at("x.d64").toLocal8Bit() +
                                     ": It is not a disk image: no D64 has 1000 bytes\n";
        // The three commands are a listing, a read from the image and a write into it. They must
        // agree in status and in text, and the text names the image, not the file inside it that
        // was asked for.
        for (const QStringList& arguments :
             {QStringList{"--list", at("x.d64")}, QStringList{"--copy", at("x.d64/probe.seq")},
              QStringList{"--copy", "-o", at("x.d64/probe.seq"), at("in")}}) {
            const Run run = textconvert(arguments);
            QCOMPARE(run.status, 1);
            QCOMPARE(run.err, wrongSize);
        }
        QCOMPARE(readFile(at("x.d64")), QByteArray(1000, '\0'));
        const Run missing = textconvert({"--list", at("missing.d64")});
        QCOMPARE(missing.status, 1);
        QCOMPARE(missing.err, "textconvert: " + at("missing.d64").toLocal8Bit() +
                                  ": No such file or directory\n");
        // A path that ends in .d64 must not lead to an empty file being made by the attempt to
        // list it.
        QVERIFY(!QFileInfo::exists(at("missing.d64")));
    }

    // A file in an image dropped on a pane as a URL opens as any file does.
    void aFileInAnImageDroppedOnAPaneOpens() {
        QVERIFY(writeFile(at("src"), pattern(700, 3)));
        CC1541(tree.path(),
               {"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "hello", "-w", "src", "disk.d64"});
        QVERIFY(drive::dropFiles(main->txtRightPane, {at("disk.d64") + "/hello.seq"}));
        QCOMPARE(main->txtRightPane->bytes(), pattern(700, 3));
    }

    // On a real small disk with room for the image but not for its new copy, a save into the
    // image fails with the disk's reason and the image stays byte for byte.
    void aFullDiskKeepsTheImage() {
        QVERIFY(writeFile(at("src"), pattern(100, 1)));
        CC1541(tree.path(),
               {"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "a", "-w", "src", "disk.d64"});
        // A D64 has 174848 bytes. One fits into 256 KiB, or 262144 bytes, but two would need
        // 349696, so the save runs out of room while it writes the new copy beside the old.
        const SmallDisk disk(at("small"), "256k");
        QVERIFY(disk.folderMade());
        // Without the mount the folder lies on the normal disk, where the save would succeed and
        // the test would fail for the wrong reason.
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root and a machine that allows it");
        const QString small = disk.path();
        const QByteArray original = readFile(at("disk.d64"));
        QVERIFY(writeFile(small + "/disk.d64", original));
        main->txtRightPane->setBytes("new file");
        ModalAnswerer answerer;
        // Set before the save starts, since the message box opens inside the last click and has to
        // be answered before that call returns.
        answerer.pressOk();
        user->click("Command4");
        QVERIFY(user->openDirectory(small + "/disk.d64"));
        user->typeName("notes");
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].details, small + "/disk.d64: No space left on device");
        QCOMPARE(readFile(small + "/disk.d64"), original);
        // Hidden files are listed too, so a half-written copy left behind under a temporary name
        // would be found.
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList({"disk.d64"}));
    }
};

// Makes the main function with the application object that the window needs. The moc file has to
// be included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(DiskImagesTest)
#include "tst_disk_images.moc"
