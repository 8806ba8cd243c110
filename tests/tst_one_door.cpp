// Every command through the one door for inputs and outputs, driven as a process: an output that
// is one of the inputs (by the same path, a hard link, a symbolic link, an entry of an image by
// another of its names) is refused alike by every command, with nothing written; two outputs of
// -d that would land on one file are never both written; and, run in the test itself, a folder
// whose file system folds case takes a.seq and A.seq as one file while one that does not
// takes both.
#include "Cc1541.h"
#include "FileLinks.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "io/FileLayer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A command as the table runs it: its words, the input it is given (named with its suffix) and,
// for one that writes each FILE into a folder, its output's suffix there.
struct TableCommand {
    const char* row;
    QStringList words;
    QByteArray input;
    QString suffix; // the input file's, and under -d the output's ("" keeps the input's)
    QString outputSuffix;
    bool eachToFolder = true;
    QString outputOption = QStringLiteral("-o");
};

// 10 end, as the machine saves it.
const QByteArray kProgram("\x01\x08\x07\x08\x0a\x00\x80\x00\x00\x00", 10);

QList<TableCommand> tableCommands() {
    return {
        {"to-petscii", {"--to-petscii"}, "hello\n", ".txt", ".seq"},
        {"to-ascii", {"--to-ascii"}, "HELLO\r", ".seq", ".txt"},
        {"to-unicode", {"--to-unicode"}, "HELLO", ".seq", ".txt"},
        {"from-unicode", {"--from-unicode"}, "hello\n", ".txt", ".seq"},
        {"to-text", {"--to-text"}, "\x93HI", ".seq", ".txt"},
        {"from-text", {"--from-text"}, "{clr}hi", ".txt", ".seq"},
        {"list-basic", {"--list-basic"}, kProgram, ".prg", ".txt"},
        {"make-basic", {"--make-basic"}, "10 end\n", ".txt", ".prg"},
        {"ww5", {"--ww5"}, "hello", ".txt", ".txt"},
        {"copy", {"--copy"}, "hello", ".txt", ""},
        {"document", {"--document", "--as", "generic"}, "HELLO WORLD\r", ".seq", ".txt"},
        {"document as Markdown",
         {"--document", "--as", "generic", "--format", "markdown"},
         "HELLO WORLD\r",
         ".seq",
         ".md"},
        {"screen", {"--screen"}, "HELLO", ".seq", "", false},
        {"screen --png", {"--screen"}, "HELLO", ".seq", "", false, "--png"},
        {"make-document geowrite", {"--make-document", "geowrite"}, "hello\n", ".txt", "", false},
        {"make-document speedscript",
         {"--make-document", "speedscript"},
         "hello\n",
         ".txt",
         "",
         false},
    };
}

// Every file under a folder, hidden ones and links included, with its bytes (a link's as the
// path to what it names).
QMap<QString, QByteArray> everythingUnder(const QString& folder) {
    QMap<QString, QByteArray> found;
    QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        found.insert(root.relativeFilePath(path), info.isSymbolicLink()
                                                      ? ("-> " + info.symLinkTarget()).toUtf8()
                                                      : readFile(path));
    }
    return found;
}

// The status of a step run here, and what it said on standard error, caught in a file. The
// file is binary, as the program's standard error is: Windows' C runtime would write each line
// feed as CR LF otherwise.
#ifndef O_BINARY
#define O_BINARY 0
#endif
template <typename Step> std::pair<int, QByteArray> caughtErrors(const QString& file, Step step) {
    const int saved = dup(STDERR_FILENO);
    const int caught = open(qPrintable(file), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
    dup2(caught, STDERR_FILENO);
    close(caught);
    const int status = step();
    dup2(saved, STDERR_FILENO);
    close(saved);
    const QByteArray said = readFile(file);
    QFile::remove(file);
    return {status, said};
}

// The real file system, its folders taken to fold case, as a FAT disk's or Windows's do.
class FoldingFileLayer : public FileLayer {
public:
    bool foldsCase(const QString&) const override { return true; }
};

} // namespace

class OneDoorTest : public QObject {
    Q_OBJECT
    TestTree tree;
    QString at(const QString& name) const { return tree.at(name); }

private slots:
    void init() { tree.renew(); }

