// ARC and SDA archives, Arkive archives, C2N tapes and ZipCode disk sets as byte models: ARC
// entries packed here in every mode from their layout and extracted alike by cbmconvert and the
// model, damaged entries listed with a warning and refused; Arkive archives as cbmconvert -k
// extracts them; C2N tapes written by cbmconvert read back and written by the model as
// cbmconvert writes them; ZipCode sets made from a D64 as disk2zip makes them and unpacked as
// zip2disk unpacks them, damaged parts named.
#include "ArcLayout.h"
#include "BlankD64.h"
#include "Cbmconvert.h"
#include "TestFiles.h"
#include "ZipCodeTools.h"
#include "disk/ArcArchive.h"
#include "disk/ArkiveArchive.h"
#include "disk/C2nTape.h"
#include "disk/ContainerFormats.h"
#include "disk/DiskImageContainer.h"
#include "disk/ZipCodeSet.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>

#include <functional>

namespace {
template <typename T> QString whyNot(const Expected<T, QString>& result) {
    return result ? QString() : result.error();
}

QMap<QString, QByteArray> filesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

QMap<QString, QByteArray> contentsOf(const Container& container) {
    QMap<QString, QByteArray> files;
    for (const Container::Entry& entry : container.entries())
        if (const auto bytes = container.read(entry))
            files.insert(entry.listedName, *bytes);
    return files;
}

// Bytes that try every path of the packers: every byte value, runs of each length up to 9 and
// of 255, 256 and 257, runs of both markers and the markers alone, ending on a marker.
QByteArray awkwardBytes() {
    QByteArray bytes;
    for (int c = 0; c < 256; ++c)
        bytes.append(char(c));
    for (int run = 1; run <= 9; ++run)
        bytes.append(run, char('a' + run));
    for (int run : {255, 256, 257})
        bytes.append(run, 'z');
    for (char marker : {'\xfe', '\xdb'})
        bytes.append(marker).append('x').append(5, marker).append(300, marker);
    return bytes.append('\xfe');
}

// cbmconvert 2.1.5 stops with a crash on many squeezed tables that give a code to a byte of
// $80 or more, while it unpacks those of bytes below $80 alike: what it extracts of the
// squeezed modes holds such bytes, and run-length packing adds only its marker and counts
// below 128. The model reads squeezed entries of every byte too (squeezedEveryByte()).
QByteArray sevenBitBytes() {
    QByteArray bytes;
    for (int c = 0; c < 128; ++c)
        bytes.append(char(c));
    for (int run = 1; run <= 9; ++run)
        bytes.append(run, char('a' + run));
    return bytes.append(127, 'z').append(100, '\r');
}

// 40,000 bytes of random text, then binary unless seven bits are asked for: enough strings to
// fill the crunching table.
QByteArray longBytes(bool sevenBits = false) {
    QRandomGenerator random(4096);
    QByteArray bytes;
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyz \r";
    while (bytes.size() < 36000)
        bytes.append(letters[random.bounded(int(letters.size()))]);
    while (bytes.size() < 40000)
        bytes.append(char(random.bounded(sevenBits ? 128 : 256)));
    return bytes;
}

using arcLayout::ArcFile;

// The C2N tape files of the tests: programs loading at BASIC's start and elsewhere, data files
// with $00 inside, empty, of one block exactly, and ending in a block's last byte.
QMap<QString, QByteArray> tapeFiles() {
    QByteArray zeros = pattern(332, 3);
    for (qsizetype i = 0; i < zeros.size(); i += 7)
        zeros[i] = '\0';
    return {{"basic.prg", QByteArray("\x01\x08hello", 7)},
            {"machine.prg", QByteArray("\x00\xc0", 2) + pattern(300, 1)},
            {"empty.prg", QByteArray("\x01\x08", 2)},
            {"text.seq", pattern(60, 2).replace('\0', 'x')},
            {"zeros.seq", zeros},
            {"none.seq", QByteArray()},
            {"exact.seq", pattern(191, 4).replace('\0', 'x')},
            {"two.seq", pattern(382, 5).replace('\0', 'x')}};
}
} // namespace

class ArchivesTest : public QObject {
    Q_OBJECT
    TestTree tree;
    QString at(const QString& name) const { return tree.at(name); }

