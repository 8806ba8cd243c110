// The program started from a shell or a file manager with files to open: which words open the
// window and which make a command, and what the window does with each kind of file.
#include "Cc1541.h"
#include "ModalAnswerer.h"
#include "ProgramRun.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "chooser/DirectoryList.h"
#include "chooser/FileList.h"
#include "chooser/StatusBox.h"
#include "chooser/frmFindSave.h"
#include "commandline/CommandLine.h"
#include "commandline/CommandOptions.h"
#include "io/FileLayer.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {
// What the program's main makes of its words: the window's files, or nothing for a command.
std::optional<QStringList> startedWith(const QStringList& words) {
    std::vector<QByteArray> bytes{"textconvert"};
    for (const QString& word : words)
        bytes.push_back(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : bytes)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return windowFilesOf(commandArgumentsOf(int(bytes.size()), argv.data()));
}
} // namespace

class OpenFromShellTest : public QObject {
    Q_OBJECT
    FileLayer fileLayer;
    TestTree tree;
    std::unique_ptr<frmTextConvert> window;

    QString at(const QString& name) const { return tree.at(name); }

private slots:
    void init() {
        QVERIFY(tree.renewAsCurrent());
        window = std::make_unique<frmTextConvert>(fileLayer);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        tree.reset();
    }