    // Every command refuses an output that is one of its inputs, whichever name it goes by, and
    // writes nothing: the input, the image and every other file stay byte for byte.
    void anOutputThatIsAnInputIsRefused_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("outputOption");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QString>("output");
        for (const TableCommand& command : tableCommands()) {
            const QString in = "in" + command.suffix;
            const auto row = [&](const char* name, const QString& input, const QString& output) {
                QTest::addRow("%s, %s", command.row, name)
                    << command.words << command.outputOption << command.input << input << output;
            };
            row("the same path", in, in);
            row("the same path, spelled otherwise", in, "./" + in);
            row("a hard link", in, "hard" + command.suffix);
            row("a symbolic link", in, "symbolic" + command.suffix);
            row("an image entry by its short name", "disk.d64/in.seq", "disk.d64/in");
            row("an image entry by its listed name", "disk.d64/IN", "disk.d64/in.seq");
        }
    }
    void anOutputThatIsAnInputIsRefused() {
        QFETCH(QStringList, words);
        QFETCH(QString, outputOption);
        QFETCH(QByteArray, input);
        QFETCH(QString, inputName);
        QFETCH(QString, output);
#ifdef Q_OS_WIN
        if (output.startsWith("symbolic"))
            QSKIP(kNoSymbolicLinksOnWindows);
#endif
        if (inputName.startsWith("disk.d64/")) {
            QVERIFY(writeFile(at("entry"), input));
            CC1541(tree.path(), {"-n", "door", "-T", "SEQ", "-f", "in", "-w", "entry", "disk.d64"});
            QVERIFY(QFile::remove(at("entry")));
        } else {
            QVERIFY(writeFile(at(inputName), input));
            const QString suffix = inputName.mid(inputName.indexOf('.'));
            QVERIFY(makeHardLink(at(inputName), at("hard" + suffix)));
#ifndef Q_OS_WIN
            QVERIFY(QFile::link(inputName, at("symbolic" + suffix)));
#endif
        }
        const auto before = everythingUnder(tree.path());
        const Run run =
            textconvert(words + QStringList{inputName, outputOption, output}, {}, tree.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(messageText(run.err),
                 "textconvert: " + output + ": It is one of the input files\n");
        QCOMPARE(everythingUnder(tree.path()), before);
    }

    // Of two inputs whose outputs under -d would land on one file (one name from two folders,
    // two names of one file, a link to another output, one entry of an image in two cases),
    // the first is written and the later one refused with the output it would have replaced,
    // as the first wrote it; nothing else is written, and the inputs stay as they were.
    void twoOutputsOfOneFileAreNotBothWritten_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("outputSuffix");
        QTest::addColumn<QString>("landing");
        for (const TableCommand& command : tableCommands()) {
            if (!command.eachToFolder)
                continue;
            for (const char* landing :
                 {"one name from two folders", "two names of one file",
                  "a symbolic link to the other output", "one entry of an image in two cases"})
                QTest::addRow("%s, %s", command.row, landing)
                    << command.words << command.input << command.suffix << command.outputSuffix
                    << QString(landing);
        }
    }
    void twoOutputsOfOneFileAreNotBothWritten() {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, input);
        QFETCH(QString, suffix);
        QFETCH(QString, outputSuffix);
        QFETCH(QString, landing);
#ifdef Q_OS_WIN
        if (landing == "a symbolic link to the other output")
            QSKIP(kNoSymbolicLinksOnWindows);