    // The entries of every version and mode, each file's bytes by its name as cbmconvert
    // names the file it extracts.
    QList<QByteArray> everyMode(QMap<QString, QByteArray>& files) const {
        QList<QByteArray> entries;
        for (int version : {1, 2}) {
            for (int mode = 0; mode <= (version == 1 ? 2 : 5); ++mode) {
                const bool squeezed =
                    mode == arcLayout::Squeezed || mode == arcLayout::SqueezedPacked;
                const QByteArray awkward = squeezed ? sevenBitBytes() : awkwardBytes();
                const QByteArray big = longBytes(squeezed);
                const QByteArray name = QStringLiteral("V%1M%2").arg(version).arg(mode).toLatin1();
                entries << arcLayout::arcEntry({version, mode, name + "A", 'S', awkward})
                        << arcLayout::arcEntry({version, mode, name + "B", 'P', big});
                files.insert(QString::fromLatin1(name.toLower()) + "a.seq", awkward);
                files.insert(QString::fromLatin1(name.toLower()) + "b.prg", big);
            }
        }
        // A packed entry whose marker is a byte of its own choosing.
        ArcFile marked{2, arcLayout::Packed, "OWNMARK", 'U', awkwardBytes()};
        marked.marker = 0x41;
        entries << arcLayout::arcEntry(marked);
        files.insert("ownmark.usr", awkwardBytes());
        return entries;
    }

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // Every version and mode packed here from the layout: cbmconvert extracts each file whole
    // and without a checksum error, and the model reads the same, as an ARC and as an SDA
    // behind a BASIC program of either length.
    void arcEveryModeAsCbmconvertExtracts() {
        QMap<QString, QByteArray> files;
        const QByteArray archive = arcLayout::arc(everyMode(files));
        const struct {
            const char* file;
            QByteArray bytes;
            qint64 start;
        } forms[] = {{"all.arc", archive, 0},
                     {"seven.sda", arcLayout::sda(7, archive), 254},
                     {"nine.sda", arcLayout::sda(9, archive), 3 * 254}};
        for (const auto& form : forms) {
            const auto opened = ArcArchive::fromBytes(form.bytes);
            QVERIFY2(opened, qPrintable(whyNot(opened)));
            const ArcArchive& model = **opened;
            QCOMPARE(model.archiveStart(), form.start);
            QCOMPARE(model.kindName(), QString(form.start ? "SDA archive" : "ARC archive"));
            for (const Container::Entry& entry : model.entries()) {
                QVERIFY2(entry.refusal.isEmpty(), qPrintable(entry.refusal));
                QVERIFY(entry.warning.isEmpty());
                QCOMPARE(entry.size, files.value(entry.listedName).size());
            }
            QCOMPARE(contentsOf(model), files);

            const QString folder = at(QString(form.file) + ".out");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(writeFile(at(form.file), form.bytes));
            QString said;
            CBMCONVERT_SAYING(folder, said, "-v2", "-a", "../" + QString(form.file));
            QVERIFY2(!said.contains("Checksum error"), qPrintable(said));
            QCOMPARE(filesIn(folder), files);
        }
    }

    // Squeezed entries of every byte value, of the kind cbmconvert cannot unpack, read back.
    void squeezedEveryByte() {
        QList<QByteArray> entries;
        QMap<QString, QByteArray> files;
        for (int version : {1, 2})
            for (int mode : {arcLayout::Squeezed, arcLayout::SqueezedPacked})
                if (version == 2 || mode == arcLayout::Squeezed)
                    for (const QByteArray& data :
                         {awkwardBytes(), longBytes(), QByteArray("x"), QByteArray()}) {
                        const QByteArray name = QByteArray::number(entries.size());
                        entries << arcLayout::arcEntry({version, mode, "E" + name, 'S', data});
                        files.insert("e" + QString::fromLatin1(name) + ".seq", data);
                    }
        const auto opened = ArcArchive::fromBytes(arcLayout::arc(entries));
        QVERIFY2(opened, qPrintable(whyNot(opened)));
        QCOMPARE(contentsOf(**opened), files);
    }

