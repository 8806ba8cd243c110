// The structures of files and BAMs a disk image model must follow beyond one chain per file:
// REL files written by cbmconvert into D64 and D71 images and read back as cbmconvert extracts
// them, a D81's REL file with its super side sector and GEOS files built here by their layout,
// each of them kept whole by a write beside them; and a D82 formatted on one side, whose BAM is
// two sectors long.
#include "Cbmconvert.h"
#include "TestFiles.h"
#include "disk/CvtFile.h"
#include "disk/DiskImage.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>

namespace {
// What a failed step gave, for a failure message; empty when it went well.
template <typename T> QString whyNot(const Expected<T, QString>& result) {
    return result ? QString() : result.error();
}

// Verifies that a step succeeded, and shows the reason it gave when it did not.
#define VERIFY_WRITE(step)                                                                         \
    do {                                                                                           \
        const auto done_ = (step);                                                                 \
        QVERIFY2(done_.ok(), qPrintable(done_.ok() ? QString() : done_.error()));                  \
    } while (false)

// The reason a step gave; empty when it went well.
QString reasonOf(const Expected<void, QString>& result) {
    return result ? QString() : result.error();
}

using Sector = std::pair<int, int>;

// The sectors of a track, by the drives' zones.
int sectorsIn(DiskImage::Kind kind, int track) {
    if (kind == DiskImage::Kind::D81)
        return 40;
    if (kind == DiskImage::Kind::D82) {
        const int t = track > 77 ? track - 77 : track;
        return t <= 39 ? 29 : t <= 53 ? 27 : t <= 64 ? 25 : 23;
    }
    const int t = kind == DiskImage::Kind::D71 && track > 35 ? track - 35 : track;
    return t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
}

qsizetype offsetOf(DiskImage::Kind kind, int track, int sector) {
    qsizetype offset = 0;
    for (int t = 1; t < track; ++t)
        offset += sectorsIn(kind, t) * 256;
    return offset + sector * 256;
}

// A track's free count in a D64's or D81's BAM; its bitmap follows it.
qsizetype countOf(DiskImage::Kind kind, int track) {
    if (kind == DiskImage::Kind::D81)
        return offsetOf(kind, 40, track <= 40 ? 1 : 2) + 0x10 + 6 * ((track - 1) % 40);
    return offsetOf(kind, 18, 0) + 4 * track;
}

// Marks a free sector of a D64 or D81 used in its BAM; false when it was not free.
bool take(QByteArray& bytes, DiskImage::Kind kind, Sector at) {
    char& bits = bytes[countOf(kind, at.first) + 1 + at.second / 8];
    const char bit = char(1 << (at.second % 8));
    if (!(bits & bit))
        return false;
    bits = char(bits & ~bit);
    --bytes[countOf(kind, at.first)];
    return true;
}

// Writes data as a chain over the sectors given, 254 bytes a sector.
void writeChain(QByteArray& bytes, DiskImage::Kind kind, const QList<Sector>& chain,
                const QByteArray& data) {
    for (qsizetype i = 0; i < chain.size(); ++i) {
        char* out = bytes.data() + offsetOf(kind, chain[i].first, chain[i].second);
        const QByteArray part = data.mid(i * 254, 254);
        std::fill(out, out + 256, '\0');
        std::copy(part.begin(), part.end(), out + 2);
        out[0] = char(i + 1 < chain.size() ? chain[i + 1].first : 0);
        out[1] = char(i + 1 < chain.size() ? chain[i + 1].second : part.size() + 1);
    }
}

// Fills the first empty slot of the directory's first sector; its bytes 21-23 as given.
void addEntry(QByteArray& bytes, DiskImage::Kind kind, int type, const QByteArray& name,
              Sector first, Sector link, int byte23, int byte24, int blocks) {
    const int track = kind == DiskImage::Kind::D81 ? 40 : 18;
    char* slot = bytes.data() + offsetOf(kind, track, kind == DiskImage::Kind::D81 ? 3 : 1);
    while (slot[2] != 0)
        slot += 32;
    slot[2] = char(type);
    slot[3] = char(first.first);
    slot[4] = char(first.second);
    std::fill(slot + 5, slot + 21, char(0xA0));
    std::copy(name.begin(), name.end(), slot + 5);
    slot[21] = char(link.first);
    slot[22] = char(link.second);
    slot[23] = char(byte23);
    slot[24] = char(byte24);
    slot[30] = char(blocks & 0xFF);
    slot[31] = char(blocks >> 8);
}

// The sectors on which two images of one kind differ.
QSet<Sector> changedSectors(const QByteArray& before, const QByteArray& after, DiskImage::Kind kind,
                            int tracks) {
    QSet<Sector> changed;
    for (int t = 1; t <= tracks; ++t)
        for (int s = 0; s < sectorsIn(kind, t); ++s) {
            const qsizetype at = offsetOf(kind, t, s);
            if (before.mid(at, 256) != after.mid(at, 256))
                changed.insert({t, s});
        }
    return changed;
}

// The sectors of a chain as its links give them.
QList<Sector> chainIn(const QByteArray& bytes, DiskImage::Kind kind, Sector from) {
    QList<Sector> chain;
    while (from.first != 0 && chain.size() < 4000) {
        chain.append(from);
        const qsizetype at = offsetOf(kind, from.first, from.second);
        from = {std::uint8_t(bytes[at]), std::uint8_t(bytes[at + 1])};
    }
    return chain;
}

// Every listed file of an image that reads, by listed name.
QMap<QString, QByteArray> contentsOf(const DiskImage& image) {
    QMap<QString, QByteArray> files;
    for (const DiskImage::Entry& entry : image.files().value_or(QList<DiskImage::Entry>()))
        if (const auto bytes = image.read(entry))
            files.insert(entry.listedName, *bytes);
    return files;
}

// A PC64 file: its signature, the name padded with zeros, the record length, the bytes.
QByteArray pc64(const QByteArray& name, int recordLength, const QByteArray& data) {
    return QByteArray("C64File\0", 8) + name.leftJustified(16, '\0') + char(0) +
           char(recordLength) + data;
}

// A D82 formatted on its first side only, as an 8050 formats a disk: the header at 39/0 links
// to the BAM sectors 38/0 (tracks 1-50) and 38/3 (51-77), the second linking on to the
// directory at 39/1; every sector of tracks 1-77 free but those.
QByteArray d82OfOneSide() {
    const auto kind = DiskImage::Kind::D82;
    QByteArray bytes(1066496, '\0');
    char* header = bytes.data() + offsetOf(kind, 39, 0);
    header[0] = 38;
    header[2] = 'C';
    const auto bam = [&](int s) { return bytes.data() + offsetOf(kind, 38, s); };
    const auto setUsed = [&](int t, int s) {
        char* entry = bam(t <= 50 ? 0 : 3) + 6 + 5 * ((t - 1) % 50);
        entry[1 + s / 8] = char(entry[1 + s / 8] & ~(1 << (s % 8)));
        --entry[0];
    };
    bam(0)[0] = 38, bam(0)[1] = 3, bam(0)[2] = 'C', bam(0)[4] = 1, bam(0)[5] = 51;
    bam(3)[0] = 39, bam(3)[1] = 1, bam(3)[2] = 'C', bam(3)[4] = 51, bam(3)[5] = 78;
    for (int t = 1; t <= 77; ++t) {
        char* entry = bam(t <= 50 ? 0 : 3) + 6 + 5 * ((t - 1) % 50);
        entry[0] = char(sectorsIn(kind, t));
        for (int s = 0; s < sectorsIn(kind, t); ++s)
            entry[1 + s / 8] = char(entry[1 + s / 8] | (1 << (s % 8)));
    }
    for (const auto& [t, s] : {Sector{39, 0}, Sector{38, 0}, Sector{38, 3}, Sector{39, 1}})
        setUsed(t, s);
    bytes[offsetOf(kind, 39, 1) + 1] = char(0xFF);
    return bytes;
}
} // namespace

