// T64 tapes, Lynx, ARC, SDA and Arkive archives, C2N tapes and ZipCode disk sets as folders the
// chooser enters and the command line reads and writes into, and PC64 files as the one file
// they hold: through the chooser as a user drives it, and through the program run as a command,
// with archives it wrote read back by cbmconvert.
#include "ArcLayout.h"
#include "BlankD64.h"
#include "Cbmconvert.h"
#include "ChooserDriver.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "ProgramRun.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "chooser/ItemToolTip.h"
#include "disk/C2nTape.h"
#include "disk/DiskImageContainer.h"
#include "disk/LynxArchive.h"
#include "disk/Pc64File.h"
#include "disk/ZipCodeSet.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {
// The sizes fix the block counts that the listings below expect, at 254 data bytes to a block: 300
// bytes take 2 blocks, 600 take 3, 500 take 2, and 40 or 20 take 1.
const QByteArray kNotes = pattern(300, 1), kGame = pattern(40, 2), kReadme = pattern(600, 3),
                 kTool = pattern(20, 4), kNote = pattern(500, 5);

QByteArray pc64(const QByteArray& name, int type, const QByteArray& data) {
    return *Pc64File::build(name, type, data);
}

// The files of the kinds in the folder "more", and the checksum the damaged ARC entry keeps.
const QByteArray kReadMe = pattern(900, 6), kLoader = QByteArray("\x01\x08tool", 6),
                 kSdaNote = pattern(120, 7), kBoxed = pattern(300, 8), kTaped = pattern(200, 9),
                 kZipped = pattern(2000, 10);
constexpr int kHurtChecksum = 0x1234;

// A file layer that refuses to write the file a path ends in, once it is open.
class RefusingLayer : public FileLayer {
public:
    QString refused;

protected:
    Expected<void, QString> write(Output& output, QByteArrayView bytes) override {
        if (m_writing.endsWith(refused))
            return unexpected(QStringLiteral("No space left on device"));
        return FileLayer::write(output, bytes);
    }

public:
    Expected<Output, QString> openForOutput(const QString& path) override {
        m_writing = path;
        return FileLayer::openForOutput(path);
    }

private:
    QString m_writing;
};

// The parts of a ZipCode set of a disk with the SEQ file ZIPPED and the PRG file GAME, named
// in mixed case as a set copied from elsewhere may be.
QMap<QString, QByteArray> zipCodeSet() {
    auto disk = DiskImageContainer::fromBytes(blankD64("ZIPPED DISK", "ZD"), DiskKind::D64);
    (void)(*disk)->write("ZIPPED", Container::Seq, kZipped);
    (void)(*disk)->write("GAME", Container::Prg, kLoader);
    const QList<QByteArray> parts = *ZipCodeSet::partsOfDisk((*disk)->bytes(), "ZD");
    return {{"1!game", parts[0]}, {"2!GAME", parts[1]}, {"3!game", parts[2]}, {"4!Game", parts[3]}};
}
} // namespace

class ArchivePlacesTest : public QObject, MainWindowFixture<> {
    Q_OBJECT
    QMap<QString, QByteArray> lynxContents(const QString& name) const {
        const auto archive = LynxArchive::fromBytes(readFile(at(name)));
        // An archive that does not parse gives an empty map, so the caller's comparison fails and
        // shows what is missing.
        QMap<QString, QByteArray> files;
        if (archive)
            for (const Container::Entry& entry : (*archive)->entries())
                files.insert(entry.listedName, *(*archive)->read(entry));
        return files;
    }

private slots:
    void init() {
        tree.renew();
        QVERIFY(QDir(tree.path()).mkdir("sub"));
        QVERIFY(
            writeFile(at("tape.t64"),
                      tape({{1, 0x81, "NOTES", kNotes, 0x1000}, {1, 0x82, "GAME", kGame}}, 2, 2)));
        auto lynx = LynxArchive::empty();
        QVERIFY(lynx->write("README", Container::Seq, kReadme));
        QVERIFY(lynx->write("TOOL", Container::Prg, kTool));
        QVERIFY(writeFile(at("pack.lnx"), lynx->bytes()));
        QVERIFY(writeFile(at("note.s00"), pc64("NOTE", Container::Seq, kNote)));

        QVERIFY(QDir(tree.path()).mkdir("more"));
        QVERIFY(writeFile(
            at("more/pack.arc"),
            arcLayout::arc({arcLayout::arcEntry({2, arcLayout::Crunched, "READ ME", 'S', kReadMe}),
                            arcLayout::arcEntry({1, arcLayout::Squeezed, "TOOL", 'P', kLoader}),
                            arcLayout::arcEntry({2, 0, "HURT", 'S', "lost"}, kHurtChecksum)})));
        QVERIFY(writeFile(at("more/self.sda"),
                          arcLayout::sda(9, arcLayout::arcEntry({2, arcLayout::Packed, "SDA NOTE",
                                                                 'S', kSdaNote}))));
        QVERIFY(writeFile(at("more/box.ark"),
                          arcLayout::arkive({{0x81, "BOXED", kBoxed}, {0x82, "TOOL", kLoader}})));
        QVERIFY(writeFile(at("more/tape.c2n"),
                          *C2nTape::blocksOf("TAPED", Container::Seq, kTaped) +
                              *C2nTape::blocksOf("TOOL", Container::Prg, kLoader)));
        for (const auto& [name, bytes] : zipCodeSet().asKeyValueRange())
            QVERIFY(writeFile(at("more/" + name), bytes));
        showMainWindow();
    }
    void cleanup() { closeWindowAndTree(); }

