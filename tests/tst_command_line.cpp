// The program run as a command, driven as a process: each command on small fixtures, standard
// input and output, exit statuses and messages, -o and -d, paths into disk images made by
// cc1541, a real full disk, no display, and agreement with the windows on every byte value.
#include "Cc1541.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "convert/PetsciiRules.h"
#include "convert/WW5Filter.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run {
    int status = -1;
    QByteArray out, err;
};

Run textconvert(const QStringList& arguments, const QByteArray& input = {},
                const QString& folder = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TEXTCONVERT_BIN), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tree;
    QString at(const QString& name) const { return QDir(tree->path()).filePath(name); }

    bool cc1541(const QStringList& arguments) { return runCc1541(tree->path(), arguments); }

private slots:
    void init() { tree = std::make_unique<QTemporaryDir>(); }

    // ">>>" and "<<<" in the window and on the command line give the same bytes for all 256
    // values, and the command line has no 32,767-byte limit and adds no CR LF.
    void agreesWithTheWindowsOnEveryByte() {
        QByteArray all;
        for (int c = 0; c < 256; ++c)
            all.append(char(c));
        frmTextConvert window;
        window.txtLeftPane->setBytes(all);
        drive::click(&window, "cmdToSEQ");
        QCOMPARE(textconvert({"--to-petscii"}, all).out, QByteArray(window.txtRightPane->bytes()));
        window.txtRightPane->setBytes(all);
        drive::click(&window, "cmdFromSEQ");
        QCOMPARE(textconvert({"--to-ascii"}, all).out, QByteArray(window.txtLeftPane->bytes()));

        const QByteArray large = all.repeated(1000);
        QVERIFY(writeFile(at("large.seq"), large));
        QCOMPARE(textconvert({"--to-ascii", at("large.seq")}).out, fromSEQText(large));
        QCOMPARE(textconvert({"--ww5", at("large.seq")}).out, filterWW5Document(large));
        QCOMPARE(textconvert({"--copy", at("large.seq")}).out, large);
    }

    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("to petscii") << QStringList{"--to-petscii"} << QByteArray("Hello\r\n")
                                    << QByteArray("\xc8"
                                                  "ELLO\r\n");
        QTest::newRow("eol cr") << QStringList{"--to-petscii", "--eol", "cr"}
                                << QByteArray("a\r\nb\nc\r\r\n") << QByteArray("A\rB\rC\r\r");
        QTest::newRow("to ascii") << QStringList{"--to-ascii", "-"} << QByteArray("\xc8I\r\x8d")
                                  << QByteArray("Hi\r\r");
        QTest::newRow("eol lf") << QStringList{"--to-ascii", "--eol", "lf"}
                                << QByteArray("\xc8I\r\x8d") << QByteArray("Hi\n\n");
        QTest::newRow("eol crlf") << QStringList{"--to-ascii", "--eol", "crlf"}
                                  << QByteArray("A\rB\r") << QByteArray("a\r\nb\r\n");
        QTest::newRow("unicode") << QStringList{"--to-unicode"}
                                 << QByteArray("A\xc1\r\x0e"
                                               "A")
                                 << QByteArray("A\u2660\na");
        QTest::newRow("unicode lower")
            << QStringList{"--to-unicode=lower"} << QByteArray("\xc8I") << QByteArray("Hi");
        QTest::newRow("screen") << QStringList{"--screen"} << QByteArray("HELLO\r\x12WORLD  \r\r")
                                << QByteArray("HELLO\nWORLD\n");
        QTest::newRow("screen lower")
            << QStringList{"--screen", "--set", "lower"} << QByteArray("AB") << QByteArray("ab\n");
        QTest::newRow("screen ansi")
            << QStringList{"--screen", "--ansi"}
            << QByteArray("\x1c"
                          "A\x12 ")
            << QByteArray("\x1b[48;2;53;40;121m\x1b[38;2;104;55;43mA\x1b[7m "
                          "\x1b[38;2;108;94;181m\x1b[27m" +
                          QByteArray(38, ' ') + "\x1b[0m\n" +
                          QByteArray("\x1b[48;2;53;40;121m\x1b[38;2;108;94;181m" +
                                     QByteArray(40, ' ') + "\x1b[0m\n")
                              .repeated(24));
        QTest::newRow("empty screen") << QStringList{"--screen"} << QByteArray() << QByteArray();
        QTest::newRow("ww5") << QStringList{"--ww5"}
                             << QByteArray("\x81\x0a"
                                           "A",
                                           3)
                             << QByteArray(" !jA");
        QTest::newRow("to text") << QStringList{"--to-text"} << QByteArray("\x93HI\r\x00", 5)
                                 << QByteArray("{clr}hi\n{$00}");
        QTest::newRow("to text crlf") << QStringList{"--to-text", "--eol", "crlf"}
                                      << QByteArray("A\rB") << QByteArray("a\r\nb");
        QTest::newRow("from text") << QStringList{"--from-text"} << QByteArray("{CLR}hi\r\n{$00}")
                                   << QByteArray("\x93HI\r\x00", 5);
        QTest::newRow("copy") << QStringList{"--copy"} << QByteArray("\x00\r\n\xff", 4)
                              << QByteArray("\x00\r\n\xff", 4);
    }
    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        const Run run = textconvert(arguments, input);
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, output);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringList{"--bogus"} << "Unknown option 'bogus'";
        QTest::newRow("file alone") << QStringList{"notes.txt"} << "no command given";
        QTest::newRow("two commands")
            << QStringList{"--copy", "--ww5"} << "give one command at a time";
        QTest::newRow("eol wrong way") << QStringList{"--to-petscii", "--eol", "lf"}
                                       << "--eol lf does not go with this command";
        QTest::newRow("o and d") << QStringList{"--copy", "-o", "a", "-d", "b", "x"}
                                 << "give -o or -d, not both";
        QTest::newRow("ansi alone")
            << QStringList{"--copy", "--ansi"} << "--ansi goes with --screen";
        QTest::newRow("bad set") << QStringList{"--to-unicode=greek"}
                                 << "unknown character set 'greek' (upper or lower)";
        QTest::newRow("d from stdin")
            << QStringList{"--copy", "-d", "out"} << "-d needs FILE names, not standard input";
        QTest::newRow("list two") << QStringList{"--list", "a.d64", "b.d64"}
                                  << "--list takes one disk image";
        QTest::newRow("png alone")
            << QStringList{"--copy", "--png", "a.png"} << "--png goes with --screen";
        QTest::newRow("screen two")
            << QStringList{"--screen", "a", "b"} << "--screen takes one file";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = textconvert(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 "textconvert: " + message + "; try 'textconvert --help'\n");
    }

    void helpAndVersion() {
        const Run help = textconvert({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("Usage: textconvert [options] [FILE ...]\n"));
        for (const char* option : {"--to-petscii", "--to-ascii", "--to-unicode", "--screen",
                                   "--ansi", "--set", "--ww5", "--copy", "--list", "--eol",
                                   "-o, --output <OUT>", "-d, --directory <DIR>", "Arguments:"})
            QVERIFY2(help.out.contains(option), option);
        const Run version = textconvert({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QByteArray("textconvert 1.0\n"));
    }

    // Several files join into -o in order; a failure is reported and the others still done.
    void joinsFilesAndGoesOnPastFailures() {
        QVERIFY(writeFile(at("a.txt"), "ab\r\n"));
        QVERIFY(writeFile(at("b.txt"), "CD"));
        const Run run = textconvert(
            {"--to-petscii", at("a.txt"), at("missing.txt"), "-", at("b.txt"), "-o", at("out.seq")},
            "e");
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "textconvert: " + at("missing.txt").toLocal8Bit() +
                              ": No such file or directory\n");
        QCOMPARE(readFile(at("out.seq")), QByteArray("AB\r\nE\xc3\xc4"));

        const Run folder = textconvert({"--to-ascii", at("a.txt")});
        QCOMPARE(folder.status, 0);
        QVERIFY(QDir().mkpath(at("sub")));
        const Run directory = textconvert({"--copy", at("sub")});
        QCOMPARE(directory.status, 1);
        QCOMPARE(directory.err, "textconvert: " + at("sub").toLocal8Bit() + ": Is a directory\n");
    }

    // -d writes each file under its own base name with the result's suffix.
    void eachFileToAFolder_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("to petscii")
            << QStringList{"--to-petscii"} << QStringList{"one.seq", "two.seq"};
        QTest::newRow("to ascii") << QStringList{"--to-ascii"} << QStringList{"one.txt", "two.txt"};
        QTest::newRow("unicode") << QStringList{"--to-unicode"}
                                 << QStringList{"one.txt", "two.txt"};
        QTest::newRow("copy") << QStringList{"--copy"} << QStringList{"one.txt", "two.seq"};
        QTest::newRow("to text") << QStringList{"--to-text"} << QStringList{"one.txt", "two.txt"};
        QTest::newRow("from text")
            << QStringList{"--from-text"} << QStringList{"one.seq", "two.seq"};
    }
    void eachFileToAFolder() {
        QFETCH(QStringList, command);
        QFETCH(QStringList, written);
        QVERIFY(writeFile(at("one.txt"), "one"));
        QVERIFY(writeFile(at("two.seq"), "TWO"));
        QVERIFY(QDir().mkpath(at("out")));
        const Run run =
            textconvert(command + QStringList{"-d", at("out"), at("one.txt"), at("two.seq")});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(QDir(at("out")).entryList(QDir::Files, QDir::Name), written);
    }

    // Text that is no notation fails its file with the place; with -d it leaves no output, and
    // an old output stays as it was; the other files are still done.
    void notationErrorsFailTheirFile() {
        QVERIFY(writeFile(at("good.txt"), "{clr}ok"));
        QVERIFY(writeFile(at("bad.txt"), "fine\n{clr}{nope}"));
        QVERIFY(QDir().mkpath(at("out")));
        QVERIFY(writeFile(at("out/bad.seq"), "old"));
        const Run run =
            textconvert({"--from-text", "-d", at("out"), at("bad.txt"), at("good.txt")});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "textconvert: " + at("bad.txt").toLocal8Bit() +
                              ": line 2, column 6: {nope} is no code name or number\n");
        QCOMPARE(readFile(at("out/bad.seq")), QByteArray("old"));
        QCOMPARE(readFile(at("out/good.seq")), QByteArray("\x93OK"));
        const Run unclosed = textconvert({"--from-text"}, "{clr");
        QCOMPARE(unclosed.status, 1);
        QCOMPARE(
            unclosed.err,
            QByteArray("textconvert: standard input: line 1, column 1: a { with no } after it\n"));
    }

    // An output that is an input is refused and both stay; a failed output keeps the old file.
    void outputsThatCannotBeWritten() {
        QVERIFY(writeFile(at("a.txt"), "keep"));
        QVERIFY(QFile::link(at("a.txt"), at("link.txt")));
        for (const QStringList& arguments :
             {QStringList{"--to-petscii", at("a.txt"), "-o", at("a.txt")},
              QStringList{"--to-petscii", at("a.txt"), "-o", at("link.txt")},
              QStringList{"--copy", "-d", tree->path(), at("a.txt")}}) {
            const Run run = textconvert(arguments);
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.endsWith(": It is one of the input files\n"), run.err);
            QCOMPARE(readFile(at("a.txt")), QByteArray("keep"));
        }
        QVERIFY(mkfifo(QFile::encodeName(at("pipe")).constData(), 0644) == 0);
        const Run pipe = textconvert({"--copy", at("a.txt"), "-o", at("pipe")});
        QCOMPARE(pipe.status, 1);
        QCOMPARE(pipe.err,
                 "textconvert: " + at("pipe").toLocal8Bit() + ": It is not a regular file\n");
        QVERIFY(!QFileInfo(at("pipe")).isFile() && QFileInfo(at("pipe")).exists());
        const Run noFolder = textconvert({"--copy", at("a.txt"), "-o", at("none/out.txt")});
        QCOMPARE(noFolder.status, 1);
        QVERIFY2(noFolder.err.startsWith("textconvert: " + at("none/out.txt").toLocal8Bit() + ": "),
                 noFolder.err);
    }

    // On a real small disk an output that does not fit fails with the disk's reason and the old
    // file stays, whether it is less than one block of the stream or more.
    void aFullDiskKeepsTheOldOutput_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("70 KiB, within one block") << 70 * 1024;
        QTest::newRow("1 MiB and a byte, two blocks") << (1 << 20) + 1;
    }
    void aFullDiskKeepsTheOldOutput() {
        QFETCH(int, size);
        const SmallDisk disk(at("small"), "64k");
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root and a machine that allows it");
        const QString small = disk.path();
        QVERIFY(writeFile(small + "/out.txt", "old text"));
        QVERIFY(writeFile(at("big.seq"), QByteArray(size, 'A')));
        const Run run = textconvert({"--to-ascii", at("big.seq"), "-o", small + "/out.txt"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err,
                 "textconvert: " + small.toLocal8Bit() + "/out.txt: No space left on device\n");
        QCOMPARE(readFile(small + "/out.txt"), QByteArray("old text"));
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});
    }

    // Paths into an image made by cc1541: list it, take a file out, put one in, convert into it.
    void pathsIntoDiskImages() {
        QVERIFY(writeFile(at("src"), QByteArray("\xc8"
                                                "ELLO\r") +
                                         QByteArray(300, 'X')));
        if (!cc1541(
                {"-n", "GAMES", "-i", "01", "-T", "SEQ", "-f", "hello", "-w", "src", "games.d64"}))
            QSKIP("cc1541 is not installed");
        const QString image = at("games.d64");
        const Run listed = textconvert({"--list", image});
        QCOMPARE(listed.err, QByteArray());
        QCOMPARE(listed.out, QByteArray("2 hello.seq\n662 blocks free.\n"));

        QCOMPARE(textconvert({"--copy", image + "/hello.seq", "-o", at("hello.seq")}).status, 0);
        QCOMPARE(readFile(at("hello.seq")), readFile(at("src")));
        QCOMPARE(textconvert({"--to-ascii", image + "/HELLO.SEQ"}).out.left(6),
                 QByteArray("Hello\r"));

        QVERIFY(writeFile(at("notes.txt"), "Notes\r\n"));
        QCOMPARE(textconvert({"--to-petscii", "--eol", "cr", "-d", image, at("notes.txt")}).status,
                 0);
        QCOMPARE(textconvert({"--list", image}).out,
                 QByteArray("2 hello.seq\n1 notes.seq\n661 blocks free.\n"));
        QCOMPARE(textconvert({"--copy", image + "/notes.seq"}).out, QByteArray("\xce"
                                                                               "OTES\r"));

        const Run missing = textconvert({"--copy", image + "/nothing.seq"});
        QCOMPARE(missing.status, 1);
        QCOMPARE(missing.err, "textconvert: " + image.toLocal8Bit() +
                                  "/nothing.seq: No such file in the disk image\n");
        const Run notImage = textconvert({"--list", at("notes.txt")});
        QCOMPARE(notImage.status, 1);
        QCOMPARE(notImage.err,
                 "textconvert: " + at("notes.txt").toLocal8Bit() + ": It is not a disk image\n");
        QCOMPARE(textconvert({"--copy", image, "-o", image + "/self.seq"}).status, 1);
    }

    // No display and no platform: the command line never loads a GUI platform; with Qt's own
    // options alone the program still opens its window.
    void runsWithNoDisplay() {
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        bare.remove("DISPLAY");
        bare.remove("WAYLAND_DISPLAY");
        bare.remove("QT_QPA_PLATFORM");
        bare.insert("QT_DEBUG_PLUGINS", "1");
        const Run run = textconvert({"--to-ascii"}, "\xc8I", {}, bare);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("Hi"));
        QVERIFY2(!run.err.contains("platforms"), run.err);

        QProcess window;
        window.start(QStringLiteral(TEXTCONVERT_BIN), {"-platform", "offscreen"});
        QVERIFY(window.waitForStarted());
        QVERIFY(!window.waitForFinished(1500));
        window.kill();
        window.waitForFinished();
    }
};

QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