    // A damaged entry is listed with a warning and refused with what is wrong; the entries
    // before it, and after it where its blocks say where the next starts, still read.
    void damagedArcEntries_data() {
        QTest::addColumn<QByteArray>("damaged"); // the second entry, or the last of two
        QTest::addColumn<bool>("last");          // nothing follows it
        QTest::addColumn<QString>("why");
        const QByteArray data = pattern(700, 1);
        const ArcFile plain{2, arcLayout::Stored, "HURT", 'S', data};
        QTest::newRow("a checksum that fails")
            << arcLayout::arcEntry(plain, 0x1234) << false
            << "it fails its checksum ($1234 kept, $" +
                   QString::number(arcLayout::checksum(data, 2), 16).rightJustified(4, '0') +
                   " unpacked)";
        QTest::newRow("a one-pass checksum that fails")
            << arcLayout::arcEntry({2, arcLayout::OnePass, "HURT", 'S', data}, 0x1234) << false
            << "it fails its checksum ($1234 kept";
        QTest::newRow("a version 1 checksum that fails")
            << arcLayout::arcEntry({1, arcLayout::Squeezed, "HURT", 'S', data}, 7) << false
            << "it fails its checksum ($0007 kept";
        QByteArray noBlocks = arcLayout::arcEntry(plain);
        noBlocks[7] = noBlocks[8] = '\0';
        QTest::newRow("no blocks") << noBlocks << true << "its block count is 0";
        QByteArray tooMany = arcLayout::arcEntry(plain);
        tooMany[7] = char(tooMany[7] + 2);
        QTest::newRow("blocks past the end")
            << tooMany << true << "its 5 blocks run past the archive's end: they need 1270 bytes";
        QTest::newRow("cut short")
            << arcLayout::arcEntry({2, arcLayout::Crunched, "HURT", 'S', data}).chopped(3) << true
            << "its packed bytes end before its file does";
        QByteArray mode6 = arcLayout::arcEntry(plain);
        mode6[1] = 6;
        QTest::newRow("an unknown mode") << mode6 << false << "it has the unknown packing mode 6";
        QByteArray version1Crunched = arcLayout::arcEntry(plain);
        version1Crunched[0] = 1;
        version1Crunched[1] = 3;
        QTest::newRow("crunched in version 1")
            << version1Crunched.remove(15, 3) << false << "it has the unknown packing mode 3";
        QByteArray letter = arcLayout::arcEntry(plain);
        letter[9] = 'X';
        QTest::newRow("a type letter")
            << letter << false << "its type letter X is none of S, P, U and R";
        QByteArray huge = arcLayout::arcEntry(plain);
        huge[6] = 0x20;
        QTest::newRow("larger than a disk")
            << huge << false << "its size of 2097852 bytes is more than any Commodore disk holds";
        QByteArray overflow =
            arcLayout::arcEntry({2, arcLayout::Packed, "HURT", 'S', QByteArray(600, 'r') + data});
        overflow[4] = char(0x10);
        overflow[5] = char(0x01);
        QTest::newRow("unpacking to more than its size")
            << overflow << false << "it unpacks to more than the 272 bytes it should have";

        // Codes built bit by bit: a table that gives two bytes one code, and crunched codes
        // that name a string before it is made.
        arcLayout::Bits twoAlike;
        for (int v = 0; v < 256; ++v) {
            twoAlike.lowFirst(v < 2 ? 1 : 0, 5);
            if (v < 2)
                twoAlike.bit(0);
        }
        QByteArray squeezed = arcLayout::arcEntry({2, arcLayout::Squeezed, "HURT", 'S', "a"});
        squeezed.truncate(18);
        squeezed += twoAlike.bytes() + QByteArray(4, '\0');
        QTest::newRow("two bytes of one code")
            << squeezed << true << "its table of codes gives two bytes one code";
        arcLayout::Bits ahead;
        ahead.highFirst('a', 9);
        ahead.highFirst(300, 9);
        ahead.highFirst(256, 9);
        QByteArray crunched = arcLayout::arcEntry({2, arcLayout::Crunched, "HURT", 'S', "aa"});
        crunched.truncate(18);
        QTest::newRow("a code ahead of its table")
            << crunched + ahead.bytes() << true << "its codes hold 300, which no string has yet";
    }
    void damagedArcEntries() {
        QFETCH(QByteArray, damaged);
        QFETCH(bool, last);
        QFETCH(QString, why);
        const QByteArray first = pattern(300, 2), third = pattern(20, 3);
        QList<QByteArray> entries{
            arcLayout::arcEntry({2, arcLayout::Squeezed, "FIRST", 'P', first}), damaged};
        if (!last)
            entries << arcLayout::arcEntry({1, arcLayout::Packed, "THIRD", 'S', third});
        const auto opened = ArcArchive::fromBytes(arcLayout::arc(entries));
        QVERIFY2(opened, qPrintable(whyNot(opened)));
        const ArcArchive& model = **opened;
        QCOMPARE(model.entries().size(), last ? 2 : 3);
        QCOMPARE(*model.read(model.entries()[0]), first);
        const Container::Entry hurt = model.entries()[1];
        QCOMPARE(hurt.listedName.left(4), QString("hurt"));
        QVERIFY2(hurt.warning.startsWith("damaged, not read: " + why), qPrintable(hurt.warning));
        const auto read = model.read(hurt);
        QVERIFY(!read);
        QVERIFY2(
            read.error().startsWith("The ARC archive is damaged: " + hurt.listedName + ": " + why),
            qPrintable(read.error()));
        if (!last)
            QCOMPARE(*model.read(model.entries()[2]), third);
    }

