// Every kind of the table of formats through the one container interface: recognised by its
// name and size, listed, read, written or refused as its row says, and checked; the ~N names of
// many alike entries, as the old one-at-a-time search gave them; and a command given many names
// in one image, which reads the image once.
#include "ArcLayout.h"
#include "Cc1541.h"
#include "CmdDiskLayout.h"
#include "CountingFileLayer.h"
#include "KernalTape.h"
#include "PetDiskLayout.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "disk/C2nTape.h"
#include "disk/CommodoreNames.h"
#include "disk/ContainerFormats.h"
#include "disk/DiskImage.h"
#include "disk/LynxArchive.h"
#include "disk/Pc64File.h"
#include "disk/ZipCodeSet.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A blank D80 (77 tracks) or D82 (154) as the 8050 formats it, its header's ID and DOS type
// left as shifted spaces.
QByteArray blankPetDisk(int tracks) {
    QByteArray bytes = petDisk::blank(tracks == 154);
    bytes.replace(petDisk::offsetOf(39, 0) + 0x17, 6, QByteArray(6, char(0xA0)));
    return bytes;
}

// A TAP recording of one data file "HELLO" as the Kernal writes it.
QByteArray kernalTapeOf(const QByteArray& text) {
    KernalTape tape;
    tape.dataFile("HELLO", text);
    return tape.file();
}

// The standard output (or another descriptor) of a step, caught in a file while it runs.
template <typename Step>
QByteArray standardOutputOf(const QString& file, Step step, int fd = STDOUT_FILENO) {
    const int saved = dup(fd);
    const int caught = open(qPrintable(file), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(caught, fd);
    close(caught);
    step();
    dup2(saved, fd);
    close(saved);
    return readFile(file);
}

} // namespace