#endif
        const QString kept = outputSuffix.isEmpty() ? suffix : outputSuffix;
        QString into = "out";
        QStringList inputs;
        QString first, refused; // the outputs of the first input and of the refused one
        QVERIFY(QDir().mkpath(at("out")));
        QVERIFY(QDir().mkpath(at("old")));
        if (landing == "one name from two folders") {
            inputs = {"a" + suffix, "old/a" + suffix};
            first = refused = "out/a" + kept;
        } else if (landing == "two names of one file") {
            inputs = {"a" + suffix, "b" + suffix};
            QVERIFY(writeFile(at("out/a" + kept), "an old output"));
            QVERIFY(makeHardLink(at("out/a" + kept), at("out/b" + kept)));
            first = "out/a" + kept;
            refused = "out/b" + kept;
        } else if (landing == "a symbolic link to the other output") {
            inputs = {"a" + suffix, "b" + suffix};
            QVERIFY(QFile::link("a" + kept, at("out/b" + kept)));
            first = "out/a" + kept;
            refused = "out/b" + kept;
        } else {
            CC1541(tree.path(), {"-n", "door", "disk.d64"});
            into = "disk.d64";
            inputs = {"a" + suffix, "A" + suffix};
            first = "disk.d64/a" + kept;
            refused = "disk.d64/A" + kept;
        }
        for (const QString& name : inputs)
            QVERIFY(writeFile(at(name), input));
        // The output of the first input alone, as the command writes it to standard output.
        const Run alone = textconvert(words + QStringList{inputs[0]}, {}, tree.path());
        QCOMPARE(alone.status, 0);
        const auto before = everythingUnder(tree.path());

        const Run run = textconvert(words + QStringList{"-d", into} + inputs, {}, tree.path());
        QCOMPARE(run.status, 1);
        // What the first says alone (a document's warnings), then the refusal.
        QCOMPARE(messageText(run.err),
                 messageText(alone.err) +
                     QString("textconvert: %1: Not written: %2 is already the output of %3\n")
                         .arg(inputs[1], first, inputs[0]));
        QCOMPARE(textconvert({"--copy", first}, {}, tree.path()).out, alone.out);
        auto after = everythingUnder(tree.path());
        for (const QString& name : inputs)
            QCOMPARE(after.value(name), before.value(name));
        // Only the first output changed, its links with it.
        const QString firstFile = into == "out" ? first : "disk.d64";
        after.remove(firstFile);
        auto expected = before;
        expected.remove(firstFile);
        if (landing == "two names of one file") {
            QCOMPARE(after.take(refused), alone.out);
            expected.remove(refused);
        }
        QCOMPARE(after, expected);
    }

    // A folder whose file system folds case takes a.seq and A.seq as one file: the second is
    // refused, as with any two outputs of one file. One that tells them apart takes both, as
    // this test's folder does on Linux; on Windows every folder folds case, so there the real
    // file system is the one that folds, and none tells the two apart. The inputs are in two
    // folders, which they may be in on either.
    void aFolderThatFoldsCaseTakesTwoCasesAsOneFile_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("copy") << QStringList{"--copy"} << ".seq";
        QTest::newRow("to-ascii") << QStringList{"--to-ascii"} << ".txt";
        QTest::newRow("document") << QStringList{"--document", "--as", "generic"} << ".txt";
    }
    void aFolderThatFoldsCaseTakesTwoCasesAsOneFile() {
        QFETCH(QStringList, words);
        QFETCH(QString, suffix);
        const QString lower = at("lower/a.seq"), upper = at("upper/A.seq");
        QVERIFY(QDir().mkpath(at("lower")) && QDir().mkpath(at("upper")));
        QVERIFY(writeFile(lower, "LOWER\r"));
        QVERIFY(writeFile(upper, "UPPER\r"));
        FileLayer real;
#ifdef Q_OS_WIN
        QVERIFY(real.foldsCase(tree.path()));
        const std::pair<bool, FileLayer*> layers[] = {{ true, &real }};
#else
        FoldingFileLayer folds;
        QVERIFY(!real.foldsCase(tree.path()));
        const std::pair<bool, FileLayer*> layers[] = {{false, &real}, {true, &folds}};
#endif
        for (const auto& [folding, layer] : layers) {
            const QString out = at(folding ? "folding" : "telling");
            QVERIFY(QDir().mkpath(out));
            const ParsedCommand parsed =
                parseCommandLine(words + QStringList{"-d", out, lower, upper});
            QVERIFY2(parsed.request, qPrintable(parsed.usageError));
            const auto [status, said] =
                caughtErrors(at("errors"), [&] { return runCommand(*parsed.request, *layer); });
            const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
            if (folding) {
                QCOMPARE(status, 1);
                QVERIFY2(messageText(said).endsWith("textconvert: " + upper +
                                                    ": Not written: " + out + "/a" + suffix +
                                                    " is already the output of " + lower + "\n"),
                         said.constData());
                QCOMPARE(written, QStringList{"a" + suffix});
            } else {
                QCOMPARE(status, 0);
                QCOMPARE(written, (QStringList{"A" + suffix, "a" + suffix}));
            }
        }
    }
};

QTEST_GUILESS_MAIN(OneDoorTest)
#include "tst_one_door.moc"