    void filesThatAreNoArcArchive() {
        const QByteArray good = arcLayout::arc({arcLayout::arcEntry({2, 0, "A", 'S', "a"})});
        QByteArray sdaPointingAway = arcLayout::sda(9, good);
        sdaPointingAway[4] = 12; // line 12: six blocks in, past the file's end
        const struct {
            QByteArray bytes;
            QString why;
        } cases[] = {
            {QByteArray(), "This is no ARC archive: it starts neither with an ARC entry of version "
                           "1 or 2 nor with the BASIC program of a self-dissolving one"},
            {QByteArray(300, 'x'), "This is no ARC archive"},
            {QByteArray("\x03", 1) + good.mid(1), "This is no ARC archive"},
            {sdaPointingAway, "This is no SDA archive: no ARC entry starts at byte 1524, where the "
                              "line number 12 of its BASIC program puts it"},
        };
        for (const auto& c : cases) {
            const auto opened = containerFormats::open("x.arc", c.bytes);
            QVERIFY(!opened);
            QVERIFY2(opened.error().startsWith(c.why), qPrintable(opened.error()));
        }
        // Padding after the last entry ends the archive, as bytes of no entry do.
        for (const char pad : {'\0', '\x1a'}) {
            const auto padded = ArcArchive::fromBytes(good + QByteArray(200, pad));
            QVERIFY(padded);
            QCOMPARE((*padded)->entries().size(), 1);
        }
        auto model = containerFormats::open("x.sda", arcLayout::sda(7, good));
        QVERIFY(model);
        QVERIFY(!(*model)->writeNamed("new.seq", "x"));
        QCOMPARE((*model)->writeRefusal(),
                 QString("An SDA archive is not written: this program unpacks ARC and SDA archives "
                         "but packs none, so it is read only"));
    }

    // Arkive archives built from the layout: cbmconvert -k extracts what the model reads, files
    // of every length at a block's edges and a REL file whose side sectors follow its data, and
    // with 35 files a directory that fills its blocks exactly.
    void arkiveAsCbmconvertExtracts_data() {
        QTest::addColumn<QList<arcLayout::ArkiveFile>>("files");
        QTest::newRow("files of every edge")
            << QList<arcLayout::ArkiveFile>{{0x81, "NOTES", pattern(600, 1)},
                                            {0x82, "PROG", pattern(258, 2)},
                                            {0x81, "ONE", "x"},
                                            {0x83, "BLOCK", pattern(254, 3)},
                                            {0x81, "EMPTY", ""},
                                            {0x84, "RECORDS", pattern(400, 4), 10, 1},
                                            {0x82, "LAST", pattern(255, 5)}};
        QList<arcLayout::ArkiveFile> many;
        for (int i = 1; i <= 35; ++i)
            many.append({0x81, QStringLiteral("F%1").arg(i, 2, 10, QChar('0')).toLatin1(),
                         pattern(i * 10, i)});
        QTest::newRow("a directory of four whole blocks") << many;
    }
    void arkiveAsCbmconvertExtracts() {
        QFETCH(QList<arcLayout::ArkiveFile>, files);
        const QByteArray bytes = arcLayout::arkive(files);
        const auto opened = containerFormats::open("a.ark", bytes);
        QVERIFY2(opened, qPrintable(whyNot(opened)));
        const Container& model = **opened;
        QCOMPARE(model.entries().size(), files.size());
        QVERIFY(writeFile(at("a.ark"), bytes));
        QVERIFY(QDir().mkpath(at("out")));
        QString said;
        CBMCONVERT_SAYING(at("out"), said, "-P", "-k", "../a.ark");
        // By the Commodore name each PC64 file holds: its data, and its record length.
        QMap<QByteArray, QByteArray> extracted, read;
        for (const QByteArray& file : filesIn(at("out"))) {
            const QByteArray name = file.mid(8, 16).replace('\xa0', "").replace('\0', "");
            extracted.insert(name, file.mid(26) + char(file[0x19]));
        }
        for (const Container::Entry& entry : model.entries()) {
            QVERIFY2(entry.refusal.isEmpty(), qPrintable(entry.refusal));
            read.insert(entry.name, *model.read(entry) + char(entry.recordLength));
        }
        QCOMPARE(read, extracted);
        for (const arcLayout::ArkiveFile& file : files)
            QCOMPARE(read.value(file.name).chopped(1), file.data);
        QVERIFY(!(*opened)->writeNamed("new.seq", "x"));
    }

