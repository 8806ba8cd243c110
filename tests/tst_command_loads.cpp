// Which shared libraries a command loads: only a picture needs Qt's GUI classes, and no command
// loads the widget or editor libraries. The dynamic loader names every library it maps, both
// those the program links and those loaded on demand.
#include "Cc1541.h"
#include "GeosFixtures.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The names of the libraries the program loaded for `arguments`, run in `folder`.
QSet<QString> librariesLoaded(const QString& folder, const QStringList& arguments, Run* run) {
    const QString log = QDir(folder).filePath(QStringLiteral("loader"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log);
    *run = textconvert(arguments, {}, folder, environment);
    QSet<QString> names;
    // The loader writes its log to loader.<process id>.
    const QDir logs(folder, QStringLiteral("loader.*"));
    static const QRegularExpression loaded(
        QStringLiteral("file=(\\S+)\\s+\\[\\d+\\];\\s+generating link map"));
    for (const QString& name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(file.readAll());
        for (auto it = loaded.globalMatch(text); it.hasNext();)
            names << QFileInfo(it.next().captured(1)).fileName();
        file.remove();
    }
    return names;
}

QStringList guiLibrariesOf(const QSet<QString>& names) {
    static const QRegularExpression gui(
        QStringLiteral("^libQt6(Gui|Widgets|PrintSupport)|qscintilla|textconvert-window"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString& name : names)
        if (gui.match(name).hasMatch())
            found << name;
    found.sort();
    return found;
}

} // namespace

class CommandLoadsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
#ifndef Q_OS_LINUX
        QSKIP("the loader's log and the module names are those of Linux");
#endif
    }

    void commandsLoadNoGuiLibrary() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(writeFile(tree.filePath("empty.seq"), {}));
        QVERIFY(writeFile(tree.filePath("hello.seq"), "HELLO\r"));
        QVERIFY(writeFile(tree.filePath("doc.cvt"), pictureDocument()));
        // A PNG file of one white pixel, which a geoPaint picture is made from without Qt's GUI
        // classes.
        QVERIFY(writeFile(tree.filePath("dot.png"),
                          QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010800"
                                              "0000003a7e9b55000000017352474200aece1ce90000000a4944"
                                              "415408d763f80f00010101001bb6ee560000000049454e44ae42"
                                              "6082")));
        CC1541(tree.path(), {"-n", "DISK", "-i", "01", "-T", "SEQ", "-f", "hello", "-w",
                             "hello.seq", "disk.d64"});
        const QList<QStringList> commands = {
            {"--help"},
            {"--list", "disk.d64"},
            {"--to-ascii", "empty.seq"},
            {"--to-ascii", "hello.seq"},
            {"--document", "doc.cvt", "--format", "html"},
            {"--make-document", "geopaint", "dot.png", "-o", "dot.cvt"}};
        for (const QStringList& arguments : commands) {
            Run run;
            const QSet<QString> names = librariesLoaded(tree.path(), arguments, &run);
            QVERIFY2(run.status == 0, qPrintable(arguments.join(' ') + ": " + run.err));
            // The log is read: the program links Qt Core.
            QVERIFY2(names.contains("libQt6Core.so.6"), qPrintable(arguments.join(' ')));
            QVERIFY2(guiLibrariesOf(names).isEmpty(),
                     qPrintable(arguments.join(' ') + " loads " + guiLibrariesOf(names).join(' ')));
        }
    }

    // The same log sees a library loaded on demand: a picture loads Qt's GUI classes, and still
    // no widget library.
    void pictureLoadsGuiOnly() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(writeFile(tree.filePath("hello.seq"), "HELLO\r"));
        Run run;
        const QSet<QString> names =
            librariesLoaded(tree.path(), {"--screen", "hello.seq", "--png", "hello.png"}, &run);
        QVERIFY2(run.status == 0, run.err.constData());
        QVERIFY(QFile::exists(tree.filePath("hello.png")));
        QCOMPARE(guiLibrariesOf(names), QStringList{"libQt6Gui.so.6"});
        // A document's pages are drawn by the same module.
        QVERIFY(writeFile(tree.filePath("doc.cvt"), pictureDocument()));
        for (const char* format : {"png", "pdf"}) {
            const QSet<QString> drawing = librariesLoaded(
                tree.path(), {"--document", "doc.cvt", "--format", format, "-o", "page"}, &run);
            QVERIFY2(run.status == 0, run.err.constData());
            QCOMPARE(guiLibrariesOf(drawing), QStringList{"libQt6Gui.so.6"});
        }
        QVERIFY(QFile::exists(tree.filePath("page-1.png")));
        QVERIFY(QFile::exists(tree.filePath("page")));
    }

    // A copy of the program with neither module beside it nor an installed library folder: the
    // commands still run, and the window and a picture say what they miss.
    void programWithoutItsModules() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const QString lone = tree.filePath("bin/textconvert");
        QVERIFY(QDir().mkpath(tree.filePath("bin")));
        QVERIFY(QFile::copy(TEXTCONVERT_BIN, lone));
        QVERIFY(writeFile(tree.filePath("hello.seq"), "HELLO\r"));
        const auto runLone = [&](const QStringList& arguments) {
            QProcess process;
            process.setWorkingDirectory(tree.path());
            process.start(lone, arguments);
            process.closeWriteChannel();
            if (!process.waitForFinished(60000)) {
                process.kill();
                process.waitForFinished();
                return Run{-1, {}, "the program did not finish within 60 s"};
            }
            return Run{process.exitCode(), process.readAllStandardOutput(),
                       process.readAllStandardError()};
        };
        const Run ascii = runLone({"--to-ascii", "hello.seq"});
        QCOMPARE(ascii.status, 0);
        QCOMPARE(ascii.out, QByteArray("hello\r"));

        const QString missing =
            QStringLiteral("%1 is neither beside the program nor in %2\n")
                .arg("%1", QDir::cleanPath(tree.filePath("bin/" TEXTCONVERT_MODULES_FROM_BIN)));
        const Run window = runLone({"hello.seq"});
        QCOMPARE(window.status, 1);
        QCOMPARE(QString::fromLocal8Bit(window.err),
                 "textconvert: cannot open the window: " + missing.arg("textconvert-window.so"));
        const Run picture = runLone({"--screen", "hello.seq", "--png", "hello.png"});
        QCOMPARE(picture.status, 1);
        QCOMPARE(QString::fromLocal8Bit(picture.err),
                 "textconvert: cannot draw a picture: " + missing.arg("textconvert-picture.so"));
        QVERIFY(!QFile::exists(tree.filePath("hello.png")));
    }
};

QTEST_GUILESS_MAIN(CommandLoadsTest)
#include "tst_command_loads.moc"
