// What a newcomer meets with long files and names: a file longer than a read takes is told, by
// the chooser, a shell start and a drop, and saving its pane back over it asks first; a name that
// already ends in a save's suffix gets no second one; the status box names the file chosen and
// the file written; --list starts with the header line the machine prints, --bare without it;
// a tape whose end address does not fit warns.
#include "Cbmconvert.h"
#include "Cc1541.h"
#include "ChooserDriver.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file of 108,000 bytes, none of its first 32,767 bytes like the rest.
QByteArray bigFile() {
    QByteArray bytes(108000, 'z');
    for (int i = 0; i < 32767; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

struct CommandResult {
    int status = -1;
    QByteArray out, err;
};

// The command line run in this process, its standard output and error caught in files.
CommandResult command(const QString& folder, const QStringList& arguments) {
    const ParsedCommand parsed = parseCommandLine(arguments);
    if (!parsed.request)
        return {2, {}, parsed.usageError.toUtf8()};
    const QString outFile = folder + "/command.out", errFile = folder + "/command.err";
    const int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
#ifndef O_BINARY
    constexpr int O_BINARY = 0; // no text mode to leave
#endif
    // Binary on Windows too, where a descriptor would otherwise write each LF as CR LF.
    const int out = open(qPrintable(outFile), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
    const int err = open(qPrintable(errFile), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
    CommandResult result;
    result.status = runCommand(*parsed.request, FileLayer::system());
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

// A blank 8050 (77 tracks) or 8250 (154) disk by its layout: the header at 39/0 with its name,
// ID and DOS type, and an empty directory at 39/1.
QByteArray petDisk(int tracks, const QByteArray& name, const QByteArray& id) {
    const auto sectors = [](int t) {
        t = t > 77 ? t - 77 : t;
        return t <= 39 ? 29 : t <= 53 ? 27 : t <= 64 ? 25 : 23;
    };
    qsizetype header = 0;
    for (int t = 1; t < 39; ++t)
        header += sectors(t) * 256;
    QByteArray bytes(tracks == 77 ? 533248 : 1066496, '\0');
    bytes[header] = 38;
    bytes[header + 2] = 'C';
    bytes.replace(header + 6, 17, QByteArray(17, char(0xa0)));
    bytes.replace(header + 6, name.size(), name);
    bytes.replace(header + 0x18, 2, id);
    bytes.replace(header + 0x1b, 2, "2C");
    bytes[header + 256 + 1] = char(0xff);
    return bytes;
}

} // namespace

class NewcomerFilesTest : public QObject, MainWindowFixture<> {
    Q_OBJECT

    // Opens a file into the PETSCII pane through the chooser: the folder or image, a click on
    // the file, Done.
    void openInChooser(const QString& folder, const QString& name) {
        user->click("Command6");
        QVERIFY(user->openDirectory(folder));
        user->chooser().cboExtension->setCurrentIndex(0);
        QVERIFY(user->pickFile(name));
        user->click("cmdDone");
    }
    // Saves a pane through the chooser, the name picked from the list or typed.
    void saveInChooser(const char* button, const QString& folder, const QString& name, bool pick) {
        user->click(button);
        QVERIFY(user->openDirectory(folder));
        user->chooser().cboExtension->setCurrentIndex(0);
        if (pick)
            QVERIFY(user->pickFile(name));
        else
            user->typeName(name);
        user->click("cmdDone");
        QVERIFY(!user->chooser().isVisible());
    }

private slots:
    void init() { showWindowInFreshTree(); }
    void cleanup() { closeWindowAndTree(); }

    // A file of 108,000 bytes opened each way: the pane takes its first 32,767 bytes, the status
    // line and a box say so, and saving the pane back over the same file asks; Cancel writes
    // nothing, OK writes the pane, and then the pane asks no more.
    void aCutFileIsToldAndAskedBeforeItIsSavedOver_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("inImage");
        QTest::newRow("chooser") << "chooser" << false;
        QTest::newRow("shell") << "shell" << false;
        QTest::newRow("drop") << "drop" << false;
        QTest::newRow("chooser, in an image") << "chooser" << true;
        QTest::newRow("drop, in an image") << "drop" << true;
    }
    void aCutFileIsToldAndAskedBeforeItIsSavedOver() {
        QFETCH(QString, route);
        QFETCH(bool, inImage);
        const QByteArray big = bigFile();
        QVERIFY(writeFile(at("big.seq"), big));
        QString folder = tree.path();
        if (inImage) {
            CC1541(tree.path(), {"-f", "big", "-T", "SEQ", "-w", "big.seq", "disk.d64"});
            folder = at("disk.d64");
        }
        const QString path = folder + "/big.seq";
        const QString notice("Only the first 32,767 of 108,000 bytes of big.seq were read.");

        ModalAnswerer answerer;
        answerer.pressOk();
        if (route == "chooser")
            openInChooser(folder, "big.seq");
        else if (route == "shell")
            main->openFromShell({path});
        else
            QVERIFY(drive::dropFiles(main->txtRightPane, {path}));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, notice);
        QCOMPARE(main->txtRightPane->bytes(), big.left(32767));
        QCOMPARE(user->petCount(), QString(" 32767 Bytes"));
        QVERIFY2(user->status().endsWith("  1\n" + notice), qPrintable(user->status()));

        const QByteArray before = readFile(inImage ? folder : path);
        answerer.pressCancel();
        saveInChooser("Command4", folder, "big.seq", true);
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY2(answerer.seen[1].text.contains("the other 75,233 bytes of the file would be lost"),
                 qPrintable(answerer.seen[1].text));
        QCOMPARE(answerer.seen[1].buttons.size(), 2);
        QCOMPARE(readFile(inImage ? folder : path), before);

        answerer.pressOk();
        saveInChooser("Command4", folder, "big.seq", true);
        QCOMPARE(answerer.seen.size(), 3);
        const auto saved = readDocumentStart(fileLayer, Location::ofPath(path, fileLayer), 1 << 20);
        QVERIFY(saved.ok());
        QCOMPARE(saved->bytes, big.left(32767) + "\r\n");

        // The file now holds the pane whole: another save over it is not asked about.
        saveInChooser("Command4", folder, "big.seq", true);
        QCOMPARE(answerer.seen.size(), 3);
        QCOMPARE(answerer.pending(), 0);
    }

    // A pane read whole, a cut file saved elsewhere, or a pane cleared since, asks nothing; the
    // Word Writer 5 import of a long document keeps its own notice alone.
    void onlyTheCutFileItselfIsAskedAbout() {
        QVERIFY(writeFile(at("big.seq"), bigFile()));
        ModalAnswerer answerer;
        answerer.pressOk();
        openInChooser(tree.path(), "big.seq");
        saveInChooser("Command4", tree.path(), "copy", false);
        QCOMPARE(readFile(at("copy.seq")).size(), 32769);
        QCOMPARE(answerer.seen.size(), 1);
        // A pane that no longer holds the cut read (cleared here) is saved over it unasked.
        user->click("cmdClearRight");
        saveInChooser("Command4", tree.path(), "big.seq", true);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(readFile(at("big.seq")), QByteArray("\r\n"));

        answerer.pressOk();
        QVERIFY(writeFile(at("long.ww5"), QByteArray(40000, 'A')));
        user->click("chkWPConvert");
        user->click("Command6");
        user->click("Option1");
        QVERIFY(user->openDirectory(tree.path()));
        QVERIFY(user->pickFile("long.ww5"));
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[1].text, QString("Only first 32K will be processed!"));
    }

    // The SEQ and TXT saves append their suffix to a name that does not end in it already, in
    // any case; the status box shows the file written.
    void aSaveAppendsNoSecondSuffix_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("include");
        QTest::addColumn<int>("extensionEntry");
        QTest::addColumn<QString>("written");
        QTest::newRow("seq, picked name") << "Command4"
                                          << "big.seq" << false << 0 << "big.seq";
        QTest::newRow("seq, capitals") << "Command4"
                                       << "BIG.SEQ" << false << 0 << "BIG.SEQ";
        QTest::newRow("seq, no suffix") << "Command4"
                                        << "big" << false << 0 << "big.seq";
        QTest::newRow("seq, another suffix") << "Command4"
                                             << "big.txt" << false << 0 << "big.txt.seq";
        QTest::newRow("seq, include") << "Command4"
                                      << "big.prg" << true << 0 << "big.prg";
        QTest::newRow("txt") << "Command3"
                             << "notes.Txt" << false << 0 << "notes.Txt";
        QTest::newRow("txt, no suffix") << "Command3"
                                        << "notes" << false << 0 << "notes.txt";
        QTest::newRow("txt, the box's suffix") << "Command3"
                                               << "letter.ww5" << true << 1 << "letter.ww5";
        QTest::newRow("txt, not the box's suffix") << "Command3"
                                                   << "letter.txt" << true << 1 << "letter.txt.WW5";
    }
    void aSaveAppendsNoSecondSuffix() {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(bool, include);
        QFETCH(int, extensionEntry);
        QFETCH(QString, written);
        main->txtLeftPane->setBytes("L");
        main->txtRightPane->setBytes("R");
        user->click(qPrintable(button));
        QVERIFY(user->openDirectory(tree.path()));
        user->typeName(typed);
        if (include) {
            user->chooser().chkInclude->setChecked(true);
            user->chooser().cboExtension->setCurrentIndex(extensionEntry);
        }
        user->click("cmdDone");
        QCOMPARE(QDir(tree.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(user->status(), asShown(at(written)));
    }

    // A click on a file names it in the status box, in a folder, a disk image and an archive;
    // after a save it names the file written.
    void theStatusBoxFollowsTheChosenFile() {
        QVERIFY(writeFile(at("first.seq"), "1"));
        QVERIFY(writeFile(at("second.seq"), "2"));
        CC1541(tree.path(), {"-f", "hello", "-T", "SEQ", "-w", "first.seq", "disk.d64"});
        QVERIFY(writeFile(at("tape.t64"), tape({{.name = "GAME", .data = "xy"}}, 1, 1)));
        user->click("Command6");
        const QList<std::pair<QString, QString>> choices = {{tree.path(), "second.seq"},
                                                            {tree.path(), "first.seq"},
                                                            {at("disk.d64"), "hello.seq"},
                                                            {at("tape.t64"), "game.prg"}};
        for (const auto& [folder, name] : choices) {
            QVERIFY(user->openDirectory(folder));
            user->chooser().cboExtension->setCurrentIndex(0);
            QVERIFY(user->pickFile(name));
            QCOMPARE(user->status(), folder + "/" + name);
        }
        user->click("cmdCancel");

        // A save names the entry it wrote as the image lists it, whatever case it was typed in.
        main->txtRightPane->setBytes("R");
        user->click("Command4");
        QVERIFY(user->openDirectory(at("disk.d64")));
        user->typeName("HELLO");
        user->chooser().chkInclude->setChecked(true);
        user->click("cmdDone");
        QCOMPARE(user->status(), at("disk.d64/hello.seq"));
    }

    // --list starts with the header line as the machine prints the directory, the names as the
    // tools gave them; --bare lists the files and free blocks alone, as before.
    void listStartsWithTheHeaderLine_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("header"); // empty: the kind has none
        QTest::newRow("d64 by cc1541") << "sr.d64"
                                       << "0 \"SR GRAPHICS     \" 1a 2a";
        QTest::newRow("d71 by cc1541") << "work.d71"
                                       << "0 \"work disk       \" ab 2a";
        QTest::newRow("d81 by cc1541") << "my.d81"
                                       << "0 \"my d81          \" xy 3d";
        QTest::newRow("d64 by cbmconvert") << "cbm.d64"
                                           << "0 \"cbmconvert   2.0\" 98 2a";
        QTest::newRow("d80") << "pet.d80"
                             << "0 \"pet disk        \" 01 2c";
        QTest::newRow("d82, a control code") << "pet.d82"
                                             << "0 \"pet{$12}disk        \" 02 2c";
        QTest::newRow("t64") << "tape.t64"
                             << "0 \"test tape               \"";
        QTest::newRow("lynx") << "pack.lnx"
                              << "";
    }
    void listStartsWithTheHeaderLine() {
        QFETCH(QString, image);
        QFETCH(QString, header);
        QVERIFY(writeFile(at("hello"), "hello\r"));
        CC1541(tree.path(), {"-n", "SR GRAPHICS", "-i", "1a 2a", "-f", "hello", "-T", "SEQ", "-w",
                             "hello", "sr.d64"});
        CC1541(tree.path(),
               {"-n", "work disk", "-i", "ab 2a", "-f", "hello", "-w", "hello", "work.d71"});
        CC1541(tree.path(),
               {"-n", "my d81", "-i", "xy 3d", "-f", "hello", "-w", "hello", "my.d81"});
        CBMCONVERT(tree.path(), "-n", "-D4", "cbm.d64", "hello");
        CBMCONVERT(tree.path(), "-L", "pack.lnx", "-d", "sr.d64");
        QVERIFY(writeFile(at("pet.d80"), petDisk(77, "PET DISK", "01")));
        QVERIFY(writeFile(at("pet.d82"), petDisk(154,
                                                 "PET\x12"
                                                 "DISK",
                                                 "02")));
        QVERIFY(writeFile(at("tape.t64"), tape({{.name = "HELLO", .data = "hi"}}, 1, 1)));

        const CommandResult listed = command(tree.path(), {"--list", at(image)});
        const CommandResult bare = command(tree.path(), {"--list", "--bare", at(image)});
        QCOMPARE(listed.status, 0);
        QCOMPARE(bare.status, 0);
        QCOMPARE(listed.err, QByteArray());
        QVERIFY(!bare.out.isEmpty());
        QCOMPARE(listed.out, (header.isEmpty() ? QByteArray() : header.toUtf8() + '\n') + bare.out);
        if (image == "sr.d64")
            QCOMPARE(bare.out, QByteArray("1 hello.seq\n663 blocks free.\n"));
        // A listing of files only: each line a file or the free blocks, as scripts read it.
        for (const QByteArray& line : bare.out.trimmed().split('\n'))
            QVERIFY2(QRegularExpression("^[0-9]+ ").match(QString::fromUtf8(line)).hasMatch(),
                     line.constData());
    }

    // A tape file whose end address does not fit is read as the bytes there are, with a warning
    // that names it and exit status 0; one whose addresses fit says nothing.
    void aTapeWhoseEndAddressDoesNotFitWarns() {
        const QByteArray tapeBytes =
            tape({{.name = "GAME", .data = "0123456789", .end = 0xc3c6},
                  {.name = "GOOD", .data = "abc"},
                  {.name = "LAST", .data = "xyz", .load = 0x1000, .end = 0x0800}},
                 3, 3);
        QVERIFY(writeFile(at("tape.t64"), tapeBytes));
        const QString game = at("tape.t64/game.prg"), last = at("tape.t64/last.prg");
        const QByteArray gameWarning =
            "textconvert: " + game.toUtf8() +
            ": warning: its load and end addresses ($0801, $c3c6) do not fit the archive; the 10 "
            "bytes up to the next file's data were read\n";
        const QByteArray lastWarning =
            "textconvert: " + last.toUtf8() +
            ": warning: its load and end addresses ($1000, $0800) do not fit the archive; the 3 "
            "bytes up to the archive's end were read\n";

        const CommandResult read = command(tree.path(), {"--copy", game});
        QCOMPARE(read.status, 0);
        QCOMPARE(read.out, withAddress(0x0801, "0123456789"));
        QCOMPARE(read.err, gameWarning);

        const CommandResult good = command(tree.path(), {"--copy", at("tape.t64/good.prg")});
        QCOMPARE(good.status, 0);
        QCOMPARE(good.out, withAddress(0x0801, "abc"));
        QCOMPARE(good.err, QByteArray());

        const CommandResult listed = command(tree.path(), {"--list", "--bare", at("tape.t64")});
        QCOMPARE(listed.status, 0);
        QCOMPARE(listed.out, QByteArray("1 game.prg\n1 good.prg\n1 last.prg\n"));
        QCOMPARE(listed.err, gameWarning + lastWarning);
    }
};

QTEST_MAIN(NewcomerFilesTest)
#include "tst_newcomer_files.moc"