class ContainerFormatsTest : public QObject {
    Q_OBJECT
    TestTree tree;

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // Each row's kind, made by cc1541 or from its layout with one SEQ file "hello" in it (a
    // PC64 file holds one file; a blank PET disk none), through the interface alone.
    void everyKindAsItsRowSays() {
        const QByteArray hello = "hello, world\r";
        writeFile(tree.at("hello"), hello);
        for (const char* disk : {"disk.d64", "disk.d71", "disk.d81"})
            CC1541(tree.path(), {"-T", "SEQ", "-f", "hello", "-w", "hello", disk});
        CC1541(tree.path(), {"-T", "SEQ", "-f", "hello", "-w", "hello", "-g", "disk.g64", "g.d64"});
        auto lynx = LynxArchive::empty();
        QVERIFY(lynx->write("HELLO", Container::Seq, hello));
        const QByteArray arc =
            arcLayout::arc({arcLayout::arcEntry({2, arcLayout::Packed, "HELLO", 'S', hello})});
        const auto zipCode = ZipCodeSet::partsOfDisk(readFile(tree.at("disk.d64")), "ID");
        QVERIFY(zipCode);
        // A CMD disk holds its files in its partitions, none of its own; a DNP holds them.
        const QByteArray d81 = readFile(tree.at("disk.d81"));
        cmdLayout::NativeDisk dnp(1, "DNP", "01");
        dnp.addFile(cmdLayout::NativeDisk::kRoot, "HELLO", 1, hello);
        const struct {
            QString file;
            QByteArray bytes;
            bool holdsHello;
            QList<QByteArray> parts = {}; // of a kind of several files, instead of the bytes
        } samples[] = {
            {"disk.d64", readFile(tree.at("disk.d64")), true},
            {"disk.d71", readFile(tree.at("disk.d71")), true},
            {"DISK.D81", readFile(tree.at("disk.d81")), true},
            {"disk.d80", blankPetDisk(77), false},
            {"disk.d82", blankPetDisk(154), false},
            {"disk.d1m", cmdLayout::image(40, {{cmdLayout::Emulated1581, "P1", 1600, d81}}), false},
            {"disk.D2M", cmdLayout::image(80, {{cmdLayout::Emulated1581, "P1", 1600, d81}}), false},
            {"disk.d4m", cmdLayout::image(160, {{cmdLayout::Emulated1581, "P1", 1600, d81}}),
             false},
            {"disk.dnp", dnp.bytes, true},
            {"disk.G64", readFile(tree.at("disk.g64")), true},
            {"tape.T64", tape({{1, 0x81, "HELLO", hello}}, 1, 4), true},
            {"tape.tap", kernalTapeOf(hello), true},
            {"arc.lnx", lynx->bytes(), true},
            {"hello.s00", *Pc64File::build("HELLO", Container::Seq, hello), true},
            {"hello.ARC", arc, true},
            {"hello.sda", arcLayout::sda(7, arc), true},
            {"hello.ark", arcLayout::arkive({{0x81, "HELLO", hello}}), true},
            {"hello.c2n", *C2nTape::blocksOf("HELLO", Container::Seq, hello), true},
            {"1!disk", QByteArray(), true, *zipCode},
        };
        // A kind of one file opens its bytes; a kind of several files its parts, each of them
        // standing in for all when the bytes are junk.
        const auto open = [](const QString& file, const QByteArray& bytes,
                             const QList<QByteArray>& parts) {
            const ContainerFormat* format = containerFormats::named(file);
            if (!format->partsOf)
                return containerFormats::open(file, bytes);
            QList<std::optional<QByteArray>> given;
            for (const QByteArray& part : parts)
                given << (bytes.isEmpty() ? part : bytes);
            return format->openParts(*format->partsOf(file), given);
        };
        QCOMPARE(std::size(samples), size_t(containerFormats::all().size()));
        QSet<const ContainerFormat*> seen;
        for (const auto& sample : samples) {
            const QString what = sample.file;
            const ContainerFormat* format = containerFormats::of(sample.file, sample.bytes.size());
            QVERIFY2(format, qPrintable(what));
            seen.insert(format);
            QVERIFY2(format == containerFormats::named(sample.file), qPrintable(what));
            // A disk image is one only at its sizes; the others say so by their bytes.
            QCOMPARE(containerFormats::of(sample.file, sample.bytes.size() + 1) != nullptr,
                     !format->sizeFault);
            QCOMPARE(containerFormats::namesFolder(sample.file), format->folder);
            // Bytes of the size that are none of the kind: an archive is refused by its
            // signature; a disk image is one by its size, and says what is wrong with it.
            const auto junk =
                open(sample.file, QByteArray(std::max<qsizetype>(sample.bytes.size(), 1), '\x55'),
                     sample.parts);
            QCOMPARE(junk.ok(), format->sizeFault != nullptr);
            if (junk)
                QVERIFY(!(*junk)->listingFault().isEmpty() && !(*junk)->check());
            auto opened = open(sample.file, sample.bytes, sample.parts);
            QVERIFY2(opened, qPrintable(what + ": " + (opened ? QString() : opened.error())));
            Container& container = **opened;
            QVERIFY2(container.check(), qPrintable(what));
            QVERIFY(container.listingFault().isEmpty());
            QCOMPARE(container.entries().size(), sample.holdsHello ? 1 : 0);
            if (sample.holdsHello) {
                const auto entry = container.find("HELLO.seq");
                QVERIFY2(entry, qPrintable(what));
                QCOMPARE(entry->listedName, QString("hello.seq"));
                QCOMPARE(entry->blocks, 1);
                QCOMPARE(*container.read(*entry), hello);
            }
            // The row and the model agree on what the kind takes.
            const bool writes = format->writesNew || format->replaces;
            QCOMPARE(container.writeRefusal().isEmpty(), writes);
            // "hello.seq" replaces the file held, or is new on a blank disk; "new.seq" is a
            // new file, or the one file a PC64 file holds.
            const QByteArray before = container.bytes();
            const auto replaced = container.writeNamed("hello.seq", "again");
            QVERIFY2(replaced.ok() == writes, qPrintable(what));
            const auto added = container.writeNamed("new.seq", "new");
            QVERIFY2(added.ok() == writes, qPrintable(what));
            if (!writes) {
                QCOMPARE(replaced.error(), container.writeRefusal());
                QCOMPARE(container.bytes(), before);
                continue;
            }
            // What was written reads back from the bytes the write gave.
            auto again = containerFormats::open(sample.file, container.bytes());
            QVERIFY2(again, qPrintable(what));
            const Container& written = **again;
            QVERIFY2(written.check(), qPrintable(what));
            QCOMPARE(written.entries().size(), format->writesNew ? 2 : 1);
            QCOMPARE(*written.read(*written.find("new")), QByteArray("new"));
            if (format->writesNew)
                QCOMPARE(*written.read(*written.find("hello")), QByteArray("again"));
            // A kind that is its one file's document: that file is written and read through the
            // document layer, behind the header its row makes, and the model reads it so.
            if (!format->folder) {
                FileLayer layer;
                const Location place = Location::ofPath(tree.at(sample.file), layer);
                QVERIFY(place.isPc64File());
                QVERIFY(writeFileExactly(layer, place, "document"));
                const auto back = readDocumentStart(layer, place);
                QVERIFY(back);
                QCOMPARE(back->bytes, QByteArray("document"));
                QCOMPARE(back->length, 8);
                const QByteArray file = readFile(tree.at(sample.file));
                QCOMPARE(file.size(), format->headerBytes + 8);
                QCOMPARE(format->headerFault(sample.file, file.left(format->headerBytes)),
                         QString());
                const auto model = containerFormats::open(sample.file, file);
                QVERIFY(model);
                QCOMPARE(*(*model)->read((*model)->entries().constFirst()), QByteArray("document"));
                // The name comes from the file's name when there was no good header before it.
                QCOMPARE((*model)->entries().constFirst().listedName, QString("hello.seq"));
            }
        }
        QCOMPARE(seen.size(), containerFormats::all().size());
        QVERIFY(!containerFormats::named("disk.d64/hello"));
        QVERIFY(!containerFormats::named("d64"));
        QVERIFY(!containerFormats::open("notes.txt", "x"));
    }