    // Each kind in the chooser: an archive after the folders with an icon of its kind, entered,
    // its SEQ file opened into the pane with the status line and count; a PC64 file listed as a
    // file, opening as the file it holds.
    void theChooserEntersEachKind_data() {
        // Qt Test runs the test once for each row, with init and cleanup around each run, so no
        // row sees files that another row changed.
        QTest::addColumn<QString>("archive"); // empty: a PC64 file in the folder
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("t64") << "tape.t64" << 2 << "notes.seq" << kNotes;
        QTest::newRow("lnx") << "pack.lnx" << 2 << "readme.seq" << kReadme;
        // No archive is entered here, so the count is that of the folder's own files: tape.t64,
        // pack.lnx and note.s00. The archives are thus listed as files too, besides standing among
        // the folders.
        QTest::newRow("pc64") << "" << 3 << "note.s00" << kNote;
    }
    void theChooserEntersEachKind() {
        QFETCH(QString, archive);
        QFETCH(int, files);
        QFETCH(QString, pick);
        QFETCH(QByteArray, bytes);
        // Command6 opens the chooser that loads the right pane; the saving tests use Command4,
        // which writes that pane out.
        user->click("Command6");
        QVERIFY(user->openDirectory(tree.path()));
        DirectoryList* folders = user->chooser().Dir1;
        const auto sub = folders->findItems("sub", Qt::MatchEndsWith);
        const auto tapeItem = folders->findItems("tape.t64", Qt::MatchEndsWith);
        const auto packItem = folders->findItems("pack.lnx", Qt::MatchEndsWith);
        QCOMPARE(sub.size(), 1);
        QCOMPARE(tapeItem.size(), 1);
        QCOMPARE(packItem.size(), 1);
        QVERIFY(folders->findItems("note.s00", Qt::MatchEndsWith).isEmpty());
        QVERIFY(folders->row(sub.first()) < folders->row(tapeItem.first()));
        // The disk icon is asked for by name alone, as no x.d64 exists in the tree. The icons are
        // compared as images because QIcon has no equality operator.
        const QImage disk = folders->iconOf("x.d64").pixmap(16).toImage();
        const QImage tapeIcon = tapeItem.first()->icon().pixmap(16).toImage();
        const QImage packIcon = packItem.first()->icon().pixmap(16).toImage();
        QVERIFY(tapeIcon != disk && packIcon != disk && tapeIcon != packIcon);

        const QString folder = archive.isEmpty() ? tree.path() : at(archive);
        if (!archive.isEmpty()) {
            folders->setCurrentItem(archive == "tape.t64" ? tapeItem.first() : packItem.first());
            // Return on the current item enters the archive, and from then on the archive's path
            // is shown as the current folder.
            QTest::keyClick(folders, Qt::Key_Return);
            QCOMPARE(user->chooser().lblDir->text(), asShown(folder));
        }
        // The first choice has to list every file whatever its extension, since the counts take in
        // SEQ and PRG files together.
        user->chooser().cboExtension->setCurrentIndex(0);
        QCOMPARE(user->chooser().File1->count(), files);
        QVERIFY(user->pickFile(pick));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), bytes);
        QCOMPARE(user->petCount(), QString(" %1 Bytes").arg(bytes.size()));
        QCOMPARE(user->status(), asShown(folder + "/" + pick) + "  1");
        // Reading out of an archive must not leave the archive itself open.
        QCOMPARE(fileLayer.openHandles(), 0);
    }

    // Saving from the chooser: into an entered Lynx archive, a new file beside the others and
    // a listed one replaced; into a name ending in .S00, a PC64 file with its header.
    void theChooserSavesIntoLynxAndPc64() {
        main->txtRightPane->setBytes("first");
        user->click("Command4");
        QVERIFY(user->openDirectory(at("pack.lnx")));
        // With chkInclude left unchecked the name gets its extension added, so Letter is stored as
        // Letter.seq. The two later saves give names that carry an extension already and check the
        // box.
        user->typeName("Letter");
        user->click("cmdDone");
        main->txtRightPane->setBytes("again");
        user->click("Command4");
        QVERIFY(user->openDirectory(at("pack.lnx")));
        user->chooser().cboExtension->setCurrentIndex(0);
        QVERIFY(user->pickFile("readme.seq"));
        user->chooser().chkInclude->setChecked(true);
        user->click("cmdDone");
        // The whole map is compared, so a save that lost tool.prg or the file of the save before
        // would fail. The saved texts end in CR LF although the pane held none.
        QCOMPARE(lynxContents("pack.lnx"),
                 (QMap<QString, QByteArray>{{"readme.seq", "again\r\n"},
                                            {"tool.prg", kTool},
                                            {"Letter.seq", "first\r\n"}}));

        main->txtRightPane->setBytes("memo");
        user->click("Command4");
        QVERIFY(user->openDirectory(tree.path()));
        user->chooser().chkInclude->setChecked(true);
        user->typeName("memo.S00");
        user->click("cmdDone");
        // The header's name is the typed one in capitals without its extension, and the S of the
        // extension makes the type SEQ.
        QCOMPARE(readFile(at("memo.S00")), pc64("MEMO", Container::Seq, "memo\r\n"));
    }

    void listsEachKind_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("listed");
        QTest::newRow("t64") << "tape.t64" << QByteArray("2 notes.seq\n1 game.prg\n");
        QTest::newRow("lnx") << "pack.lnx" << QByteArray("3 readme.seq\n1 tool.prg\n");
        QTest::newRow("pc64") << "note.s00" << QByteArray("2 note.seq\n");
    }
    void listsEachKind() {
        QFETCH(QString, archive);
        QFETCH(QByteArray, listed);
        const Run run = textconvert({"--list", "--bare", at(archive)});
        // The error output is compared first, so that a failed run shows its own message in the
        // log rather than just a wrong status.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, listed);
        QCOMPARE(run.status, 0);
    }

    // Paths on the command line read an archive's files, in any case, and a PC64 file's.
    void commandLineReads_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("t64 seq") << "tape.t64/notes.seq" << kNotes;
        // The path is typed in capitals though the listing says game.prg. A PRG file comes with
        // its load address in front, low byte first: $0801 is 01 08.
        QTest::newRow("t64 prg with its load address")
            << "tape.t64/GAME.PRG" << QByteArray("\x01\x08", 2) + kGame;
        QTest::newRow("lnx") << "pack.lnx/readme.seq" << kReadme;
        // Only the held data comes out, without the PC64 header.
        QTest::newRow("pc64") << "note.s00" << kNote;
    }
    void commandLineReads() {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        const Run run = textconvert({"--copy", at(path)});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, bytes);
        QCOMPARE(run.status, 0);
    }

    // -o into a Lynx archive adds or replaces a file and cbmconvert extracts them all; -o onto
    // a PC64 name writes the header, and a PC64 file replaced keeps its Commodore name.
    void commandLineWrites() {
        QVERIFY(writeFile(at("in"), "new text"));
        // In turn a new file in the archive, an existing one named in other case, and a PC64 file
        // that does not exist yet.
        for (const char* out : {"pack.lnx/new.seq", "pack.lnx/TOOL.PRG", "notes.s00"}) {
            const Run run = textconvert({"--copy", at("in"), "-o", at(out)});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
        }
        // TOOL.PRG has to replace the stored tool.prg; the length changes from 20 bytes to 8, and
        // readme.seq must come through the rewriting unharmed.
        QCOMPARE(lynxContents("pack.lnx"),
                 (QMap<QString, QByteArray>{
                     {"readme.seq", kReadme}, {"tool.prg", "new text"}, {"new.seq", "new text"}}));
        QCOMPARE(readFile(at("notes.s00")), pc64("NOTES", Container::Seq, "new text"));
        QCOMPARE(textconvert({"--copy", at("notes.s00")}).out, QByteArray("new text"));

        // The name on disk is shorter than the one in the header. Were the header's name made
        // again from the path, it would be HELLOWOR and the comparison below would fail.
        QVERIFY(writeFile(at("hellowor.p00"), pc64("HELLO WORLD", Container::Prg, "old")));
        QCOMPARE(textconvert({"--copy", at("in"), "-o", at("hellowor.p00")}).status, 0);
        QCOMPARE(readFile(at("hellowor.p00")), pc64("HELLO WORLD", Container::Prg, "new text"));

        QDir(tree.path()).mkdir("out");
        // cbmconvert puts its files into the folder it runs in, so each extraction gets an empty
        // folder of its own and reaches the archive through "..".
        CBMCONVERT(at("out"), "-l", "../pack.lnx");
        QCOMPARE(QDir(at("out")).entryList(QDir::Files),
                 QStringList({"new.seq", "readme.seq", "tool.prg"}));
        QCOMPARE(readFile(at("out/new.seq")), QByteArray("new text"));
        QCOMPARE(readFile(at("out/tool.prg")), QByteArray("new text"));
        QCOMPARE(readFile(at("out/readme.seq")), kReadme);
        QDir(tree.path()).mkdir("pc");
        CBMCONVERT(at("pc"), "-p", "-N", "../notes.s00");
        const QStringList extracted = QDir(at("pc")).entryList(QDir::Files);
        // The name that cbmconvert chooses is left open; one file with the right content is
        // enough.
        QCOMPARE(extracted.size(), 1);
        QCOMPARE(readFile(at("pc/" + extracted.first())), QByteArray("new text"));
    }

    // Each refusal says what and why, and leaves the container byte for byte or makes no file.
    void refusalsKeepTheContainer_data() {
        QTest::addColumn<QStringList>("arguments"); // "@" before a name: that path in the tree
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        // The message names the tape and not new.seq, because the refusal holds for the archive as
        // a whole.
        QTest::newRow("a tape is read only")
            << QStringList{"--copy", "@in", "-o", "@tape.t64/new.seq"} << "tape.t64"
            << "A T64 tape archive is not written: tapes are archives of programs, so it is "
               "read only";
        // "seventeen letters" has 17 characters with its space, one over the limit.
        QTest::newRow("a Lynx name too long")
            << QStringList{"--copy", "@in", "-o", "@pack.lnx/seventeen letters"}
            << "pack.lnx/seventeen letters"
            << "A name in a Lynx archive has at most 16 characters";
        QTest::newRow("no REL file written into a PC64 file")
            << QStringList{"--copy", "@in", "-o", "@records.r00"} << "records.r00"
            << "Only SEQ, PRG and USR files are written into a PC64 file";
        // Without .s00 the name has 19 characters.
        QTest::newRow("a PC64 name too long")
            << QStringList{"--copy", "@in", "-o", "@a name of seventeen.s00"}
            << "a name of seventeen.s00"
            << "A name in a PC64 file has at most 16 characters";
        QTest::newRow("a PC64 name with no PETSCII code")
            << QStringList{"--copy", "@in", "-o", "@über.s00"} << "über.s00"
            << "ü has no PETSCII code";
        QTest::newRow("no such file in the tape")
            << QStringList{"--copy", "@tape.t64/gone.seq"} << "tape.t64/gone.seq"
            << "No such file in the T64 tape archive";
        QTest::newRow("a file that is no PC64 file")
            << QStringList{"--copy", "@plain.s00"} << "plain.s00"
            << "This is no PC64 file: it does not start with the 26-byte header that begins "
               "\"C64File\"";
        // This file starts with "C64File" as it should but ends after 12 of the 26 header bytes,
        // so checking the magic alone would not refuse it.
        QTest::newRow("a PC64 file shorter than its header")
            << QStringList{"--copy", "@short.s00"} << "short.s00"
            << "This is no PC64 file: it does not start with the 26-byte header that begins "
               "\"C64File\"";
        QTest::newRow("a missing PC64 file") << QStringList{"--copy", "@gone.s00"} << "gone.s00"
                                             << "No such file or directory";
        QTest::newRow("a Lynx archive that is none")
            << QStringList{"--list", "@junk.lnx"} << "junk.lnx"
            << "This is no Lynx archive: it does not start with a BASIC program at $0801 "
               "followed by a CR";
        // The archive has to be read before a file can be put in, so the message names junk.lnx
        // and not the a.seq inside it.
        QTest::newRow("a write into it")
            << QStringList{"--copy", "@in", "-o", "@junk.lnx/a.seq"} << "junk.lnx"
            << "This is no Lynx archive: it does not start with a BASIC program at $0801 "
               "followed by a CR";
    }
    void refusalsKeepTheContainer() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        // The input is a plain readable file, so a refusal can only come from the place written
        // to.
        QVERIFY(writeFile(at("in"), "text"));
        QVERIFY(writeFile(at("plain.s00"), QByteArray("just some text, no header at all")));
        // The length is given because the text holds a NUL: 7 letters, the NUL and 4 more make 12
        // bytes. Without it the array would end after "C64File".
        QVERIFY(writeFile(at("short.s00"), QByteArray("C64File\0NOTE", 12)));
        QVERIFY(writeFile(at("junk.lnx"), QByteArray(300, 'x')));
        // These are all the files in the tree at this point; the count at the end relies on that,
        // so a file added to init or above belongs here too.
        const QStringList kept{"tape.t64",  "pack.lnx", "note.s00", "plain.s00",
                               "short.s00", "junk.lnx", "in"};
        QMap<QString, QByteArray> before;
        for (const QString& name : kept)
            before.insert(name, readFile(at(name)));
        // The failing path is echoed as it was typed; on Windows typed with `/` and with `\\`.
        QList<std::function<QString(const QString&)>> spellings{[](const QString& p) { return p; }};
