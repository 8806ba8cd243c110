// T64 tape archives, Lynx archives and PC64 files as byte models: archives written by cbmconvert
// read back, archives the models write extracted by cbmconvert, and tapes built here by their
// documented layout, with the faults real archives carry.
#include "Cbmconvert.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "disk/ContainerFormats.h"
#include "disk/LynxArchive.h"
#include "disk/Pc64File.h"
#include "disk/TapeArchive.h"

#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>

namespace {
// What a failed step gave, for a failure message; empty when it went well.
template <typename T> QString whyNot(const Expected<T, QString>& result) {
    // A QVERIFY2 message may be built even when the check passes, so error() is asked for only on
    // a result that failed.
    return result ? QString() : result.error();
}

// Every file in a folder but those named, by name.
QMap<QString, QByteArray> filesIn(const QString& folder, const QStringList& except = {}) {
    // QDir::Files leaves out subfolders, and the map orders by name, so two folders compare equal
    // whatever order their files were written in.
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (!except.contains(name))
            files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

// Every entry of a container that can be read, by listed name.
QMap<QString, QByteArray> contentsOf(const Container& container) {
    // An entry that is refused is left out, so it shows up in a comparison as a missing name.
    // Entries that list alike share one key and would collapse into one, which is why a caller
    // that must notice duplicates also compares the number of entries.
    QMap<QString, QByteArray> files;
    for (const Container::Entry& entry : container.entries()) {
        const auto bytes = container.read(entry);
        if (bytes)
            files.insert(entry.listedName, *bytes);
    }
    return files;
}

} // namespace

// Holds the tests for the three container models. Tests that run cbmconvert put both sides in one
// folder tree, shared by the helpers through at(), and compare maps of name to bytes, so neither
// the order of files nor of entries matters there. The other tests work on bytes in memory.
class ContainersTest : public QObject {
    Q_OBJECT
    TestTree tree;
    QString at(const QString& name) const { return tree.at(name); }