    void damagedArkives() {
        const QByteArray good =
            arcLayout::arkive({{0x81, "FIRST", pattern(300, 1)}, {0x82, "LAST", pattern(100, 2)}});
        QByteArray cut = good.chopped(1), lastZero = good;
        lastZero[1 + 29 + 1] = '\0';
        const struct {
            QByteArray bytes;
            QString why; // of the last file
        } partly[] = {{cut, "it needs 100 bytes from byte 762, and the archive ends at 861"},
                      {lastZero, "1 data blocks and a last block of -1 bytes hold no file"}};
        for (const auto& c : partly) {
            const auto opened = ArkiveArchive::fromBytes(c.bytes);
            QVERIFY2(opened, qPrintable(whyNot(opened)));
            const Container& model = **opened;
            QCOMPARE(*model.read(model.entries()[0]), pattern(300, 1));
            const Container::Entry last = model.entries()[1];
            QCOMPARE(last.warning, "damaged, not read: " + c.why);
            QCOMPARE(model.read(last).error(),
                     "The Arkive archive is damaged: its file 2 (last.prg): " + c.why);
        }
        QByteArray badType = good;
        badType[1 + 29] = 0x55;
        const struct {
            QByteArray bytes;
            QString why;
        } refused[] = {
            {QByteArray(), "it is empty"},
            {good.left(40), "its directory of 2 files needs 59 bytes, and the file has 40"},
            {badType, "the type byte $55 of its file 2 names no file type"}};
        for (const auto& c : refused) {
            const auto opened = ArkiveArchive::fromBytes(c.bytes);
            QVERIFY(!opened);
            QVERIFY2(opened.error().startsWith("This is no Arkive archive: " + c.why),
                     qPrintable(opened.error()));
        }
    }