    void wordsChooseWindowOrCommand_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<std::optional<QStringList>>("files");
        const std::optional<QStringList> command;
        QTest::newRow("nothing") << QStringList{} << std::optional(QStringList{});
        QTest::newRow("files") << QStringList{"a.txt", "b.seq"}
                               << std::optional(QStringList{"a.txt", "b.seq"});
        QTest::newRow("Qt's options around files")
            << QStringList{"-platform", "offscreen", "a.seq", "-style=fusion"}
            << std::optional(QStringList{"a.seq"});
        QTest::newRow("a command") << QStringList{"--to-ascii", "a.seq"} << command;
        QTest::newRow("an option without a command") << QStringList{"-o", "x", "a.seq"} << command;
        QTest::newRow("an option after a file") << QStringList{"a.seq", "--help"} << command;
        QTest::newRow("standard input") << QStringList{"-"} << command;
        QTest::newRow("a name with a dash after --")
            << QStringList{"--", "-notes.seq"} << std::optional(QStringList{"-notes.seq"});
        QTest::newRow("options and -- after --")
            << QStringList{"a.txt", "--", "--to-ascii", "--", "-platform"}
            << std::optional(QStringList{"a.txt", "--to-ascii", "--", "-platform"});
    }
    void wordsChooseWindowOrCommand() {
        QFETCH(QStringList, words);
        QFETCH(std::optional<QStringList>, files);
        QCOMPARE(startedWith(words), files);
    }

    // Each file opens in the pane that takes its kind, as a drop there opens it; a refusal
    // says what and why, and a second file for one pane says which one opened.
    void filesOpenInTheirPanes_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        // Each box as "text|the start of its details", a path given by its name in the tree.
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("text") << QStringList{"letter.txt"} << QByteArray("Hello\r\n")
                              << QByteArray() << QStringList{};
        QTest::newRow("no suffix")
            << QStringList{"notes"} << QByteArray("plain") << QByteArray() << QStringList{};
        QTest::newRow("SEQ in capitals") << QStringList{"SCREEN.SEQ"} << QByteArray()
                                         << QByteArray("\x93\xc8I") << QStringList{};
        QTest::newRow("prg") << QStringList{"game.prg"} << QByteArray()
                             << QByteArray("\x01\x08\x00", 3) << QStringList{};
        QTest::newRow("usr") << QStringList{"data.usr"} << QByteArray() << QByteArray("\xff")
                             << QStringList{};
        QTest::newRow("one for each pane")
            << QStringList{"SCREEN.SEQ", "letter.txt"} << QByteArray("Hello\r\n")
            << QByteArray("\x93\xc8I") << QStringList{};
        QTest::newRow("two for one pane")
            << QStringList{"game.prg", "SCREEN.SEQ"} << QByteArray()
            << QByteArray("\x01\x08\x00", 3)
            << QStringList{"Only one file is opened at a time: @game.prg was opened.|"};
        QTest::newRow("a name starting with a dash")
            << QStringList{"--", "-notes.seq"} << QByteArray() << QByteArray("dash")
            << QStringList{};
        QTest::newRow("missing") << QStringList{"gone.seq", "letter.txt"} << QByteArray("Hello\r\n")
                                 << QByteArray()
                                 << QStringList{"There is an error!|@gone.seq: No such file"};
        QTest::newRow("a folder") << QStringList{"sub"} << QByteArray() << QByteArray()
                                  << QStringList{"There is an error!|@sub: "};
    }
    void filesOpenInTheirPanes() {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QFETCH(QStringList, boxes);
        QVERIFY(writeFile(at("letter.txt"), "Hello\r\n"));
        QVERIFY(writeFile(at("notes"), "plain"));
        QVERIFY(writeFile(at("SCREEN.SEQ"), "\x93\xc8I"));
        QVERIFY(writeFile(at("game.prg"), QByteArray("\x01\x08\x00", 3)));
        QVERIFY(writeFile(at("data.usr"), "\xff"));
        QVERIFY(writeFile(at("-notes.seq"), "dash"));
        QVERIFY(QDir(tree.path()).mkdir("sub"));
        const std::optional<QStringList> files = startedWith(words);
        QVERIFY(files);

        ModalAnswerer answerer;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            answerer.pressOk();
        window->openFromShell(*files);
        QCOMPARE(window->txtLeftPane->bytes(), left);
        QCOMPARE(window->txtRightPane->bytes(), right);
        QCOMPARE(answerer.seen.size(), boxes.size());
        // A name typed wrong is not made into an empty file.
        QVERIFY(!QFile::exists(at("gone.seq")));
        const QString here = QDir::toNativeSeparators(tree.path() + '/');
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const QStringList expected = QString(boxes[i]).replace('@', here).split('|');
            QCOMPARE(answerer.seen[i].text, expected[0]);
            QVERIFY2(expected[1].isEmpty() || answerer.seen[i].details.startsWith(expected[1]),
                     qPrintable(answerer.seen[i].details));
        }
        // A file that opened shows in the status line, as after a drop.
        if (!right.isEmpty())
            QVERIFY(window->findSave()->txtTmp->statusText().startsWith(here));
        QVERIFY(!window->findSave()->isVisible());
    }

    // A disk image alone opens the chooser inside it, ready to open a file from it; a path into
    // an image opens that file; a file named as an image that is none says why.
    void diskImages() {
        QVERIFY(writeFile(at("hello"), "HELLO"));
        CC1541(tree.path(),
               {"-n", "DISK", "-i", "01", "-T", "SEQ", "-f", "hello", "-w", "hello", "disk.d64"});
        QVERIFY(writeFile(at("bad.d64"), QByteArray(1000, 0)));

        window->openFromShell({"disk.d64/hello.seq"});
        QCOMPARE(window->txtRightPane->bytes(), QByteArray("HELLO"));
        QCOMPARE(window->txtLeftPane->bytes(), QByteArray());

        frmFindSave* chooser = window->findSave();
        window->openFromShell({"disk.d64"});
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->mode(), ChooserMode::OpenSEQ);
        QCOMPARE(chooser->Dir1->path(), QDir::toNativeSeparators(at("disk.d64")));
        QCOMPARE(chooser->File1->count(), 1);
        QCOMPARE(chooser->File1->item(0)->text(), QString("hello.seq"));
        window->txtRightPane->clearBytes();
        chooser->File1->setFileName("hello.seq");
        chooser->cmdDone->click();
        QCOMPARE(window->txtRightPane->bytes(), QByteArray("HELLO"));
        QVERIFY(!chooser->isVisible());

        ModalAnswerer answerer;
        answerer.pressOk();
        window->openFromShell({"bad.d64"});
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].details, QDir::toNativeSeparators(at("bad.d64")) +
                                               ": It is not a disk image: no D64 has 1000 bytes");
        QVERIFY(!chooser->isVisible());

        // A tape given alone is entered as an image is.
        QVERIFY(writeFile(at("games.t64"), tape({{1, 0x81, "HI", "HELLO"}}, 1, 2)));
        window->openFromShell({"games.t64"});
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->Dir1->path(), QDir::toNativeSeparators(at("games.t64")));
        QCOMPARE(chooser->File1->count(), 1);
        chooser->cmdCancel->click();
    }

    // The program itself, given files and no command, opens its window and stays up instead of
    // running as a command.
    void programStaysUpWithFiles_data() {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("a file") << QStringList{"letter.txt"};
        QTest::newRow("after --") << QStringList{"--", "-notes.seq"};
    }
    void programStaysUpWithFiles() {
        QFETCH(QStringList, words);
        QVERIFY(writeFile(at("letter.txt"), "Hello\r\n"));
        QVERIFY(writeFile(at("-notes.seq"), "dash"));
        QProcess program;
        program.setWorkingDirectory(tree.path());
        QByteArray said;
        const QByteArray failure =
            windowShownBy(program, QStringList{"-platform", "offscreen"} + words, said);
        program.kill();
        program.waitForFinished(60000);
        QVERIFY2(failure.isEmpty(), failure.constData());
        said += program.readAllStandardError();
        QVERIFY2(!said.contains("textconvert:"), said.constData());
    }
};

QTEST_MAIN(OpenFromShellTest)
#include "tst_open_from_shell.moc"
