// Every command through the one door for inputs and outputs, driven as a process: an output that
// is one of the inputs (by the same path, a hard link, a symbolic link, an entry of an image or
// of a folder in one by another of its names) is refused alike by every command, with nothing
// written, while another entry of its folder is not the input; two outputs of -d that would land
// on one file are never both written; and, run in the test itself, a folder whose file system
// folds case takes a.seq and A.seq as one file while one that does not takes both.
#include "Cc1541.h"
#include "CmdDiskLayout.h"
#include "FileLinks.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "disk/CmdDisk.h"
#include "io/FileLayer.h"
#include "io/SaveBatch.h"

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

// A D1M whose 1541 partition TEXTS holds the SEQ file "in" and whose native partition NATIVE
// holds it in its directory DOCS, each with those bytes, written at that path. The steps skip
// (without cc1541) or fail the test, but end only themselves: false tells the caller to end too.
void writeCmdDiskSteps(const QString& folder, const QString& path, const QByteArray& bytes) {
    QVERIFY(writeFile(folder + "/entry", bytes));
    CC1541(folder, {"-n", "texts", "-T", "SEQ", "-f", "in", "-w", "entry", "texts.d64"});
    cmdLayout::NativeDisk native(4, "NATIVE", "ND");
    native.addFile(native.addDirectory(cmdLayout::NativeDisk::kRoot, "DOCS"), "IN", 1, bytes);
    QVERIFY(writeFile(
        path, cmdLayout::image(
                  40, {{cmdLayout::Emulated1541, "TEXTS", 342, readFile(folder + "/texts.d64")},
                       {cmdLayout::Native, "NATIVE", 512, native.bytes}})));
    QVERIFY(QFile::remove(folder + "/entry"));
    QVERIFY(QFile::remove(folder + "/texts.d64"));
}
[[nodiscard]] bool writeCmdDisk(const QString& folder, const QString& path,
                                const QByteArray& bytes) {
    writeCmdDiskSteps(folder, path, bytes);
    return QFileInfo::exists(path) && !QTest::currentTestFailed();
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
            // A partition's and a directory's names in another case are the same folder.
            row("a CMD partition's entry by another name", "disk.d1m/TEXTS/in.seq",
                "disk.d1m/texts/IN");
            row("a native directory's entry by another name", "disk.d1m/NATIVE/DOCS/IN",
                "disk.d1m/native/docs/in.seq");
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
        } else if (inputName.startsWith("disk.d1m/")) {
            if (!writeCmdDisk(tree.path(), at("disk.d1m"), input))
                return;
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

    // A CMD disk is read only, but an output that names an input's entry in it is refused as
    // that input, before any write is tried; an entry of another name, or of the same name in
    // another folder, is another entry, and its write is refused as the image's.
    void anotherEntryOfAnInputsFolderIsNotTheInput_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("isTheInput");
        const struct {
            const char* row;
            const char* input;
            const char* output;
            bool isTheInput;
        } rows[] = {
            {"the entry, the partition in another case", "TEXTS/in.seq", "texts/in.seq", true},
            {"another name in the partition", "TEXTS/in.seq", "TEXTS/other.seq", false},
            {"the name in another partition", "TEXTS/in.seq", "NATIVE/in.seq", false},
            {"the name in a directory of another partition", "TEXTS/in.seq", "NATIVE/DOCS/in.seq",
             false},
            {"the entry, its directory in another case", "NATIVE/DOCS/in.seq", "native/Docs/IN",
             true},
            {"the name in the directory's partition", "NATIVE/DOCS/in.seq", "NATIVE/in.seq", false},
            {"the directory itself", "NATIVE/DOCS/in.seq", "NATIVE/DOCS", false},
        };
        for (const auto& r : rows)
            QTest::newRow(r.row) << QString(r.input) << QString(r.output) << r.isTheInput;
    }
    void anotherEntryOfAnInputsFolderIsNotTheInput() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(bool, isTheInput);
        if (!writeCmdDisk(tree.path(), at("disk.d1m"), "HELLO\r"))
            return;
        const QByteArray image = readFile(at("disk.d1m"));
        const Run run = textconvert({"--copy", "disk.d1m/" + input, "-o", "disk.d1m/" + output}, {},
                                    tree.path());
        QCOMPARE(run.status, 1);
        QCOMPARE(messageText(run.err),
                 isTheInput ? "textconvert: disk.d1m/" + output + ": It is one of the input files\n"
                            : "textconvert: disk.d1m: " + CmdDisk::readOnly() + "\n");
        QCOMPARE(readFile(at("disk.d1m")), image);
    }

    // Of two inputs whose outputs under -d would land on one file (one name from two folders,
    // over an old file or not, two names of one file, a link to another output, one entry of an
    // image in two cases), the first is written and the later one refused with the output it
    // would have replaced, as the first wrote it; nothing else is written, and the inputs stay
    // as they were. So it is when more files than a batch holds come between them, and the
    // first has landed (its old file replaced by another) before the later one is checked.
    void twoOutputsOfOneFileAreNotBothWritten_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("outputSuffix");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<int>("between"); // the inputs between the two
        const QStringList landings = {
            "one name from two folders", "one name from two folders, over an old file",
            "two names of one file", "a symbolic link to the other output",
            "one entry of an image in two cases"};
        for (const TableCommand& command : tableCommands()) {
            if (!command.eachToFolder)
                continue;
            for (const QString& landing : landings)
                QTest::addRow("%s, %s", command.row, qPrintable(landing))
                    << command.words << command.input << command.suffix << command.outputSuffix
                    << landing << 0;
            // A batch's worth of files between, for a stream (an image holds fewer) and, with an
            // old file replaced, for a document, whose files land in groups.
            const QStringList apart = command.words.constFirst() == "--copy" ? landings.mid(0, 4)
                                      : command.row == QString("document")   ? landings.mid(1, 1)
                                                                             : QStringList();
            for (const QString& landing : apart)
                QTest::addRow("%s, %s, a batch apart", command.row, qPrintable(landing))
                    << command.words << command.input << command.suffix << command.outputSuffix
                    << landing << SaveBatch::kHeldFiles;
        }
    }
    void twoOutputsOfOneFileAreNotBothWritten() {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, input);
        QFETCH(QString, suffix);
        QFETCH(QString, outputSuffix);
        QFETCH(QString, landing);
        QFETCH(int, between);