    // cbmconvert -C writes a tape that the model reads as the files were, each data file with
    // the warning that its length was taken from the end mark; the model writes the same files
    // into the very bytes cbmconvert wrote, and cbmconvert -c reads back what it writes.
    void c2nBothWaysWithCbmconvert() {
        const QMap<QString, QByteArray> files = tapeFiles();
        QStringList names;
        for (const auto& [name, bytes] : files.asKeyValueRange()) {
            QVERIFY(writeFile(at(name), bytes));
            names << name;
        }
        QString said;
        CBMCONVERT_SAYING(tree.path(), said, QStringList{"-n", "-C", "made.c2n"} + names);
        const auto opened = containerFormats::open("made.c2n", readFile(at("made.c2n")));
        QVERIFY2(opened, qPrintable(whyNot(opened)));
        const Container& read = **opened;
        QCOMPARE(contentsOf(read), files);
        for (const Container::Entry& entry : read.entries()) {
            QVERIFY(entry.refusal.isEmpty());
            const bool data = entry.listedName.endsWith(".seq");
            QCOMPARE(entry.warning.isEmpty(), !data);
            // Of whole blocks, a data file has no block for its end mark.
            if (entry.listedName == "exact.seq" || entry.listedName == "two.seq")
                QVERIFY2(entry.warning.contains("no end mark: all"), qPrintable(entry.warning));
            else if (data)
                QVERIFY2(
                    entry.warning.startsWith("a tape keeps no data file's length: it was taken "
                                             "from the end mark in its last block"),
                    qPrintable(entry.warning));
        }

        auto written = C2nTape::fromBytes(QByteArray());
        QVERIFY(written);
        for (const QString& name : names) {
            const QStringList parts = name.split('.');
            const auto done = (*written)->write(parts[0].toUpper().toLatin1(),
                                                parts[1] == "prg" ? Container::Prg : Container::Seq,
                                                files.value(name));
            QVERIFY2(done, qPrintable(whyNot(done)));
        }
        QCOMPARE((*written)->bytes(), readFile(at("made.c2n")));

        // A file replaced in place leaves the others' blocks as they were: the tape is the one
        // the files make written in that order. cbmconvert reads it.
        Container& tape = **written;
        QVERIFY(tape.writeNamed("text.seq", "replaced"));
        QVERIFY(tape.writeNamed("new.prg", QByteArray("\x00\x10new", 5)));
        QCOMPARE(tape.entries().size(), files.size() + 1);
        QCOMPARE(*tape.read(*tape.find("text.seq")), QByteArray("replaced"));
        QByteArray inOrder;
        for (const QString& name : names)
            inOrder +=
                *C2nTape::blocksOf(name.section('.', 0, 0).toUpper().toLatin1(),
                                   name.endsWith("prg") ? Container::Prg : Container::Seq,
                                   name == "text.seq" ? QByteArray("replaced") : files.value(name));
        inOrder += *C2nTape::blocksOf("NEW", Container::Prg, QByteArray("\x00\x10new", 5));
        QCOMPARE(tape.bytes(), inOrder);
        QVERIFY(writeFile(at("model.c2n"), tape.bytes()));
        QVERIFY(QDir().mkpath(at("out")));
        CBMCONVERT(at("out"), "-c", "../model.c2n");
        const QMap<QString, QByteArray> out = filesIn(at("out"));
        QCOMPARE(out.value("new.prg"), QByteArray("\x00\x10new", 5));
        QCOMPARE(out.value("machine.prg"), files.value("machine.prg"));
        // cbmconvert reads a data file in whole blocks, the end mark and what follows included.
        QVERIFY(out.value("text.seq").startsWith(QByteArray("replaced") + '\0'));
        QCOMPARE(out.value("text.seq").size(), 191);
    }

    void c2nRefusals() {
        auto tape = C2nTape::fromBytes(QByteArray());
        QVERIFY(tape);
        const struct {
            QByteArray name;
            int type;
            QByteArray data;
            QString why;
        } writes[] = {
            {"NOTE", Container::Usr, "x", "Only PRG and SEQ files are written onto a C2N tape"},
            {"NOTE", Container::Rel, "x", "Only PRG and SEQ files"},
            {"SEVENTEEN CHARS X", Container::Seq, "x", "at most 16 characters"},
            {"BLANK ", Container::Seq, "x", "cannot end in a blank"},
            {"ONE", Container::Prg, "\x01", "needs its load address"},
            {"HIGH", Container::Prg, QByteArray("\xf0\xff", 2) + QByteArray(16, 'x'),
             "A program loaded at $fff0 of 16 bytes runs past $FFFF"},
        };
        for (const auto& c : writes) {
            const auto written = (*tape)->write(c.name, c.type, c.data);
            QVERIFY(!written);
            QVERIFY2(written.error().contains(c.why), qPrintable(written.error()));
            QVERIFY((*tape)->bytes().isEmpty());
        }
        QVERIFY((*tape)->write("GAME", Container::Prg, QByteArray("\x01\x08", 2) + pattern(50, 1)));
        const QByteArray good = (*tape)->bytes();
        QByteArray backwards = good;
        backwards[3] = 0x00;
        const QByteArray seq = *C2nTape::blocksOf("NOTES", Container::Seq, pattern(300, 2));
        const struct {
            QByteArray bytes;
            QString why;
            bool refused; // the first file is refused, not only a write
        } damaged[] = {
            {good.chopped(1),
             "the program game.prg needs 50 bytes after its header, and the tape has 49", true},
            {backwards, "the program game.prg ends at $0800, before its start at $0801", true},
            // A new file there would take the blocks after it for its own.
            {good + seq.mid(192), "the blocks from byte 242 to its end belong to no file's header",
             false},
            {seq.chopped(1), "its last block is cut short", false},
        };
        for (const auto& c : damaged) {
            auto opened = C2nTape::fromBytes(c.bytes);
            QVERIFY(opened);
            const Container::Entry entry = (*opened)->entries().constFirst();
            QCOMPARE(entry.refusal.isEmpty(), !c.refused);
            if (c.refused)
                QCOMPARE(entry.refusal, "The C2N tape is damaged: " + c.why);
            const auto written = (*opened)->write("NEW", Container::Seq, "x");
            QVERIFY(!written);
            QCOMPARE(written.error(),
                     "The C2N tape is damaged: " + c.why + "; the tape is not rewritten");
            QCOMPARE((*opened)->bytes(), c.bytes);
        }
        // A new file goes before the end-of-tape block.
        const QByteArray end = QByteArray(1, '\x05').leftJustified(192, ' ');
        auto ended = C2nTape::fromBytes(good + end);
        QVERIFY((*ended)->write("NEW", Container::Seq, "x"));
        QCOMPARE((*ended)->bytes(), good + *C2nTape::blocksOf("NEW", Container::Seq, "x") + end);
        const auto junk = C2nTape::fromBytes("\x07 junk");
        QVERIFY(!junk);
        QCOMPARE(junk.error(),
                 QString("This is no C2N tape: its first block is of type 7, where a tape "
                         "starts with a header block (type 1, 3, 4 or 5)"));
    }