    // The ~N names as the one-at-a-time search gives them, on random runs of names that list
    // alike, in any case, among real names of the ~N form themselves.
    void alikeNamesNumberedAsOneAtATime() {
        QRandomGenerator random(20261225);
        const QStringList pool = {"a.seq", "A.SEQ", "a~2.seq",  "a~3.seq", "A~2~2.seq",
                                  "a.prg", "b.seq", "a~10.seq", "a~2.SEQ", "b~2.seq"};
        for (int run = 0; run < 200; ++run) {
            commodoreNames::UniqueNames names;
            QSet<QString> taken;
            const int count = random.bounded(1, 60);
            for (int i = 0; i < count; ++i) {
                const QString base = pool[random.bounded(int(pool.size()))];
                QCOMPARE(names.take(base), commodoreNames::uniqueListedName(base, taken));
            }
        }
    }

    // The index finds what the search through every entry finds, the first of two that match
    // in either way: a listed name whose type is not a suffix a name may leave out (a.rel) after
    // the listed form it stands for (a.rel.seq), PETSCII names by {$xx}, names beyond ASCII,
    // whose case rules are Unicode's (the Kelvin sign is a k in any case), names without
    // their type suffix that list as one entry (read.me) or as two (two, whatever the case),
    // and two names the index keeps under one hash (ahikxw.seq and arjtra.seq).
    void indexFindsAsTheSearch() {
        QList<Container::Entry> entries;
        const QList<std::pair<QByteArray, QString>> listed = {
            {"A.REL", "a.rel.seq"},     {"A", "a.rel"},       {"A", "A.rel~2"},
            {"X\xa0Y", "x y.seq"},      {"K", "\u212a.seq"},  {"K", "k.seq"},
            {"\xc9", "\u00e9.seq"},     {"B", "b.prg"},       {"B", "B.SEQ"},
            {"Read.Me", "Read.Me.usr"}, {"TWO", "two.prg"},   {"TWO", "two.usr"},
            {"TWO", "TWO.PRG"},         {"ONE", "one~2.prg"}, {"AHIKXW", "ahikxw.seq"},
            {"ARJTRA", "arjtra.seq"}};
        for (const auto& [name, listedName] : listed) {
            Container::Entry entry;
            entry.name = name;
            entry.type = listedName.contains(".rel") ? Container::Rel : Container::Seq;
            entry.listedName = listedName;
            entries.append(entry);
        }
        const QList<Container::Entry> ascii = entries.mid(0, 4) + entries.mid(7);
        const QList<Container::Entry>* lists[] = {&entries, &ascii};
        for (const QList<Container::Entry>* list : lists) {
            const commodoreNames::NameIndex index(*list);
            for (const QString asked :
                 {"a.rel",       "A.REL",  "a.rel.seq",  "a.rel~2",   "x{$a0}y", "X{$A0}Y.seq",
                  "x y",         "k",      "K.SEQ",      "\u212a",    "\u00c9",  "\u00e9.seq",
                  "b",           "b.prg",  "B.PRG.seq",  "c",         "{$41}",   "read.me",
                  "READ.ME.USR", "read",   "two",        "TWO.prg",   "one~2",   "one",
                  "two.p",       "arjtra", "AHIKXW.SEQ", "arjtra.seq"}) {
                const Container::Entry* searched = commodoreNames::entryNamed(asked, *list);
                const Container::Entry* found = index.find(asked, *list);
                QVERIFY2(found == searched, qPrintable(asked));
            }
        }
    }