#ifdef Q_OS_WIN
        spellings << [](const QString& p) { return QDir::toNativeSeparators(p); };
#endif
        for (const auto& spelt : spellings) {
            // A fresh copy for each spelling, since the loop below overwrites the "@" arguments.
            QStringList typed = arguments;
            for (QString& argument : typed)
                if (argument.startsWith('@'))
                    argument = spelt(at(argument.mid(1)));
            const Run run = textconvert(typed);
            QCOMPARE(QString::fromUtf8(run.err),
                     "textconvert: " + spelt(at(failing)) + ": " + reason + "\n");
            QCOMPARE(run.status, 1);
            QCOMPARE(run.out, QByteArray());
            for (const QString& name : kept)
                QCOMPARE(readFile(at(name)), before[name]);
            // Hidden files are counted too, so a temporary file left behind by a refused write
            // fails as well as a half-made target. The folder sub does not count.
            QCOMPARE(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden).size(), kept.size());
        }
    }

    // The new kinds in the chooser: each after the folders with the icon of its kind, a
    // ZipCode set once by its first part however its parts are written, entered, its SEQ file
    // opened into the pane with the status line and count.
    void theChooserEntersTheNewKinds_data() {
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("arc") << "pack.arc" << 3 << "read me.seq" << kReadMe;
        QTest::newRow("sda") << "self.sda" << 1 << "sda note.seq" << kSdaNote;
        QTest::newRow("ark") << "box.ark" << 2 << "boxed.seq" << kBoxed;
        QTest::newRow("c2n") << "tape.c2n" << 2 << "taped.seq" << kTaped;
        QTest::newRow("zipcode") << "1!game" << 2 << "zipped.seq" << kZipped;
    }
    void theChooserEntersTheNewKinds() {
        QFETCH(QString, container);
        QFETCH(int, files);
        QFETCH(QString, pick);
        QFETCH(QByteArray, bytes);
        user->click("Command6");
        QVERIFY(user->openDirectory(at("more")));
        DirectoryList* folders = user->chooser().Dir1;
        QStringList listed;
        for (int row = 0; row < folders->count(); ++row)
            listed << folders->item(row)->text().trimmed();
        QCOMPARE(listed.mid(listed.indexOf("more") + 1),
                 (QStringList{"1!game", "box.ark", "pack.arc", "self.sda", "tape.c2n"}));
        const auto iconOf = [&](const QString& name) {
            return folders->findItems(name, Qt::MatchEndsWith).first()->icon().pixmap(16).toImage();
        };
        QCOMPARE(iconOf("1!game"), folders->iconOf("x.d64").pixmap(16).toImage());
        QCOMPARE(iconOf("tape.c2n"), folders->iconOf("x.t64").pixmap(16).toImage());
        QCOMPARE(iconOf("pack.arc"), folders->iconOf("x.lnx").pixmap(16).toImage());

        folders->setCurrentItem(folders->findItems(container, Qt::MatchEndsWith).first());
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(user->chooser().lblDir->text(), asShown(at("more/" + container)));
        user->chooser().cboExtension->setCurrentIndex(0);
        QCOMPARE(user->chooser().File1->count(), files);
        // A damaged entry's tool tip says what is wrong with it.
        if (container == "pack.arc")
            QVERIFY(user->chooser()
                        .File1->findItems("hurt.seq", Qt::MatchExactly)
                        .first()
                        ->data(kToolTipDetailRole)
                        .toString()
                        .startsWith("Warning: damaged, not read: it fails its checksum"));
        QVERIFY(user->pickFile(pick));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), bytes);
        QCOMPARE(user->petCount(), QString(" %1 Bytes").arg(bytes.size()));
        QCOMPARE(user->status(), asShown(at("more/" + container) + "/" + pick) + "  1");
        QCOMPARE(fileLayer.openHandles(), 0);
    }

    // --list and --copy of each new kind, any part of a set naming it in any case; what a
    // read took on trust or a damaged entry is, said as a warning.
    void theCommandLineListsAndReadsTheNewKinds_data() {
        QTest::addColumn<QStringList>("arguments"); // "@" before a name: that path in "more"
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QStringList>("warned"); // each a path in "more" and the warning
        const QString hurt =
            "hurt.seq: warning: damaged, not read: it fails its checksum ($1234 "
            "kept, $" +
            QString::number(arcLayout::checksum("lost", 2), 16).rightJustified(4, '0') +
            " unpacked)";
        const QString taped = "taped.seq: warning: a tape keeps no data file's length: it was "
                              "taken from the end mark in its last block, 200 bytes";
        QTest::newRow("arc") << QStringList{"--list", "--bare", "@pack.arc"}
                             << QByteArray("4 read me.seq\n1 tool.prg\n0 hurt.seq\n")
                             << QStringList{"pack.arc/" + hurt};
        QTest::newRow("sda") << QStringList{"--list", "--bare", "@self.sda"}
                             << QByteArray("1 sda note.seq\n") << QStringList{};
        QTest::newRow("ark") << QStringList{"--list", "--bare", "@box.ark"}
                             << QByteArray("2 boxed.seq\n1 tool.prg\n") << QStringList{};
        QTest::newRow("c2n") << QStringList{"--list", "--bare", "@tape.c2n"}
                             << QByteArray("1 taped.seq\n1 tool.prg\n")
                             << QStringList{"tape.c2n/" + taped};
        QTest::newRow("zipcode, by its third part")
            << QStringList{"--list", "@3!game"}
            << QByteArray("0 \"zipped disk     \" zd 2a\n8 zipped.seq\n1 game.prg\n655 blocks "
                          "free.\n")
            << QStringList{};
        QTest::newRow("arc read") << QStringList{"--copy", "@pack.arc/READ ME.SEQ"} << kReadMe
                                  << QStringList{};
        QTest::newRow("sda read") << QStringList{"--copy", "@self.sda/sda note.seq"} << kSdaNote
                                  << QStringList{};
        QTest::newRow("ark read") << QStringList{"--copy", "@box.ark/tool.prg"} << kLoader
                                  << QStringList{};
        QTest::newRow("c2n read") << QStringList{"--copy", "@tape.c2n/taped.seq"} << kTaped
                                  << QStringList{"tape.c2n/" + taped};
        QTest::newRow("zipcode read, by a part in another case")
            << QStringList{"--copy", "@4!Game/zipped.seq"} << kZipped << QStringList{};
    }
    void theCommandLineListsAndReadsTheNewKinds() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        QFETCH(QStringList, warned);
        for (QString& argument : arguments)
            if (argument.startsWith('@'))
                argument = at("more/" + argument.mid(1));
        const Run run = textconvert(arguments);
        QByteArray err;
        for (const QString& warning : warned)
            err += "textconvert: " + at("more/" + warning).toUtf8() + '\n';
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, 0);
    }

    // -o into a C2N tape adds or replaces a file, and cbmconvert -c reads them all; the kinds
    // that are read only refuse a write with the reason and stay byte for byte, and so do the
    // faults of the new kinds.
    void theCommandLineWritesAndRefusesTheNewKinds() {
        QVERIFY(writeFile(at("in"), "new text"));
        for (const char* out : {"more/tape.c2n/new.seq", "more/tape.c2n/TAPED.SEQ"}) {
            const Run run = textconvert({"--copy", at("in"), "-o", at(out)});
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(run.status, 0);
        }
        QVERIFY(QDir().mkpath(at("c2n")));
        CBMCONVERT(at("c2n"), "-c", "../more/tape.c2n");
        QCOMPARE(QDir(at("c2n")).entryList(QDir::Files),
                 (QStringList{"new.seq", "taped.seq", "tool.prg"}));
        QCOMPARE(readFile(at("c2n/tool.prg")), kLoader);
        // cbmconvert reads a data file in whole blocks, its end mark included.
        QVERIFY(readFile(at("c2n/new.seq")).startsWith(QByteArray("new text") + '\0'));

        QVERIFY(writeFile(at("more/junk.arc"), QByteArray(300, 'x')));
        QVERIFY(writeFile(at("more/1!gone"), zipCodeSet().value("1!game")));
        QMap<QString, QByteArray> before;
        for (const QString& name : QDir(at("more")).entryList(QDir::Files))
            before.insert(name, readFile(at("more/" + name)));
        const struct {
            QStringList arguments;
            QString failing;
            QString reason;
        } refused[] = {
            {{"--copy", "@in", "-o", "@pack.arc/new.seq"},
             "pack.arc",
             "An ARC archive is not written: this program unpacks ARC and SDA archives but packs "
             "none, so it is read only"},
            {{"--copy", "@in", "-o", "@self.sda/sda note.seq"},
             "self.sda",
             "An SDA archive is not written: this program unpacks ARC and SDA archives but packs "
             "none, so it is read only"},
            {{"--copy", "@in", "-o", "@box.ark/boxed.seq"},
             "box.ark",
             "An Arkive archive is not written: this program reads Arkive archives but makes "
             "none, so it is read only"},
            {{"--copy", "@in", "-o", "@2!GAME/new.seq"},
             "2!GAME",
             "A ZipCode disk set is not written into: it is read only; convert it to a D64 to "
             "write into the disk it holds"},
            {{"--copy", "@in", "-o", "@tape.c2n/note.usr"},
             "tape.c2n/note.usr",
             "Only PRG and SEQ files are written onto a C2N tape"},
            {{"--copy", "@pack.arc/hurt.seq"},
             "pack.arc/hurt.seq",
             "The ARC archive is damaged: hurt.seq: it fails its checksum ($1234 kept, $" +
                 QString::number(arcLayout::checksum("lost", 2), 16).rightJustified(4, '0') +
                 " unpacked)"},
            {{"--list", "@junk.arc"},
             "junk.arc",
             "This is no ARC archive: it starts neither with an ARC entry of version 1 or 2 nor "
             "with the BASIC program of a self-dissolving one"},
            {{"--list", "@1!gone"},
             "1!gone",
             "2!gone is missing: a ZipCode disk set is read from its four files, 1!gone to 4!gone"},
        };
        for (const auto& c : refused) {
            QStringList typed = c.arguments;
            for (QString& argument : typed)
                if (argument.startsWith('@'))
                    argument = argument == "@in" ? at("in") : at("more/" + argument.mid(1));
            const Run run = textconvert(typed);
            QCOMPARE(QString::fromUtf8(run.err),
                     "textconvert: " + at("more/" + c.failing) + ": " + c.reason + "\n");
            QCOMPARE(run.status, 1);
            for (const auto& [name, bytes] : before.asKeyValueRange())
                QCOMPARE(readFile(at("more/" + name)), bytes);
        }
    }

    // A ZipCode set given alone on a shell start is entered as an image is, by any of its
    // parts; a file in an archive dropped on a pane opens as any file does.
    void aSetOnAShellStartAndAnArchiveFileDropped() {
        main->openFromShell({at("more/3!game")});
        frmFindSave* chooser = main->findSave();
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->Dir1->path(), asShown(at("more/3!game")));
        // Opening a SEQ file, the chooser shows the set's SEQ file.
        QCOMPARE(chooser->File1->count(), 1);
        QCOMPARE(chooser->File1->item(0)->text(), QString("zipped.seq"));
        chooser->cmdCancel->click();

        for (const auto& [path, bytes] : {std::pair{QString("more/pack.arc/read me.seq"), kReadMe},
                                          std::pair{QString("more/2!GAME/zipped.seq"), kZipped}}) {
            QVERIFY(drive::dropFiles(main->txtRightPane, {at(path)}));
            QCOMPARE(main->txtRightPane->bytes(), bytes);
        }
    }

    // A D64 written as a ZipCode set through the file layer: the four parts new, each over the
    // part of its name in any case, and the set reads as the disk; a part that cannot be
    // written keeps the whole old set, and a new set is not begun.
    void aSetIsWrittenWhole() {
        auto disk = DiskImageContainer::fromBytes(blankD64("NEW DISK", "ND"), DiskKind::D64);
        QVERIFY((*disk)->write("NEWER", Container::Seq, kNote));
        const QList<QByteArray> parts = *ZipCodeSet::partsOfDisk((*disk)->bytes(), "ND");
        QMap<QString, QByteArray> old;
        for (const QString& name : QDir(at("more")).entryList(QDir::Files))
            old.insert(name, readFile(at("more/" + name)));

        for (const char* refused : {"4!Game", "3!game"}) {
            RefusingLayer layer;
            layer.refused = refused;
            const auto written = writeContainerParts(layer, at("more/2!GAME"), parts);
            QVERIFY(!written);
            QCOMPARE(written.error().path, at(QString("more/") + refused));
            QCOMPARE(written.error().reason, QString("No space left on device"));
            for (const auto& [name, bytes] : old.asKeyValueRange())
                QCOMPARE(readFile(at("more/" + name)), bytes);
            QCOMPARE(QDir(at("more")).entryList(QDir::Files | QDir::Hidden), old.keys());
            QCOMPARE(layer.openHandles(), 0);
        }
        RefusingLayer fresh;
        fresh.refused = "2!fresh";
        QVERIFY(!writeContainerParts(fresh, at("more/1!fresh"), parts));
        QCOMPARE(QDir(at("more")).entryList(QDir::Files | QDir::Hidden), old.keys());

        QVERIFY(writeContainerParts(fileLayer, at("more/2!GAME"), parts));
        QCOMPARE(QDir(at("more")).entryList(QDir::Files | QDir::Hidden), old.keys());
        QCOMPARE(readFile(at("more/1!game")), parts[0]);
        QCOMPARE(readFile(at("more/2!GAME")), parts[1]);
        QCOMPARE(readFile(at("more/3!game")), parts[2]);
        QCOMPARE(readFile(at("more/4!Game")), parts[3]);
        QVERIFY(writeContainerParts(fileLayer, at("more/1!fresh"), parts));
        const Run run = textconvert({"--copy", at("more/4!fresh/NEWER.SEQ")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, kNote);
    }

    // The chooser says why a damaged archive cannot be entered, and stays where it was.
    void aDamagedArchiveIsNotEntered() {
        QByteArray damaged = readFile(at("pack.lnx"));
        const qsizetype count = damaged.indexOf("LYNX");
        // indexOf gives -1 for a missing mark, and the cut below would then fall at a meaningless
        // place.
        QVERIFY(count > 0);
        // The start of the archive stays up to 40 bytes from the mark and the rest goes, so the
        // file still begins like a Lynx archive but no longer holds its contents.
        damaged.truncate(count + 40);
        QVERIFY(writeFile(at("pack.lnx"), damaged));
        user->click("Command6");
        QVERIFY(user->openDirectory(tree.path()));
        DirectoryList* folders = user->chooser().Dir1;
        folders->setCurrentItem(folders->findItems("pack.lnx", Qt::MatchEndsWith).first());
        // The answerer has to be set up before the key is pressed: the message is modal and holds
        // up keyClick until something closes it.
        ModalAnswerer answerer;
        answerer.pressOk();
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen[0].details.startsWith(asShown(at("pack.lnx")) + ": "),
                 qPrintable(answerer.seen[0].details));
        // The refusal must leave the list in the old folder, not halfway into the archive.
        QCOMPARE(folders->path(), asShown(tree.path()));
        QCOMPARE(readFile(at("pack.lnx")), damaged);
    }

    // Writers into one Lynx archive take turns, as into a disk image: none loses another's file.
    void parallelWritersKeepEveryLynxFile() {
        constexpr int writers = 8;
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < writers; ++i) {
            QVERIFY(writeFile(at(QString("in%1").arg(i)), pattern(100 + i, i)));
            auto process = std::make_unique<QProcess>();
            process->start(TEXTCONVERT_BIN, {"--copy", at(QString("in%1").arg(i)), "-o",
                                             at(QString("pack.lnx/f%1.seq").arg(i))});
            runs.push_back(std::move(process));
        }
        for (auto& process : runs) {
            QVERIFY2(process->waitForFinished(60000), qPrintable(process->errorString()));
            QCOMPARE(process->exitCode(), 0);
        }
        const auto contents = lynxContents("pack.lnx");
        QCOMPARE(contents.size(), writers + 2);
        for (int i = 0; i < writers; ++i)
            QCOMPARE(contents.value(QString("f%1.seq").arg(i)), pattern(100 + i, i));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(ArchivePlacesTest)
#include "tst_archive_places.moc"