class DiskLayoutTest : public QObject, private TreeFixture {
    Q_OBJECT

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // A REL file cbmconvert writes (two side sectors: more than 120 data blocks) beside a SEQ
    // file reads as cbmconvert extracts it; the image takes a new file and a replaced one, and
    // after each every file cbmconvert extracts is as before and only the new file's sectors,
    // its directory sector and the BAM changed.
    void relFilesFromCbmconvert_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("tracks");
        QTest::newRow("d64") << "disk.d64"
                             << "-D4" << 35;
        QTest::newRow("d71") << "disk.d71"
                             << "-D7" << 70;
    }
    void relFilesFromCbmconvert() {
        QFETCH(QString, image);
        QFETCH(QString, option);
        QFETCH(int, tracks);
        const QByteArray records = pattern(635 * 60, 1), plain = pattern(1100, 2);
        QVERIFY(writeFile(at("records.r00"), pc64("RECORDS OF SIXTY", 60, records)));
        QVERIFY(writeFile(at("plain.s00"), pc64("A PLAIN SEQ FILE", 0, plain)));
        CBMCONVERT(tree.path(), option, image, "-p", "plain.s00", "records.r00");

        const auto kind = *DiskImage::kindOf(image, readFile(at(image)).size());
        auto disk = DiskImage::fromBytes(readFile(at(image)), kind);
        QVERIFY2(disk, qPrintable(whyNot(disk)));
        QCOMPARE(reasonOf(disk->check()), QString());
        const auto rel = disk->find("records of sixty.rel");
        QVERIFY2(rel, qPrintable(whyNot(rel)));
        QCOMPARE(rel->blocks, 152); // 150 data blocks and two side sectors
        QCOMPARE(rel->recordLength, 60);
        QCOMPARE(disk->read(*rel).value_or(QByteArray()), records);

        const QString extracted = at("extracted");
        QVERIFY(QDir().mkpath(extracted));
        CBMCONVERT(extracted, "-N", "-d", at(image));
        QMap<QString, QByteArray> expected;
        for (const QString& name : QDir(extracted).entryList(QDir::Files))
            expected.insert(name, readFile(QDir(extracted).filePath(name)));
        QCOMPARE(expected.value("records of sixty.l3C"), records);

        const QList<std::pair<QString, QByteArray>> writes{{"new.seq", pattern(3000, 3)},
                                                           {"a plain seq file.seq", "NEW"}};
        for (const auto& [name, data] : writes) {
            const QByteArray before = disk->bytes();
            VERIFY_WRITE(disk->write(name, data));
            QCOMPARE(reasonOf(disk->bamAgrees()), QString());
            QCOMPARE(reasonOf(disk->check()), QString());
            const auto written = disk->find(name);
            QVERIFY2(written, qPrintable(whyNot(written)));
            QSet<Sector> allowed{{written->directoryTrack, written->directorySector}, {18, 0}};
            if (kind == DiskImage::Kind::D71)
                allowed.insert({53, 0});
            for (const Sector& s : chainIn(disk->bytes(), kind, {written->track, written->sector}))
                allowed.insert(s);
            const QSet<Sector> changed = changedSectors(before, disk->bytes(), kind, tracks);
            QVERIFY2(allowed.contains(changed),
                     qPrintable(QString("%1 sectors changed").arg(changed.size())));

            QVERIFY(writeFile(at(image), disk->bytes()));
            QDir(extracted).removeRecursively();
            QVERIFY(QDir().mkpath(extracted));
            CBMCONVERT(extracted, "-N", "-d", at(image));
            expected.insert(name, data);
            for (const QString& file : QDir(extracted).entryList(QDir::Files))
                QCOMPARE(readFile(QDir(extracted).filePath(file)), expected.value(file));
            QCOMPARE(QDir(extracted).entryList(QDir::Files).size(), expected.size());
        }
    }

    // A D81's REL file, which cbmconvert cannot write, built by the layout: a super side
    // sector at entry bytes 21-22 linking to two side sectors, which list the 150 data blocks.
    // It reads as its records, the image takes a write that leaves it whole, and damaged forms
    // of it are refused with the reason.
    void relFileOnA1581_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("whole") << ""
                               << "";
        QTest::newRow("no super side sector")
            << "super"
            << "the super side sector of \"records.rel\" is malformed";
        QTest::newRow("side sectors uncounted")
            << "count"
            << "\"records.rel\" has 153 blocks in its data and side sectors, 150 in "
               "the directory";
        QTest::newRow("side sectors off the disk")
            << "link"
            << "the side sectors of \"records.rel\" leaves the disk";
    }
    void relFileOnA1581() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const auto kind = DiskImage::Kind::D81;
        QVERIFY(writeFile(at("plain.s00"), pc64("A PLAIN SEQ FILE", 0, pattern(600, 2))));
        CBMCONVERT(tree.path(), "-D8", "disk.d81", "-p", "plain.s00");
        QByteArray bytes = readFile(at("disk.d81"));

        const QByteArray records = pattern(300 * 127, 4);
        QList<Sector> data;
        for (int t = 50; data.size() < 150; ++t)
            for (int s = 0; s < 40 && data.size() < 150; ++s)
                data.append({t, s});
        const QList<Sector> sides{{60, 0}, {60, 1}};
        const Sector super{60, 2};
        for (const Sector& s : data + sides + QList<Sector>{super})
            QVERIFY(take(bytes, kind, s));
        writeChain(bytes, kind, data, records);
        for (int i = 0; i < 2; ++i) {
            char* side = bytes.data() + offsetOf(kind, sides[i].first, sides[i].second);
            const int listed = i == 0 ? 120 : 30;
            side[0] = char(i == 0 ? sides[1].first : 0);
            side[1] = char(i == 0 ? sides[1].second : 0x10 + 2 * listed - 1);
            side[2] = char(i);
            side[3] = char(127);
            for (int j = 0; j < 2; ++j)
                side[4 + 2 * j] = char(sides[j].first), side[5 + 2 * j] = char(sides[j].second);
            for (int j = 0; j < listed; ++j) {
                side[0x10 + 2 * j] = char(data[120 * i + j].first);
                side[0x11 + 2 * j] = char(data[120 * i + j].second);
            }
        }
        char* superSide = bytes.data() + offsetOf(kind, super.first, super.second);
        superSide[0] = char(sides[0].first);
        superSide[1] = char(sides[0].second);
        superSide[2] = char(damage == "super" ? 0 : 0xFE);
        superSide[3] = char(sides[0].first);
        superSide[4] = char(sides[0].second);
        if (damage == "link")
            bytes[offsetOf(kind, sides[0].first, sides[0].second)] = char(90);
        addEntry(bytes, kind, 0x84, "RECORDS", data[0], super, 127, 0,
                 damage == "count" ? 150 : 153);

        auto disk = DiskImage::fromBytes(bytes, kind);
        QVERIFY2(disk, qPrintable(whyNot(disk)));
        if (!damage.isEmpty()) {
            QCOMPARE(reasonOf(disk->check()), "The disk image is damaged: " + reason);
            QCOMPARE(disk->write(QString("new.seq"), "NEW").error(),
                     "The disk image is damaged: " + reason);
            QCOMPARE(disk->bytes(), bytes);
            return;
        }
        QCOMPARE(reasonOf(disk->check()), QString());
        const auto rel = disk->find("records.rel");
        QVERIFY2(rel, qPrintable(whyNot(rel)));
        QCOMPARE(disk->read(*rel).value_or(QByteArray()), records);
        const int freeBefore = disk->freeBlocks();
        const auto before = contentsOf(*disk);
        VERIFY_WRITE(disk->write(QString("new.seq"), pattern(40 * 254, 5)));
        QCOMPARE(disk->freeBlocks(), freeBefore - 40);
        QCOMPARE(reasonOf(disk->bamAgrees()), QString());
        auto after = contentsOf(*disk);
        QCOMPARE(after.take("new.seq"), pattern(40 * 254, 5));
        QCOMPARE(after, before);
        const auto written = disk->find("new.seq");
        for (const Sector& s : chainIn(disk->bytes(), kind, {written->track, written->sector}))
            QVERIFY(!data.contains(s) && !sides.contains(s) && s != super);
    }

    // GEOS files built by their layout, beside a plain file: one of records (an index block
    // listing two chains and an empty record, and its info block) and a sequential one (one
    // chain and its info block), listed by their ASCII names. The image checks clean and takes
    // writes; the new file lands on none of their sectors, and a plain file written over the file
    // of records gives back every sector it owned.
    void geosFilesStayWhole() {
        const auto kind = DiskImage::Kind::D64;
        QVERIFY(writeFile(at("plain.s00"), pc64("A PLAIN SEQ FILE", 0, pattern(600, 2))));
        CBMCONVERT(tree.path(), "-D4", "disk.d64", "-p", "plain.s00");
        QByteArray bytes = readFile(at("disk.d64"));
        const Sector info{20, 0}, index{20, 1}, seqInfo{20, 5};
        const QList<Sector> first{{20, 2}, {20, 3}}, third{{20, 4}}, sequential{{20, 6}};
        for (const Sector& s : first + third + sequential + QList<Sector>{info, index, seqInfo})
            QVERIFY(take(bytes, kind, s));
        for (const Sector& s : {info, seqInfo}) {
            char* block = bytes.data() + offsetOf(kind, s.first, s.second);
            block[0] = 0, block[1] = char(0xFF), block[2] = 3, block[3] = 21;
        }
        char* pairs = bytes.data() + offsetOf(kind, index.first, index.second);
        pairs[0] = 0, pairs[1] = char(0xFF);
        for (int record = 0; record < 127; ++record)
            pairs[2 + 2 * record] = 0, pairs[3 + 2 * record] = char(0xFF);
        pairs[2] = char(first[0].first), pairs[3] = char(first[0].second);
        pairs[6] = char(third[0].first), pairs[7] = char(third[0].second);
        writeChain(bytes, kind, first, pattern(400, 6));
        writeChain(bytes, kind, third, pattern(100, 7));
        writeChain(bytes, kind, sequential, "GEOS SEQUENTIAL");
        addEntry(bytes, kind, 0x83, "Records", index, info, 1, 7, 5);
        addEntry(bytes, kind, 0x83, "Sequential", sequential[0], seqInfo, 0, 7, 2);

        auto disk = DiskImage::fromBytes(bytes, kind);
        QVERIFY2(disk, qPrintable(whyNot(disk)));
        QCOMPARE(reasonOf(disk->check()), QString());
        const auto records = *disk->find("records.usr");
        QCOMPARE(records.structure, DiskImage::Structure::GeosRecords);
        QCOMPARE(disk->read(records).error(),
                 "\"Records.usr\" is a GEOS file of records (VLIR), which cannot be read as one "
                 "file");
        QCOMPARE(disk->read(*disk->find("sequential.usr")).value_or(QByteArray()),
                 QByteArray("GEOS SEQUENTIAL"));

        const int freeBefore = disk->freeBlocks();
        VERIFY_WRITE(disk->write(QString("new.seq"), pattern(30 * 254, 8)));
        QCOMPARE(reasonOf(disk->bamAgrees()), QString());
        const auto written = *disk->find("new.seq");
        const QSet<Sector> owned{info, index, seqInfo, first[0], first[1], third[0], sequential[0]};
        for (const Sector& s : chainIn(disk->bytes(), kind, {written.track, written.sector}))
            QVERIFY(!owned.contains(s));
        VERIFY_WRITE(disk->write(QString("records.usr"), "PLAIN"));
        QCOMPARE(reasonOf(disk->bamAgrees()), QString());
        QCOMPARE(disk->freeBlocks(), freeBefore - 30 + 5 - 1);
        QCOMPARE(disk->read(*disk->find("records.usr")).value_or(QByteArray()), "PLAIN");
    }

    // A GEOS file goes in only as the disk's own check will see it: one of GEOS type 0, which a
    // disk takes for a plain file, or with a record after an absent one, where the disk's index
    // ends, is refused with what is wrong and the image stays byte for byte, taking writes as
    // before. An empty record before a later one is sound: it goes in, checks clean, and
    // cbmconvert extracts it without a word, every record as written.
    void geosFilesCheckedBeforeTheyGoIn_data() {
        QTest::addColumn<bool>("vlir");
        QTest::addColumn<int>("geosType");
        QTest::addColumn<int>("before"); // the state of record 1, before record 3's data
        QTest::addColumn<QString>("refusal");
        const auto empty = int(GeosFile::Record::State::Empty);
        const auto absent = int(GeosFile::Record::State::Absent);
        const QString typeZero = "The GEOS file is damaged: its GEOS type is 0, which makes a "
                                 "disk take it for a plain file";
        QTest::newRow("sequential of type 0") << false << 0 << empty << typeZero;
        QTest::newRow("records of type 0") << true << 0 << empty << typeZero;
        QTest::newRow("a record after the end")
            << true << 7 << absent
            << "The GEOS file is damaged: record 3 holds data after the end of its records at "
               "record 1";
        QTest::newRow("an empty record before one") << true << 7 << empty << QString();
        QTest::newRow("sequential") << false << 7 << empty << QString();
    }
    void geosFilesCheckedBeforeTheyGoIn() {
        QFETCH(bool, vlir);
        QFETCH(int, geosType);
        QFETCH(int, before);
        QFETCH(QString, refusal);
        QVERIFY(writeFile(at("plain.s00"), pc64("A PLAIN SEQ FILE", 0, pattern(600, 2))));
        CBMCONVERT(tree.path(), "-D4", "disk.d64", "-p", "plain.s00");
        auto disk = DiskImage::fromBytes(readFile(at("disk.d64")), DiskImage::Kind::D64);
        QVERIFY(disk);
        const QByteArray image = disk->bytes();

        GeosFile file;
        file.setCbmType(0x83);
        file.setStructure(vlir ? GeosFile::Vlir : GeosFile::Sequential);
        file.setGeosType(geosType);
        // The icon's size and format, and the entry's types again, as cbmconvert looks for them
        // to take it as a GEOS file.
        file.setInfoBytes(2, "\x03\x15\xbf");
        file.setInfoByte(GeosFile::kInfoCbmTypeAt, file.cbmType());
        file.setInfoByte(GeosFile::kInfoGeosTypeAt, geosType);
        file.setInfoByte(GeosFile::kInfoStructureAt, file.structure());
        file.setInfoBytes(GeosFile::kClassAt, "Write Image V2.1");
        file.data = pattern(300, 3);
        file.records[0] = {GeosFile::Record::State::Data, pattern(500, 4)};
        file.records[1].state = GeosFile::Record::State(before);
        file.records[2].state = GeosFile::Record::State::Empty;
        file.records[3] = {GeosFile::Record::State::Data, pattern(40, 5)};
        const auto written = disk->writeGeos("Letter", file);
        if (!refusal.isEmpty()) {
            QCOMPARE(reasonOf(written), refusal);
            QCOMPARE(disk->bytes(), image);
            VERIFY_WRITE(disk->write(QString("after"), "still takes a write"));
            QCOMPARE(reasonOf(disk->check()), QString());
            return;
        }
        VERIFY_WRITE(written);
        QCOMPARE(reasonOf(disk->check()), QString());
        QVERIFY(writeFile(at("disk.d64"), disk->bytes()));
        QVERIFY(QDir().mkpath(at("out")));
        QProcess tool;
        tool.setWorkingDirectory(at("out"));
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start("cbmconvert", {"-N", "-d", "../disk.d64"});
        QVERIFY2(tool.waitForFinished(30000), "cbmconvert -N -d did not finish");
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(tool.readAll()), QString());
        // The one CVT cbmconvert extracts beside the plain file.
        QList<QByteArray> extracted;
        for (const QString& name : QDir(at("out")).entryList(QDir::Files))
            if (const QByteArray bytes = readFile(at("out/" + name)); cvt::isCvt(bytes))
                extracted.append(bytes);
        QCOMPARE(extracted.size(), 1);
        const auto read = cvt::read(extracted[0]);
        QVERIFY(read && read->dropped.isEmpty());
        QCOMPARE(read->file.isVlir(), vlir);
        if (vlir)
            QVERIFY(read->file.records == file.records);
        else
            QCOMPARE(read->file.data, file.data);
    }

    // A D82 whose BAM covers only its first side, in two sectors as an 8050's, lists the free
    // blocks of that side and takes a write there; the second side stays as it was. A BAM that
    // stops short of a side, or runs on into a sector that is no BAM, is refused with the
    // reason.
    void oneSidedD82_data() {
        QTest::addColumn<int>("linkTrack");
        QTest::addColumn<int>("linkSector");
        QTest::addColumn<int>("lastTrack");
        QTest::addColumn<QString>("reason");
        QTest::newRow("last links to the directory") << 39 << 1 << 77 << "";
        QTest::newRow("last links nowhere") << 0 << 0xFF << 77 << "";
        QTest::newRow("stops inside the second side")
            << 39 << 1 << 100 << "the BAM covers tracks 1 to 100 only";
        QTest::newRow("links on to a sector that is no BAM")
            << 38 << 6 << 77
            << "the BAM sector at track 38 sector 6 covers tracks 0 to -1, where track 78 "
               "comes next";
    }
    void oneSidedD82() {
        QFETCH(int, linkTrack);
        QFETCH(int, linkSector);
        QFETCH(int, lastTrack);
        QFETCH(QString, reason);
        const auto kind = DiskImage::Kind::D82;
        QByteArray bytes = d82OfOneSide();
        const qsizetype second = offsetOf(kind, 38, 3);
        bytes[second] = char(linkTrack);
        bytes[second + 1] = char(linkSector);
        bytes[second + 5] = char(lastTrack + 1);
        auto disk = DiskImage::fromBytes(bytes, kind);
        QVERIFY2(disk, qPrintable(whyNot(disk)));
        if (!reason.isEmpty()) {
            QCOMPARE(reasonOf(disk->check()), "The disk image is damaged: " + reason);
            QCOMPARE(disk->write(QString("new.seq"), "NEW").error(),
                     "The disk image is damaged: " + reason);
            QCOMPARE(disk->bytes(), bytes);
            QCOMPARE(disk->freeBlocksIfKnown().error(), "The disk image is damaged: " + reason);
            return;
        }
        // Tracks 1-77 less the directory's track and the two BAM sectors.
        QCOMPARE(disk->freeBlocksIfKnown().value_or(-1), 2052);
        QCOMPARE(disk->storedFreeBlocks(), 2052);
        QCOMPARE(reasonOf(disk->check()), QString());
        const QByteArray data = pattern(100 * 254, 9);
        VERIFY_WRITE(disk->write(QString("new.seq"), data));
        QCOMPARE(disk->freeBlocks(), 1952);
        QCOMPARE(reasonOf(disk->bamAgrees()), QString());
        QCOMPARE(disk->read(*disk->find("new.seq")).value_or(QByteArray()), data);
        const qsizetype sideTwo = offsetOf(kind, 78, 0);
        QCOMPARE(disk->bytes().mid(sideTwo), bytes.mid(sideTwo));
    }
};

QTEST_MAIN(DiskLayoutTest)
#include "tst_disk_layout.moc"