    // A name without its type suffix names the one entry that lists as it with one, in every
    // kind that lists a file of another type than SEQ; a SEQ file of that name keeps it; where
    // two entries list so, a read and a write are refused naming both, and nothing changes.
    void aNameWithoutItsTypeNamesTheOneEntry() {
        const QByteArray game = "\x01\x08game";
        auto lynx = LynxArchive::empty();
        QVERIFY(lynx->write("GAME", Container::Prg, game));
        const QByteArray blank = readFile(QFINDTESTDATA("data/geos-disk.d64"));
        auto disk = containerFormats::open("disk.d64", blank);
        QVERIFY(disk && (*disk)->write("GAME", Container::Prg, game));
        const struct {
            QString file;
            QByteArray bytes;
        } kinds[] = {
            {"disk.d64", (*disk)->bytes()},
            {"tape.t64", tape({{1, 0x82, "GAME", game.mid(2), 0x0801}}, 1, 4)},
            {"arc.lnx", lynx->bytes()},
            {"game.p00", *Pc64File::build("GAME", Container::Prg, game)},
        };
        for (const auto& kind : kinds) {
            const QString what = kind.file;
            auto opened = containerFormats::open(kind.file, kind.bytes);
            QVERIFY2(opened, qPrintable(what));
            Container& container = **opened;
            const auto found = container.find("GAME");
            QVERIFY2(found, qPrintable(what + ": " + (found ? QString() : found.error())));
            QCOMPARE(found->listedName, QString("game.prg"));
            QCOMPARE(*container.read(*found), game);
            if (container.writeRefusal().isEmpty() && kind.file != "game.p00") {
                // The SEQ file of the name, once there, is what the name names.
                QVERIFY(container.writeNamed("game.seq", "text"));
                QCOMPARE(container.find("game")->listedName, QString("game.seq"));
            }
        }

        // The real GEOS disk's document by its GEOS name alone, read and written back as the
        // entry it names, through the command line.
        const QString geos = tree.at("geos.d64");
        QVERIFY(writeFile(geos, blank));
        const auto run = [](const QStringList& arguments) {
            const ParsedCommand parsed = parseCommandLine(arguments);
            if (!parsed.request)
                return -1;
            FileLayer layer;
            return runCommand(*parsed.request, layer);
        };
        QCOMPARE(run({"--copy", geos + "/README.TXT", "-o", tree.at("short.cvt")}), 0);
        QCOMPARE(run({"--copy", geos + "/README.TXT.usr", "-o", tree.at("whole.cvt")}), 0);
        QCOMPARE(readFile(tree.at("short.cvt")), readFile(tree.at("whole.cvt")));
        QCOMPARE(run({"--copy", tree.at("whole.cvt"), "-o", geos + "/readme.txt"}), 0);
        const auto after = containerFormats::open(geos, readFile(geos));
        QCOMPARE((*after)->entries().size(), (*disk)->entries().size() - 1);
        QCOMPARE(run({"--copy", geos + "/README.TXT.usr", "-o", tree.at("again.cvt")}), 0);
        QCOMPARE(readFile(tree.at("again.cvt")), readFile(tree.at("whole.cvt")));

        // Two entries of the name with their types: neither is taken, nor a new one made.
        auto two = containerFormats::open("disk.d64", blank);
        QVERIFY(two && (*two)->write("GAME", Container::Prg, game) &&
                (*two)->write("GAME", Container::Usr, game));
        const QByteArray both = (*two)->bytes();
        const QString refusal =
            "\"Game\" names more than one file in the disk image: game.prg, game.usr";
        QCOMPARE((*two)->find("Game").error(), refusal);
        QCOMPARE((*two)->writeNamed("Game", "text").error(), refusal);
        QCOMPARE((*two)->bytes(), both);
        auto image = DiskImage::fromBytes(both, DiskImage::Kind::D64);
        QCOMPARE(image->find("Game").error(), refusal);
        QCOMPARE(image->write(QString("Game"), "text").error(), refusal);
        GeosFile document;
        document.setGeosType(7);
        QCOMPARE(image->writeGeos("Game", document).error(), refusal);
        QCOMPARE(image->bytes(), both);
    }