    // A D64 of files, with free sectors of every shape, to a set as disk2zip makes it and back
    // as zip2disk unpacks it, both ways through the tools; the set lists the disk's files.
    void zipCodeBothWays() {
        auto disk = DiskImageContainer::fromBytes(blankD64("ZIP DISK", "ZC"), DiskKind::D64);
        QVERIFY(disk);
        QVERIFY((*disk)->write("TEXT", Container::Seq, QByteArray(3000, 'a') + pattern(2000, 1)));
        QVERIFY((*disk)->write("GAME", Container::Prg, pattern(9000, 2)));
        QByteArray d64 = (*disk)->bytes();
        QRandomGenerator random(1541);
        // The last tracks, free on this disk, hold sectors of few values and runs of any length,
        // the least frequent value often present, so that every choice of record is made.
        for (qsizetype at = 160000; at < d64.size(); at += 256) {
            const int values = random.bounded(1, 257);
            const int first = random.bounded(256);
            for (int i = 0; i < 256; ++i)
                d64[at + i] = char(first + random.bounded(values));
            for (int runs = random.bounded(8); runs > 0; --runs) {
                const int from = random.bounded(256);
                const int length = std::min(random.bounded(1, 260), 256 - from);
                std::fill_n(d64.data() + at + from, length, d64[at + from]);
            }
        }
        QVERIFY(writeFile(at("disk.d64"), d64));
        ZIPCODE_TOOL("disk2zip", tree.path(), {"-i", "5a43", "disk.d64", "game"});
        QStringList names;
        QList<std::optional<QByteArray>> made;
        for (int part = 1; part <= 4; ++part) {
            names << QStringLiteral("%1!game").arg(part);
            made << readFile(at(names.last()));
        }
        QCOMPARE(ZipCodeSet::idOfDisk(d64), QByteArray("ZC"));
        const auto parts = ZipCodeSet::partsOfDisk(d64, ZipCodeSet::idOfDisk(d64));
        QVERIFY2(parts, qPrintable(whyNot(parts)));
        for (int part = 0; part < 4; ++part)
            QVERIFY2((*parts)[part] == *made[part], qPrintable(names[part]));
        QCOMPARE(*ZipCodeSet::diskOfParts(names, made), d64);

        QVERIFY(QDir().mkpath(at("ours")));
        for (int part = 0; part < 4; ++part)
            QVERIFY(writeFile(at("ours/" + names[part].toUpper()), (*parts)[part]));
        ZIPCODE_TOOL("zip2disk", at("ours"), {"GAME", "back.d64"});
        QCOMPARE(readFile(at("ours/back.d64")), d64);

        const auto set = ZipCodeSet::fromParts(names, made);
        QVERIFY2(set, qPrintable(whyNot(set)));
        QCOMPARE(contentsOf(**set), contentsOf(**disk));
        QCOMPARE(headerLine(*(*set)->header()), headerLine(*(*disk)->header()));
        QCOMPARE((*set)->space()->free, (*disk)->space()->free);
        QVERIFY((*set)->check());
        QVERIFY(!(*set)->writeNamed("new.seq", "x"));
        QCOMPARE((*set)->bytes(), d64);
    }