    // Files by the names cbmconvert gives them on extraction (lower-case name and type).
    QMap<QString, QByteArray> sample() const {
        // The sizes sit around the 254 data bytes a disk block holds: 254 fills one block, 255
        // needs a second block for a single byte, 600 is two full blocks and 92 bytes, and 40960
        // is 161 full blocks and 66 bytes. One byte and no bytes are the lower limits. The two
        // bytes before "hello world" are the load address $0801, low byte first.
        return {{"hello.prg", QByteArray("\x01\x08hello world", 13)},
                {"text.seq", pattern(600, 1)},
                {"block.usr", pattern(254, 2)},
                {"over.seq", pattern(255, 3)},
                {"one.seq", QByteArray("x")},
                {"long.prg", pattern(40960, 4)},
                {"empty.seq", QByteArray()}};
    }
    // Returns the names in the map's sorted order, ready to be passed to cbmconvert as its input
    // files.
    QStringList writeSample() const {
        QStringList names;
        const auto files = sample();
        for (const auto& [name, bytes] : files.asKeyValueRange()) {
            writeFile(at(name), bytes);
            names << name;
        }
        return names;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. The tape test
    // depends on that: it takes everything in the folder as just extracted, so files left by the
    // row before would count as results.
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    void lynxWrittenByCbmconvertReadsBack() {
        const QStringList names = writeSample();
        // -n reads plain files and -L writes a Lynx archive to the name that follows it, so
        // made.lnx has to come before the inputs.
        CBMCONVERT(tree.path(), QStringList{"-n", "-L", "made.lnx"} + names);
        const auto opened = containerFormats::open("made.lnx", readFile(at("made.lnx")));
        QVERIFY2(opened, qPrintable(whyNot(opened)));
        const auto& archive = *opened;
        QCOMPARE(contentsOf(*archive), sample());
        // The size must be the file's exact length in bytes, not its blocks: 600 for text.seq,
        // though it takes three blocks.
        for (const Container::Entry& entry : archive->entries()) {
            QVERIFY(entry.refusal.isEmpty());
            QCOMPARE(entry.size, sample().value(entry.listedName).size());
        }
        // The map comparison above cannot see two entries with the same listed name; the count
        // can.
        QCOMPARE(archive->entries().size(), sample().size());
    }

    void pc64WrittenByCbmconvertReadsBack() {
        const QStringList names = writeSample();
        QDir(tree.path()).mkdir("pc64");
        QStringList arguments{"-n", "-P"};
        // cbmconvert runs inside the pc64 folder so that its output lies apart from the plain
        // inputs, which are therefore one level up.
        for (const QString& name : names)
            arguments << "../" + name;
        CBMCONVERT(at("pc64"), arguments);
        QMap<QString, QByteArray> read;
        for (const QString& name : QDir(at("pc64")).entryList(QDir::Files)) {
            const auto opened = containerFormats::open(name, readFile(at("pc64/" + name)));
            QVERIFY2(opened, qPrintable(name + ": " + whyNot(opened)));
            const auto& file = *opened;
            // A PC64 file wraps a single file, and the count is checked before entry 0 is used.
            QCOMPARE(file->entries().size(), 1);
            // Keyed by the name stored inside the file, not by the host name, which cbmconvert
            // chooses.
            read.insert(file->entries()[0].listedName, *file->read(file->entries()[0]));
        }
        QCOMPARE(read, sample());
    }

    void relFilesKeepTheirRecordsThroughLynx() {
        // cbmconvert stores a REL file's side sector before its data; a rebuild by the model
        // keeps both, and cbmconvert reads the record data back from it.
        const QByteArray records = pattern(510, 5);
        // The 26-byte PC64 header: 8 bytes of signature with its 0, a 16-byte name field (7
        // letters and 9 bytes of $A0), a 0, and the record length, $0A. The length is passed
        // because the literal holds 0 bytes. The 510 bytes after it are 51 records of 10, spread
        // over three blocks, so records cross block boundaries.
        writeFile(at("rel.r00"),
                  QByteArray("C64File\0RELFILE\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\0\x0a", 26) +
                      records);
        CBMCONVERT(tree.path(), "-p", "-L", "rel.lnx", "rel.r00");
        const auto opened = LynxArchive::fromBytes(readFile(at("rel.lnx")));
        QVERIFY2(opened, qPrintable(whyNot(opened)));
        const auto& archive = *opened;
        QCOMPARE(archive->entries().size(), 1);
        const Container::Entry rel = archive->entries()[0];
        QCOMPARE(rel.listedName, QString("relfile.rel"));
        QCOMPARE(rel.recordLength, 10);
        QCOMPARE(*archive->read(rel), records);

        // Adding a second file makes the model rebuild the archive around the REL entry. The entry
        // is then read from the rebuilt archive, both by the model and by cbmconvert.
        const auto written = archive->write("NOTE", Container::Seq, "ABC");
        QVERIFY2(written, qPrintable(whyNot(written)));
        QCOMPARE(*archive->read(archive->entries()[0]), records);
        writeFile(at("rebuilt.lnx"), archive->bytes());
        QDir(tree.path()).mkdir("out");
        CBMCONVERT(at("out"), "-P", "-l", "../rebuilt.lnx");
        const auto out = filesIn(at("out"));
        QCOMPARE(out.keys(), (QStringList{"note.s00", "relfile.r00"}));
        // The first 26 bytes are the PC64 header, so the file's own data begins at 26.
        QCOMPARE(out.value("note.s00").mid(26), QByteArray("ABC"));
        const QByteArray extracted = out.value("relfile.r00");
        QCOMPARE(extracted.mid(26), records);
        // Offset $19 is 25, the header's last byte, where the record length stands. It has to
        // survive the rebuild along with the data, or the 510 bytes could not be split into
        // records again.
        QCOMPARE(int(extracted[0x19]), 10);
    }

    void lynxWrittenByTheModelExtractsByCbmconvert() {
        auto archive = LynxArchive::empty();
        QVERIFY(archive->entries().isEmpty());
        // Written in a shuffled order, one of them twice: the second replaces the first.
        QVERIFY(archive->write("OVER", Container::Seq, "stale"));
        const auto files = sample();
        for (const auto& [name, bytes] : files.asKeyValueRange()) {
            const qsizetype dot = name.indexOf('.');
            // Any ending other than prg and usr is taken as SEQ, which suits the sample, whose
            // remaining names end in .seq.
            const int type = name.endsWith("prg")   ? Container::Prg
                             : name.endsWith("usr") ? Container::Usr
                                                    : Container::Seq;
            // "hello.prg" is written as HELLO with type PRG: upper-case ASCII letters have the
            // codes of unshifted Commodore letters, and these are listed in lower case. That is
            // how the names come back equal to the sample's.
            const auto written = archive->write(name.left(dot).toUpper().toLatin1(), type, bytes);
            QVERIFY2(written, qPrintable(whyNot(written)));
        }
        // The model's own reading is checked before cbmconvert is run, so a failure here points at
        // the model alone. The stale OVER must be gone as well, or its contents would differ from
        // the 255 bytes written later.
        QCOMPARE(contentsOf(*archive), sample());
        writeFile(at("model.lnx"), archive->bytes());
        QDir(tree.path()).mkdir("out");
        CBMCONVERT(at("out"), "-l", "../model.lnx");
        QCOMPARE(filesIn(at("out")), sample());
        // The archive ends with its last file's last byte, and it reads back as it was written.
        QVERIFY(archive->bytes().endsWith(sample().value(archive->entries().last().listedName)));
        // Parsing the bytes anew shows that the archive is complete in itself and does not lean on
        // what the first object holds in memory.
        const auto again = LynxArchive::fromBytes(archive->bytes());
        QVERIFY2(again, qPrintable(whyNot(again)));
        // The first star takes the pointer out of the Expected, the second the archive from the
        // pointer.
        QCOMPARE(contentsOf(**again), sample());
    }

    void pc64WrittenByTheModelExtractsByCbmconvert() {
        // The cases cover a name shorter than its field, one that fills all 16 bytes and leaves no
        // padding, and a file without data, which comes to just the 26 bytes of header.
        const struct {
            QByteArray name;
            int type;
            QString file;
            QByteArray data;
        } cases[] = {{"HELLO", Container::Seq, "hello.s00", pattern(300, 6)},
                     {"SIXTEEN CHARS AB", Container::Prg, "sixteen.p00", pattern(2, 7)},
                     {"U", Container::Usr, "u.u00", QByteArray()}};
        for (const auto& c : cases) {
            const auto bytes = Pc64File::build(c.name, c.type, c.data);
            QVERIFY2(bytes, qPrintable(whyNot(bytes)));
            QCOMPARE(bytes->size(), 26 + c.data.size());
            // The name field is bytes 8 to 23. The model fills it up with 0 bytes, where the REL
            // header above uses $A0; reading accepts both.
            QCOMPARE(bytes->mid(8, 16), c.name.leftJustified(16, '\0'));
            // A folder for each case, such as hello.s00.out, keeps the extracted files apart, so
            // that one file is expected in it whatever name cbmconvert gives it.
            const QString folder = c.file + ".out";
            QDir(tree.path()).mkdir(folder);
            writeFile(at(c.file), *bytes);
            CBMCONVERT(at(folder), "-p", "-N", "../" + c.file);
            const auto out = filesIn(at(folder));
            QCOMPARE(out.size(), 1);
            // -N writes the plain file, so the header has to be gone and the data must be the
            // whole of it.
            QCOMPARE(out.first(), c.data);
            const auto file = containerFormats::open(c.file, *bytes);
            QVERIFY2(file, qPrintable(whyNot(file)));
            QCOMPARE((*file)->entries()[0].name, c.name);
            QCOMPARE((*file)->entries()[0].type, c.type);
        }
    }

    void pc64NamesAndSuffixes() {
        // The name ends at its first 0 byte, and $A0 padding goes too.
        for (const char* header :
             {"C64File\0NAME\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
              "C64File\0NAME\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\xa0\0\0",
              "C64File\0NAME\0JUNKJUNKJUN\0\0"}) {
            // The headers hold 0 bytes, so their length is given; without it the array would end
            // after "C64File". The type comes from the suffix, here in upper case and with a
            // number other than 0, since the header has no field for it.
            const auto opened = containerFormats::open("x.S01", QByteArray(header, 26) + "data");
            QVERIFY2(opened, qPrintable(whyNot(opened)));
            const auto& file = *opened;
            QCOMPARE(file->entries()[0].listedName, QString("name.seq"));
            QCOMPARE(*file->read(file->entries()[0]), QByteArray("data"));
        }
        // A suffix is one of four letters, in either case, and exactly two digits. The refused
        // ones break one rule at a time: D and x are other letters, p0 is a digit short, p0a has a
        // letter for a digit and p000 has a digit too many.
        const struct {
            const char* suffix;
            int type; // -1: no PC64 suffix
        } suffixes[] = {{"p00", Container::Prg},
                        {"S07", Container::Seq},
                        {"u99", Container::Usr},
                        {"R00", Container::Rel},
                        {"D00", -1},
                        {"p0", -1},
                        {"p0a", -1},
                        {"p000", -1},
                        {"x00", -1}};
        for (const auto& s : suffixes)
            QCOMPARE(Pc64File::typeOfSuffix(s.suffix).value_or(-1), s.type);
        // The number is padded to two digits, so 7 gives U07, which typeOfSuffix takes back as
        // USR.
        QCOMPARE(Pc64File::suffixOf(Container::Usr, 7), QString("U07"));
        // A path of no known format gives a null pointer, which becomes an empty label here.
        const auto labelOf = [](const QString& path) {
            const ContainerFormat* format = containerFormats::named(path);
            return format ? format->label : QString();
        };
        QCOMPARE(labelOf("a/b.T64"), QString("T64 tape archive"));
        QCOMPARE(labelOf("b.LNX"), QString("Lynx archive"));
        QCOMPARE(labelOf("b.r42"), QString("PC64 file"));
        QCOMPARE(labelOf("b.d64"), QString("D64 disk image"));
        // A bare "t64" is a name without a suffix, and in the next line the suffix belongs to the
        // folder, not to the file b. Neither may be taken for a tape.
        QCOMPARE(labelOf("t64"), QString());
        QCOMPARE(labelOf("a.t64/b"), QString());
    }

    void writesRefusedWithTheReason() {
        auto pc64 = containerFormats::open("a.s00", *Pc64File::build("A", Container::Seq, "old"));
        auto lynx = LynxArchive::empty();
        auto t64 = containerFormats::open("t.t64", tape({{1, 0x82, "GAME", "xy"}}, 1, 1));
        QVERIFY(pc64 && t64);
        // The table borrows plain pointers; pc64, lynx and t64 above own the containers and
        // outlive it. The rejected name has 17 characters, one more than the name field holds.
        // Codes 0 and 160 ($A0) end or pad a stored name, so a name with them would not read back
        // as it was given.
        const struct {
            Container* container;
            QByteArray name;
            int type;
            QString why;
        } cases[] = {
            {t64->get(), "NOTE", Container::Seq, "tapes are archives of programs"},
            {lynx.get(), "SEVENTEEN CHARS X", Container::Seq, "at most 16 characters"},
            {lynx.get(), "", Container::Seq, "needs a name"},
            {lynx.get(), "A\rB", Container::Seq, "code 13"},
            {lynx.get(), "A\xa0", Container::Seq, "code 160"},
            {lynx.get(), "REL", Container::Rel, "Only SEQ, PRG and USR"},
            {pc64->get(), "A", Container::Prg, "letter of its suffix"},
            {pc64->get(), QByteArray("A\0B", 3), Container::Seq, "code 0"},
        };
        for (const auto& c : cases) {
            // A refused write must leave the container byte for byte as it was, so the bytes are
            // taken before the attempt and compared after it.
            const QByteArray before = c.container->bytes();
            const auto written = c.container->write(c.name, c.type, "data");
            QVERIFY(!written);
            QVERIFY2(written.error().contains(c.why), qPrintable(written.error()));
            QCOMPARE(c.container->bytes(), before);
        }
        // With a type that fits its suffix, a write to a PC64 file replaces its single entry, name
        // and data together, instead of adding a second one.
        Container& written = **pc64;
        QVERIFY(written.write("NEW NAME", Container::Seq, "new"));
        QCOMPARE(written.entries()[0].listedName, QString("new name.seq"));
        QCOMPARE(*written.read(written.entries()[0]), QByteArray("new"));
    }

    void tapesAsRealArchivesHoldThem_data() {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QStringList>("listed");
        // The bytes of each entry; "refused: why" for one that is refused.
        QTest::addColumn<QByteArrayList>("contents");
        // Whether cbmconvert's extraction of the row's archive is compared with the model's as
        // well. Rows with false rest on the expected contents alone.
        QTest::addColumn<bool>("likeCbmconvert");
        // Different seeds and lengths make it visible when one entry is given another's bytes.
        const QByteArray a = pattern(100, 8), b = pattern(50, 9), c = pattern(7, 10);

        // A slot is given as entry type, file type, name, data, then optionally load and end
        // address. After the slots come the count of used entries and the number of slots.
        // Programs read with their load address as two leading bytes; SEQ and USR files read as
        // data alone.
        QTest::newRow("as documented")
            << tape({{1, 0x82, "FIRST", a}, {1, 0x81, "NOTES", b, 0x1000}, {1, 0x83, "U", c}}, 3, 3)
            << QStringList{"first.prg", "notes.seq", "u.usr"}
            << QByteArrayList{withAddress(0x0801, a), b, c} << true;
        // SECOND is the last file, yet it must stop after its 50 bytes and take in none of the 300
        // bytes of padding. The six free slots must not be listed.
        QTest::newRow("padded past the last file, free slots, $A0 names")
            << tape({{1, 0x82, "FIRST", a}, {1, 0x82, "SECOND", b, 0xC000}}, 2, 8, 300, '\xa0')
            << QStringList{"first.prg", "second.prg"}
            << QByteArrayList{withAddress(0x0801, a), withAddress(0xC000, b)} << true;
        // $01 differs from the $81 of a SEQ file only in its top bit and is still a program, so
        // the low bits alone do not decide the type.
        QTest::newRow("type bytes that name no disk type are programs")
            << tape({{1, 0x01, "ONE", a}, {1, 0x44, "FORTY", b}, {1, 0x00, "NONE", c}}, 3, 3)
            << QStringList{"one.prg", "forty.prg", "none.prg"}
            << QByteArrayList{withAddress(0x0801, a), withAddress(0x0801, b),
                              withAddress(0x0801, c)}
            << true;
        // A count of 0 does not mean an empty tape: the slots themselves tell which are in use.
        QTest::newRow("used entries 0")
            << tape({{1, 0x82, "FIRST", a}, {1, 0x82, "SECOND", b}}, 0, 2)
            << QStringList{"first.prg", "second.prg"}
            << QByteArrayList{withAddress(0x0801, a), withAddress(0x0801, b)} << false;
        // $C3C6 less $0801 claims 48069 bytes, far more than there are. FIRST is then cut where
        // the next file's data starts, at 100 bytes. LAST has no file after it and runs to the end
        // of the archive, so the 30 bytes of padding count as its own: 80 bytes.
        QTest::newRow("end addresses of the old converter: the bytes that are there")
            << tape({{1, 0x82, "FIRST", a, 0x0801, 0xC3C6}, {1, 0x82, "LAST", b, 0x0801, 0xC3C6}},
                    2, 2, 30)
            << QStringList{"first.prg", "last.prg"}
            << QByteArrayList{withAddress(0x0801, a), withAddress(0x0801, b + QByteArray(30, '\0'))}
            << false;
        // $0800 less $0801 is negative and gives no usable length, so the 100 bytes present are
        // taken.
        QTest::newRow("an end below the load address")
            << tape({{1, 0x82, "FIRST", a, 0x0801, 0x0800}}, 1, 1) << QStringList{"first.prg"}
            << QByteArrayList{withAddress(0x0801, a)} << false;
        // $FFF9 plus 7 is $10000, which 16 bits store as 0. Read as $10000 it gives the right
        // length of 7, and the 10 bytes of padding stay out.
        QTest::newRow("an end of 0 is the top of memory")
            << tape({{1, 0x82, "TOP", c, 0xFFF9, 0}}, 1, 1, 10) << QStringList{"top.prg"}
            << QByteArrayList{withAddress(0xFFF9, c)} << false;
        // Refused entries keep their place in the list, so the program between them is still found
        // at its own index.
        QTest::newRow("a memory snapshot and an unknown entry type")
            << tape({{3, 0x82, "FROZEN", a}, {1, 0x82, "GAME", b}, {7, 0x82, "ODD", c}}, 3, 3)
            << QStringList{"frozen.snapshot", "game.prg", "odd.prg"}
            << QByteArrayList{"refused: a memory snapshot, not a file", withAddress(0x0801, b),
                              "refused: unknown type 7"}
            << false;
        // Codes without a printable character are listed as their number in braces, and so is the
        // slash, which would split a host path. $C0 and $40 both list as @, so the first two names
        // are told apart by their last code alone.
        QTest::newRow("directory art and names that list alike")
            << tape({{1, 0x82, "\x12\xc0\xc0\xc0\x92", c},
                     {1, 0x82, "\x12\x40\x40\x40\x12", c},
                     {1, 0x82, "A/B", c}},
                    3, 3)
            << QStringList{"{$12}@@@{$92}.prg", "{$12}@@@{$12}.prg", "a{$2f}b.prg"}
            << QByteArrayList{withAddress(0x0801, c), withAddress(0x0801, c),
                              withAddress(0x0801, c)}
            << false;
        // The second name is the same word in shifted letters, $D3 being $53 plus $80, and lists
        // as SAME. It differs from the first in case only, so it gets ~2.
        QTest::newRow("two names alike")
            << tape({{1, 0x82, "SAME", c}, {1, 0x82, "\xd3\xc1\xcd\xc5", c}}, 2, 2)
            << QStringList{"same.prg", "SAME~2.prg"}
            << QByteArrayList{withAddress(0x0801, c), withAddress(0x0801, c)} << false;
        QByteArray pastTheEnd = tape({{1, 0x82, "GONE", c}}, 1, 1);
        // Slots start at 64, and bytes 8 to 11 of a slot are the data offset, low byte first.
        // Setting byte 10 to $10 makes the offset more than a million.
        pastTheEnd[64 + 10] = 0x10;
        QByteArray nextPastTheEnd =
            tape({{1, 0x82, "FIRST", a, 0x0801, 0xC3C6}, {1, 0x82, "GONE", b}}, 2, 2);
        // The same field in the second slot, 32 bytes on, but its top byte: the offset becomes
        // about two thousand million and still fits a signed 32-bit number.
        nextPastTheEnd[64 + 32 + 11] = 0x7F;
        // An offset outside the archive cannot mark where FIRST ends. FIRST therefore runs on to
        // the end of the archive and takes in the 50 bytes that follow its own 100.
        QTest::newRow("a next file said to start past the end")
            << nextPastTheEnd << QStringList{"first.prg", "gone.prg"}
            << QByteArrayList{withAddress(0x0801, a + b), "refused: outside"} << false;
        QTest::newRow("data past the end")
            << pastTheEnd << QStringList{"gone.prg"} << QByteArrayList{"refused: outside"} << false;
    }
    void tapesAsRealArchivesHoldThem() {
        QFETCH(QByteArray, archive);
        QFETCH(QStringList, listed);
        QFETCH(QByteArrayList, contents);
        QFETCH(bool, likeCbmconvert);
        const auto opened = containerFormats::open("a.t64", archive);
        QVERIFY2(opened, qPrintable(whyNot(opened)));
        const auto& tape = *opened;
        QStringList names;
        for (const Container::Entry& entry : tape->entries())
            names << entry.listedName;
        // This also proves that there are as many entries as expected, which the indexing below
        // relies on.
        QCOMPARE(names, listed);
        for (qsizetype i = 0; i < contents.size(); ++i) {
            const Container::Entry& entry = tape->entries()[i];
            const auto bytes = tape->read(entry);
            // "refused: " is nine characters long; what follows is a part of the expected reason.
            if (contents[i].startsWith("refused: ")) {
                QVERIFY(!bytes);
                QVERIFY2(bytes.error().contains(contents[i].mid(9)), qPrintable(bytes.error()));
                // The reason is known from the listing already, before anything is read, and is
                // the same text that read() gives.
                QCOMPARE(entry.refusal, bytes.error());
            } else {
                QVERIFY2(bytes, qPrintable(whyNot(bytes)));
                QCOMPARE(*bytes, contents[i]);
                // For a program the size includes the two address bytes: 102 for the 100 bytes of
                // FIRST.
                QCOMPARE(entry.size, bytes->size());
            }
        }
        if (!likeCbmconvert)
            return;
        // cbmconvert writes every tape file with its load address; a SEQ file has none.
        writeFile(at("a.t64"), archive);
        CBMCONVERT(tree.path(), "-t", "a.t64");
        // cbmconvert extracts into the folder that holds the archive, so the archive itself is
        // left out.
        QMap<QString, QByteArray> extracted = filesIn(tree.path(), {"a.t64"});
        for (QByteArray& bytes : extracted)
            bytes = bytes.mid(2);
        QMap<QString, QByteArray> read = contentsOf(*tape);
        for (auto file = read.begin(); file != read.end(); ++file)
            if (file.key().endsWith(".prg"))
                *file = file->mid(2);
        // Both sides are now data without addresses. The load addresses were checked against the
        // expected contents above.
        QCOMPARE(read, extracted);
    }

    void damagedTapesAreRefused() {
        const QByteArray good = tape({{1, 0x82, "GAME", "xy"}}, 1, 1);
        QByteArray tooManySlots = good;
        tooManySlots[0x22] = char(0xFF);
        // Each case passes the checks before the one it is meant for: "C64" begins rightly but is
        // too short, and the second is long enough but begins wrongly. In the third, $22 is the
        // low byte of the slot count: 255 slots of 32 bytes and the 64-byte header need 8224
        // bytes.
        const struct {
            QByteArray bytes;
            QString why;
        } cases[] = {{"C64", "64-byte header"},
                     {QByteArray("NOT A TAPE").leftJustified(200, '\0'), "begins \"C64\""},
                     {tooManySlots, "directory of 255 entries runs past the end"}};
        for (const auto& c : cases) {
            const auto opened = containerFormats::open("a.t64", c.bytes);
            QVERIFY(!opened);
            QVERIFY2(opened.error().contains(c.why), qPrintable(opened.error()));
        }
    }

    void damagedLynxArchives() {
        auto model = LynxArchive::empty();
        QVERIFY(model->write("FIRST", Container::Seq, pattern(300, 11)));
        QVERIFY(model->write("LAST", Container::Prg, pattern(20, 12)));
        const QByteArray good = model->bytes();
        // The directory stores the last block's size as its data bytes plus 1. LAST has 20 bytes,
        // hence 21; FIRST has 300, one full block and 46 bytes, hence 47.
        const qsizetype lastLine = good.lastIndexOf(" 21 \r");
        QVERIFY(lastLine > 0);
        const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
            QByteArray bytes = good;
            const qsizetype at = bytes.indexOf(from);
            // Text that is not found gives an empty array, which no case below accepts, so a test
            // cannot pass on an archive that was left undamaged.
            return at < 0 ? QByteArray() : bytes.replace(at, from.size(), to);
        };
        QByteArray noLastBlock = good;
        // Five bytes replace five, so the directory keeps its length and the files' data stays
        // where it was.
        noLastBlock.replace(lastLine, 5, QByteArray(5, '\0'));

        // Archives whose directory can be read list every entry and refuse the damaged ones.
        const struct {
            const char* what;
            QByteArray bytes;
            QString lastRefusal; // empty: the last entry reads
        } partly[] = {
            {"the last entry lacks its last block size", noLastBlock, "lacks its last block size"},
            {"cut short", good.chopped(1), "needs 20 bytes"},
            {"a last block size of 0", replaced(" 21 \r", " 0  \r"), "last block size 0"},
            {"blocks past the end", replaced(" 1 \rP", " 9 \rP"), "needs 2052 bytes"},
        };
        // Cut short by one byte, LAST has 19 of its 20. With 9 blocks in place of 1 it would need
        // 8 times 254 plus 20, which is 2052 bytes.
        for (const auto& c : partly) {
            const auto opened = LynxArchive::fromBytes(c.bytes);
            QVERIFY2(opened, qPrintable(QString(c.what) + ": " + whyNot(opened)));
            const auto& archive = *opened;
            QCOMPARE(archive->entries().size(), 2);
            // A refused first entry turns into an empty array and fails the comparison. Damage to
            // the last entry must not cost the one before it.
            QVERIFY2(archive->read(archive->entries()[0]).value_or(QByteArray()) ==
                         pattern(300, 11),
                     c.what);
            const Container::Entry last = archive->entries()[1];
            QCOMPARE(last.listedName, QString("last.prg"));
            if (c.lastRefusal.isEmpty()) {
                QCOMPARE(*archive->read(last), pattern(20, 12));
                continue;
            }
            const auto read = archive->read(last);
            QVERIFY(!read);
            QVERIFY2(read.error().contains(c.lastRefusal),
                     qPrintable(QString(c.what) + ": " + read.error()));
            // Nothing is rebuilt from an archive that has lost a file's end.
            const QByteArray before = archive->bytes();
            const auto written = archive->write("NEW", Container::Seq, "x");
            QVERIFY(!written);
            QVERIFY2(written.error().contains("not rewritten"), qPrintable(written.error()));
            QCOMPARE(archive->bytes(), before);
        }

        // Archives whose directory cannot be read are refused with what is wrong.
        const struct {
            const char* what;
            QByteArray bytes;
            QString why;
        } refused[] = {
            {"no BASIC program", good.mid(2), "BASIC program"},
            {"no directory blocks", replaced(" 1  *", " X  *"), "directory's blocks"},
            {"no file count", replaced(" 2 \rFIRST", " two \rFIRST"), "number of files"},
            {"a type letter unknown", replaced("\rS\r", "\rQ\r"), "no type P, S, U or R"},
            {"a first entry lacks its last block size", replaced(" 47 \r", "\r"),
             "file 1 of 2 (first) has no last block size"},
            {"more entries than the directory holds", replaced(" 2 \rFIRST", " 3 \rFIRST"),
             "file 3 of 3 has no name"},
        };
        // A last block size may be missing from the last entry, as above, but not from an earlier
        // one: without it the directory is refused as a whole. The numbers in the reasons count
        // files from 1.
        for (const auto& c : refused) {
            const auto opened = LynxArchive::fromBytes(c.bytes);
            QVERIFY2(!opened, c.what);
            QVERIFY2(opened.error().contains(c.why),
                     qPrintable(QString(c.what) + ": " + opened.error()));
        }
    }
};

// No window is opened, so a main without a GUI application is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(ContainersTest)
#include "tst_containers.moc"