    // An archive of 16,000 files of one name lists each with its own ~N, and one of them reads
    // by that name, through the place the command line and the chooser use.
    void manyAlikeNamesListAndRead() {
        QList<TapeFile> files;
        constexpr int kFiles = 16000;
        for (int i = 0; i < kFiles; ++i)
            files.append({1, 0x81, "SAME", QByteArray::number(i)});
        // A real name that the numbering reaches: it keeps its name, and the numbering steps on.
        files[1].name = "SAME~3";
        const QString path = tree.at("many.t64");
        QVERIFY(writeFile(path, tape(files, kFiles, kFiles)));
        FileLayer layer;
        const auto listing = listImage(layer, path);
        QVERIFY2(listing, qPrintable(listing ? QString() : listing.error()));
        const QList<Container::Entry>& entries = (*listing)->entries();
        QCOMPARE(entries.size(), kFiles);
        QCOMPARE(entries[0].listedName, QString("same.seq"));
        QCOMPARE(entries[1].listedName, QString("same~3.seq"));
        QCOMPARE(entries[2].listedName, QString("same~2.seq"));
        QCOMPARE(entries[3].listedName, QString("same~4.seq"));
        QCOMPARE(entries.last().listedName, QString("same~%1.seq").arg(kFiles));
        QSet<QString> unique;
        for (const Container::Entry& entry : entries)
            unique.insert(entry.listedName.toLower());
        QCOMPARE(unique.size(), kFiles);
        // The container finds a name at once as the search through every entry finds it: by
        // its listed name in any case, by its listed form, else by the PETSCII name it gives.
        for (const QString asked : {"same", "SAME.SEQ", "same~3", "Same~2.seq", "same~16000",
                                    "same~16001", "same.prg", "{$53}ame~3", "same~3.seq~2"}) {
            const Container::Entry* searched = commodoreNames::entryNamed(asked, entries);
            const auto found = (*listing)->container->find(asked);
            QCOMPARE(found ? found->index : -1, searched ? searched->index : -1);
        }
        const auto read =
            readDocumentStart(layer, Location::ofPath(path + "/SAME~15999.SEQ", layer));
        QVERIFY(read);
        QCOMPARE(read->bytes, QByteArray::number(15998));
    }

