// Every kind of the table of formats through the one container interface: recognised by its
// name and size, listed, read, written or refused as its row says, and checked; the ~N names of
// many alike entries, as the old one-at-a-time search gave them; and a command given many names
// in one image, which reads the image once.
#include "ArcLayout.h"
#include "Cc1541.h"
#include "CountingFileLayer.h"
#include "PetDiskLayout.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "disk/C2nTape.h"
#include "disk/CommodoreNames.h"
#include "disk/ContainerFormats.h"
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

// The standard output of a step, caught in a file while it runs.
template <typename Step> QByteArray standardOutputOf(const QString& file, Step step) {
    const int saved = dup(STDOUT_FILENO);
    const int caught = open(qPrintable(file), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(caught, STDOUT_FILENO);
    close(caught);
    step();
    dup2(saved, STDOUT_FILENO);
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
        auto lynx = LynxArchive::empty();
        QVERIFY(lynx->write("HELLO", Container::Seq, hello));
        const QByteArray arc =
            arcLayout::arc({arcLayout::arcEntry({2, arcLayout::Packed, "HELLO", 'S', hello})});
        const auto zipCode = ZipCodeSet::partsOfDisk(readFile(tree.at("disk.d64")), "ID");
        QVERIFY(zipCode);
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
            {"tape.T64", tape({{1, 0x81, "HELLO", hello}}, 1, 4), true},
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
    // the listed form it stands for (a.rel.seq), PETSCII names by {$xx}, and names beyond ASCII,
    // whose case rules are Unicode's (the Kelvin sign is a k in any case).
    void indexFindsAsTheSearch() {
        QList<Container::Entry> entries;
        const QList<std::pair<QByteArray, QString>> listed = {
            {"A.REL", "a.rel.seq"}, {"A", "a.rel"},      {"A", "A.rel~2"},
            {"X\xa0Y", "x y.seq"},  {"K", "\u212a.seq"}, {"K", "k.seq"},
            {"\xc9", "\u00e9.seq"}, {"B", "b.prg"},      {"B", "B.SEQ"}};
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
            for (const QString asked : {"a.rel", "A.REL", "a.rel.seq", "a.rel~2", "x{$a0}y",
                                        "X{$A0}Y.seq", "x y", "k", "K.SEQ", "\u212a", "\u00c9",
                                        "\u00e9.seq", "b", "b.prg", "B.PRG.seq", "c", "{$41}"}) {
                const Container::Entry* searched = commodoreNames::entryNamed(asked, *list);
                const Container::Entry* found = index.find(asked, *list);
                QVERIFY2(found == searched, qPrintable(asked));
            }
        }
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
    // writes every one of them.
    void manyNamesInOneImageReadItOnce() {
        QStringList arguments;
        QStringList names;
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("f%1").arg(i);
            writeFile(tree.at(name), QByteArray("file ") + name.toLatin1());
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
            QCOMPARE(readFile(tree.at("out/" + name)), QByteArray("file ") + name.toLatin1());

        // --list reads it once too, and lists what cc1541 wrote.
        CountingFileLayer listing;
        const ParsedCommand list = parseCommandLine({"--list", "--bare", tree.at("disk.d81")});
        QVERIFY(list.request);
        const QByteArray listed = standardOutputOf(
            tree.at("listed"), [&] { QCOMPARE(runCommand(*list.request, listing), 0); });
        QCOMPARE(listing.opened.value(QFileInfo(tree.at("disk.d81")).absoluteFilePath()), 1);
        QVERIFY2(listed.startsWith("1 f0.seq\n1 f1.seq\n"), listed.constData());
        QCOMPARE(listed.count('\n'), 41);
    }
};

QTEST_GUILESS_MAIN(ContainerFormatsTest)
#include "tst_container_formats.moc"