    // Each fault names the part it is in and what is wrong there; padding after a part's last
    // record is no fault.
    void damagedZipCodeParts() {
        auto disk = DiskImageContainer::fromBytes(blankD64(), DiskKind::D64);
        QVERIFY((*disk)->write("FILE", Container::Seq, pattern(5000, 1)));
        const QByteArray d64 = (*disk)->bytes();
        const QList<QByteArray> good = *ZipCodeSet::partsOfDisk(d64, "64");
        const QStringList names{"1!x", "2!x", "3!x", "4!x"};
        const auto changed = [&](int part, const std::function<void(QByteArray&)>& change) {
            QList<std::optional<QByteArray>> parts(good.begin(), good.end());
            change(*parts[part]);
            return parts;
        };
        QList<std::optional<QByteArray>> padded =
            changed(1, [](QByteArray& b) { b.append(128, '\x1a'); });
        QCOMPARE(*ZipCodeSet::diskOfParts(names, padded), d64);
        QList<std::optional<QByteArray>> missing(good.begin(), good.end());
        missing[2].reset();
        const struct {
            const char* what;
            QList<std::optional<QByteArray>> parts;
            QString why;
        } cases[] = {
            {"a part missing", missing,
             "3!x is missing: a ZipCode disk set is read from its four files, 1!x to 4!x"},
            {"a track outside the part",
             changed(1, [](QByteArray& b) { b[2] = char((b[2] & 0xc0) | 20); }),
             "2!x is damaged: its record at byte 2 is for track 20, but the second part holds "
             "tracks 9-16"},
            {"a sector the track lacks", changed(0, [](QByteArray& b) { b[5] = 21; }),
             "1!x is damaged: its record at byte 4 is for sector 21 of track 1, which has sectors "
             "0-20"},
            {"a sector twice", changed(3, [](QByteArray& b) { b[3 + 3] = b[3]; }),
             "4!x is damaged: it holds sector 26/0 twice, at bytes 2 and 5"},
            {"cut short", changed(3, [](QByteArray& b) { b.chop(1); }), "4!x is damaged: it ends"},
            {"the wrong load address", changed(2, [](QByteArray& b) { b[1] = 0x08; }),
             "3!x is no third part of a ZipCode disk set: it does not start with the load address "
             "$0400"},
            {"the first part's load address", changed(0, [](QByteArray& b) { b[0] = 0; }),
             "1!x is no first part of a ZipCode disk set: it does not start with the load "
             "address $03fe and a disk ID"},
            {"mode 3", changed(0, [](QByteArray& b) { b[4] = char(b[4] | 0xc0); }),
             "1!x is damaged: its record of sector 1/0 at byte 4 has the unknown mode 3"},
        };
        for (const auto& c : cases) {
            const auto unpacked = ZipCodeSet::diskOfParts(names, c.parts);
            QVERIFY2(!unpacked, c.what);
            QVERIFY2(unpacked.error().startsWith(c.why),
                     qPrintable(c.what + (": " + unpacked.error())));
        }
    }

    void disksNoSetCanHold() {
        QByteArray withErrors = blankD64() + QByteArray(683, '\x01');
        QCOMPARE(*ZipCodeSet::partsOfDisk(withErrors, "ID"),
                 *ZipCodeSet::partsOfDisk(blankD64(), "ID"));
        withErrors[174848 + 357 + 3] = 0x05;
        const struct {
            QByteArray disk;
            QString why;
        } cases[] = {
            {withErrors, "A ZipCode disk set keeps no error bytes, and sector 18/3 is marked with "
                         "the error byte $05"},
            {blankD64() + QByteArray(5 * 17 * 256, '\0'),
             "A ZipCode disk set holds a disk of 35 tracks, and this one has 40"},
            {blankD64().left(100000),
             "A ZipCode disk set holds a D64 of 35 tracks, 174848 or 175531 bytes with its error "
             "bytes; this image has 100000"},
        };
        for (const auto& c : cases) {
            const auto parts = ZipCodeSet::partsOfDisk(c.disk, "ID");
            QVERIFY(!parts);
            QCOMPARE(parts.error(), c.why);
        }
        QCOMPARE(ZipCodeSet::partNames(u"3!Game.prg").value_or(QStringList()),
                 (QStringList{"1!Game.prg", "2!Game.prg", "3!Game.prg", "4!Game.prg"}));
        for (const char16_t* none : {u"5!game", u"0!game", u"1!", u"1game", u"game"})
            QVERIFY(!ZipCodeSet::partNames(none));
    }
};

QTEST_GUILESS_MAIN(ArchivesTest)
#include "tst_archives.moc"