    // A command given many names in one image reads the image once, whatever their number, and
    // writes every one of them; so do the document commands, and a document made into an image
    // reads it once, to write into it.
    void manyNamesInOneImageReadItOnce() {
        QStringList arguments;
        QStringList names;
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("f%1").arg(i);
            // PETSCII text, which --document reads as such.
            writeFile(tree.at(name), QByteArray("FILE ") + name.toUpper().toLatin1() + '\r');
            arguments << "-T"
                      << "SEQ"
                      << "-f" << name << "-w" << name;
            names << name;
        }
        CC1541(tree.path(), arguments << "disk.d81");
        QVERIFY(QDir().mkpath(tree.at("out")));
        QStringList command = {"--copy", "-d", tree.at("out")};
        for (const QString& name : names)
            command << tree.at("disk.d81/" + name);
        const ParsedCommand parsed = parseCommandLine(command);
        QVERIFY2(parsed.request, qPrintable(parsed.usageError));
        CountingFileLayer layer;
        QCOMPARE(runCommand(*parsed.request, layer), 0);
        QCOMPARE(layer.opened.value(QFileInfo(tree.at("disk.d81")).absoluteFilePath()), 1);
        for (const QString& name : names)
            QCOMPARE(readFile(tree.at("out/" + name)),
                     QByteArray("FILE ") + name.toUpper().toLatin1() + '\r');

        const QString image = QFileInfo(tree.at("disk.d81")).absoluteFilePath();
        QStringList entries;
        for (const QString& name : names)
            entries << tree.at("disk.d81/" + name);
        for (const QStringList& words :
             {QStringList{"--document", "--as", "generic", "-d", tree.at("out")},
              QStringList{"--document", "--as", "generic", "-o", tree.at("joined.txt")}}) {
            const ParsedCommand document = parseCommandLine(words + entries);
            QVERIFY2(document.request, qPrintable(document.usageError));
            CountingFileLayer reading;
            // Each says what it took the text for.
            const QByteArray said = standardOutputOf(
                tree.at("said"), [&] { QCOMPARE(runCommand(*document.request, reading), 0); },
                STDERR_FILENO);
            QCOMPARE(said.count("warning: read as PETSCII text"), 40);
            QCOMPARE(reading.opened.value(image), 1);
        }
        QCOMPARE(readFile(tree.at("out/f7.txt")), QByteArray("file f7\n"));
        QVERIFY(readFile(tree.at("joined.txt")).startsWith("file f0\nfile f1\n"));

        writeFile(tree.at("notes.txt"), "Notes\n");
        const ParsedCommand made =
            parseCommandLine({"--make-document", "geowrite", tree.at("notes.txt"),
                              tree.at("notes.txt"), "-o", tree.at("disk.d81/Notes")});
        QVERIFY(made.request);
        CountingFileLayer writing;
        QCOMPARE(runCommand(*made.request, writing), 0);
        QCOMPARE(writing.opened.value(image), 1);

        // --list reads it once too, and lists what cc1541 wrote.
        CountingFileLayer listing;
        const ParsedCommand list = parseCommandLine({"--list", "--bare", tree.at("disk.d81")});
        QVERIFY(list.request);
        const QByteArray listed = standardOutputOf(
            tree.at("listed"), [&] { QCOMPARE(runCommand(*list.request, listing), 0); });
        QCOMPARE(listing.opened.value(QFileInfo(tree.at("disk.d81")).absoluteFilePath()), 1);
        QVERIFY2(listed.startsWith("1 f0.seq\n1 f1.seq\n"), listed.constData());
        QVERIFY2(listed.contains("\nNotes.usr\tgeoWrite document V2.1\n") ||
                     listed.contains(" Notes.usr\tgeoWrite document V2.1\n"),
                 listed.constData());
        QCOMPARE(listed.count('\n'), 42);
    }
};

QTEST_GUILESS_MAIN(ContainerFormatsTest)
#include "tst_container_formats.moc"