#ifdef Q_OS_WIN
        if (landing == "a symbolic link to the other output")
            QSKIP(kNoSymbolicLinksOnWindows);
        if (between > 0)
            QSKIP("a command line on Windows holds at most 32,767 characters, too few for the "
                  "names of a batch's files");
#endif
        const QString kept = outputSuffix.isEmpty() ? suffix : outputSuffix;
        QString into = "out";
        QStringList inputs;
        QString first, refused; // the outputs of the first input and of the refused one
        QVERIFY(QDir().mkpath(at("out")));
        QVERIFY(QDir().mkpath(at("old")));
        if (landing.startsWith("one name from two folders")) {
            inputs = {"a" + suffix, "old/a" + suffix};
            first = refused = "out/a" + kept;
            if (landing.endsWith("over an old file"))
                QVERIFY(writeFile(at(first), "an old output"));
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
        // What the first says alone (a document's warnings), and each input between.
        QString said = messageText(alone.err);
        QStringList others; // the outputs of the inputs between
        if (between > 0)
            QVERIFY(QDir().mkpath(at("many")));
        for (int i = 0; i < between; ++i) {
            const QString name = QStringLiteral("many/%1").arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY(writeFile(at(name + suffix), input));
            inputs.insert(1 + i, name + suffix);
            others << "out/" + name.mid(5) + kept;
            said += messageText(alone.err).replace(inputs[0], name + suffix);
        }
        const auto before = everythingUnder(tree.path());

        const Run run = textconvert(words + QStringList{"-d", into} + inputs, {}, tree.path());
        QCOMPARE(run.status, 1);
        // Then the refusal.
        QCOMPARE(messageText(run.err),
                 said + QString("textconvert: %1: Not written: %2 is already the output of %3\n")
                            .arg(inputs.constLast(), first, inputs[0]));
        QCOMPARE(textconvert({"--copy", first}, {}, tree.path()).out, alone.out);
        auto after = everythingUnder(tree.path());
        for (const QString& name : inputs)
            QCOMPARE(after.value(name), before.value(name));
        // Only the first output changed, its links with it, beside the outputs between.
        for (const QString& other : std::as_const(others))
            QCOMPARE(after.take(other), alone.out);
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
