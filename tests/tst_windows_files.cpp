// The file layer where Windows differs from POSIX: replacing a file that exists (and that another
// handle holds open), writers in two processes taking turns on one image (and the lock's side
// files gone after them), the temporaries of writers that are gone, one file under two names, the
// names Windows cannot hold, each refused with its reason, and NUL as the null device. Built for
// both; the rows that only mean something on Windows skip elsewhere, and on POSIX the reserved
// names must stay ordinary names.
#include "TestFiles.h"

#include "io/FileLayer.h"
#include "io/ImageLock.h"
#include "io/NativeFiles.h"
#include "io/RawFiles.h"
#include "io/SafeSave.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

namespace {
const char kWriterVariable[] = "TEXTCONVERT_TEST_WRITER";
// A child that runs until its standard input ends.
const char kWaiterVariable[] = "TEXTCONVERT_TEST_WAITER";
constexpr int kRounds = 25;

bool onWindows() {
    return QSysInfo::kernelType() == QLatin1String("winnt");
}

Expected<void, QString> replaceWith(const QString& path, const QByteArray& bytes) {
    SafeSave save;
    if (auto opened = save.open(path); !opened)
        return opened;
    if (auto written = save.write(bytes); !written)
        return written;
    return save.commit();
}

// One writer's read-modify-write of the image, under its lock: appends the letter.
Expected<void, QString> appendUnderLock(const QString& path, char letter) {
    ImageLock lock;
    if (auto locked = lock.lock(path); !locked)
        return locked;
    auto input = FileLayer::system().openBinary(path, FileLayer::IfMissing::Refuse);
    if (!input)
        return unexpected(input.error());
    auto old = input->read(0, input->size() + 1);
    if (!old)
        return unexpected(old.error());
    if (auto closed = input->close(); !closed)
        return closed;
    return replaceWith(path, *old + letter);
}

// The child process of the two-writers row: "PATH|LETTER" in the environment.
int runWriter(const QString& job) {
    const QString path = job.section(QLatin1Char('|'), 0, 0);
    const char letter = job.section(QLatin1Char('|'), 1, 1).toLatin1().at(0);
    for (int round = 0; round < kRounds; ++round)
        if (auto done = appendUnderLock(path, letter); !done) {
            fprintf(stderr, "%s\n", qPrintable(done.error()));
            return 1;
        }
    return 0;
}
} // namespace

class WindowsFilesTest : public QObject {
    Q_OBJECT

private:
    TestTree m_tree;

private slots:
    void init() { m_tree.renew(); }
    void cleanup() { m_tree.reset(); }

    void replacesAnExistingFile() {
        const QString path = m_tree.at(QStringLiteral("old.txt"));
        QVERIFY(writeFile(path, "old text, longer than the new\r\n"));
        // Another handle holds the file open for reading meanwhile, as a pane's reader may.
        auto reader = FileLayer::system().openBinary(path, FileLayer::IfMissing::Refuse);
        QVERIFY(reader);
        const QByteArray fresh = everyByteFixture();
        auto replaced = replaceWith(path, fresh);
        QVERIFY2(replaced, qPrintable(replaced ? QString() : replaced.error()));
        QCOMPARE(readFile(path), fresh);
        // No temporary is left beside it, and binary bytes went through untouched.
        QCOMPARE(QDir(m_tree.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("old.txt")});
    }

    void writersInTwoProcessesTakeTurns() {
        const QString image = m_tree.at(QStringLiteral("shared.d64"));
        QVERIFY(writeFile(image, QByteArray()));
        // On Windows the lock is a side file in the temporary folder: one that a killed writer
        // left, and those of these two, must be gone once they end.
        const QDir temporary = QDir::temp();
        const QStringList lockFiles{QStringLiteral("textconvert-lock-*")};
        if (onWindows())
            QVERIFY(writeFile(
                temporary.filePath(QStringLiteral("textconvert-lock-0123456789abcdef0123")),
                QByteArray()));
        QProcess writers[2];
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(kWriterVariable),
                               image + QLatin1Char('|') + QLatin1Char(char('a' + i)));
            writers[i].setProcessEnvironment(environment);
            writers[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writers[i].start(QCoreApplication::applicationFilePath(), {});
        }
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(-1));
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer.exitCode(), 0);
        }
        // Every append of both survives: none read the image while the other wrote it.
        const QByteArray result = readFile(image);
        QCOMPARE(result.size(), 2 * kRounds);
        QCOMPARE(result.count('a'), kRounds);
        QCOMPARE(result.count('b'), kRounds);
        QCOMPARE(temporary.entryList(lockFiles, QDir::Files | QDir::Hidden), QStringList());
    }

    // A temporary left by a writer that is gone is removed by the next save into its folder; one
    // whose writer still runs is kept.
    void staleTemporaries() {
        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kWaiterVariable), QStringLiteral("1"));
        running.setProcessEnvironment(environment);
        running.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(running.waitForStarted(-1));
        const QString dead = QStringLiteral(".textconvert-2147483000-abcdef");
        const QString alive = QStringLiteral(".textconvert-%1-abcdef").arg(running.processId());
        QVERIFY(writeFile(m_tree.at(dead), "dead"));
        QVERIFY(writeFile(m_tree.at(alive), "alive"));
        auto saved = replaceWith(m_tree.at(QStringLiteral("note.txt")), "note");
        running.closeWriteChannel();
        QVERIFY(running.waitForFinished(-1));
        QVERIFY(saved);
        QVERIFY(!QFile::exists(m_tree.at(dead)));
        QVERIFY(QFile::exists(m_tree.at(alive)));
    }

    void oneFileUnderTwoNames_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("windowsOnly");
        QTest::addColumn<bool>("same");
        QTest::newRow("a dot folder between") << QStringLiteral("./Note.seq") << false << true;
        QTest::newRow("back slashes") << QStringLiteral(".\\Note.seq") << true << true;
        QTest::newRow("other case") << QStringLiteral("NOTE.SEQ") << true << true;
        QTest::newRow("another file") << QStringLiteral("other.seq") << false << false;
    }
    void oneFileUnderTwoNames() {
        QFETCH(QString, other);
        QFETCH(bool, windowsOnly);
        QFETCH(bool, same);
        if (windowsOnly && !onWindows())
            QSKIP("Windows only");
        QVERIFY(writeFile(m_tree.at(QStringLiteral("Note.seq")), "note"));
        QVERIFY(writeFile(m_tree.at(QStringLiteral("other.seq")), "other"));
        const auto first = identityOf(m_tree.at(QStringLiteral("Note.seq")));
        const auto second = identityOf(m_tree.path() + QLatin1Char('/') + other);
        QVERIFY(first && second);
        QVERIFY(first->regular);
        QCOMPARE(*first == *second, same);
        // An open descriptor of the file is that file too (the program's standard output may be).
        const int fd = native::openFile(
            native::encodeName(m_tree.path() + QLatin1Char('/') + other), native::Open::Read);
        QVERIFY(fd >= 0);
        const auto held = identityOf(fd);
        native::closeFile(fd);
        QVERIFY(held);
        QCOMPARE(*held == *first, same);
    }

    void namesWindowsCannotHold_data() {
        QTest::addColumn<QString>("name");
        // What the refusal on Windows says of it; empty where Windows holds the name.
        QTest::addColumn<QString>("reason");
        const QString device = QStringLiteral("is the name of a device there");
        QTest::newRow("a device") << QStringLiteral("CON") << device;
        QTest::newRow("a device with a suffix") << QStringLiteral("nul.seq") << device;
        QTest::newRow("a numbered port") << QStringLiteral("Com7.txt") << device;
        QTest::newRow("a printer with a blank") << QStringLiteral("LPT1 .prg") << device;
        QTest::newRow("an inner dot") << QStringLiteral("aux.d.txt") << device;
        QTest::newRow("a trailing dot")
            << QStringLiteral("note.") << QStringLiteral("end in a dot");
        QTest::newRow("a trailing blank") << QStringLiteral("note ") << QStringLiteral("a blank");
        const QString signs = QStringLiteral("cannot hold any of < > \" | ? *");
        for (const char* name : {"what?.seq", "a*b", "say \"hi\"", "in<out>", "pipe|d"})
            QTest::newRow(name) << QString::fromLatin1(name) << signs;
        QTest::newRow("a control character")
            << QStringLiteral("bell\x07.txt") << QStringLiteral("control characters (here U+0007)");
        // Not refused by the system: the colon would write a hidden stream of the file "notes".
        QTest::newRow("a colon") << QStringLiteral("notes:secret.txt")
                                 << QStringLiteral(
                                        "alternate data stream inside the file \"notes\"");
        QTest::newRow("a name past 255 characters")
            << QString(256, QLatin1Char('n')) << QStringLiteral("at most 255 characters");
        QTest::newRow("a device's name within") << QStringLiteral("CONSOLE.seq") << QString();
        QTest::newRow("a port past nine") << QStringLiteral("COM10") << QString();
        QTest::newRow("signs Windows holds") << QStringLiteral("a+b=c;d,e[1]#.txt") << QString();
    }
    void namesWindowsCannotHold() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = m_tree.at(name);
        auto saved = replaceWith(path, "text");
        if (onWindows() && !reason.isEmpty()) {
            QVERIFY(!saved);
            // The name and why, in one sentence.
            const QString said = saved.error();
            QVERIFY2(
                said.startsWith(QStringLiteral("Windows cannot hold the name \"%1\": ").arg(name)),
                qPrintable(said));
            QVERIFY2(said.contains(reason), qPrintable(said));
            QVERIFY(QDir(m_tree.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        } else if (onWindows() || name.size() <= 255) {
            // Elsewhere each is an ordinary name.
            QVERIFY2(saved, qPrintable(saved ? QString() : saved.error()));
            QCOMPARE(readFile(path), QByteArray("text"));
        }
    }

    // "C:name" names a file in the current folder of drive C on Windows: its colon is the drive's.
    void aDriveLettersColonIsNoStream() {
        if (!onWindows())
            QSKIP("drive letters are Windows'");
        QVERIFY(QDir::setCurrent(m_tree.path()));
        const QString drive = QDir::currentPath().left(2);
        QVERIFY2(replaceWith(drive + QStringLiteral("note.txt"), "text"), qPrintable(drive));
        QCOMPARE(readFile(m_tree.at(QStringLiteral("note.txt"))), QByteArray("text"));
    }

    // NUL on Windows is the null device, a stream as /dev/null is: written to, not replaced.
    void nullDeviceIsAStream() {
        if (!onWindows())
            QSKIP("NUL is a device on Windows only");
        for (const char* name : {"NUL", "nul", "\\\\.\\NUL"}) {
            QVERIFY2(isStreamNode(QString::fromLatin1(name)), name);
            const int fd = native::openFile(name, native::Open::Write);
            QVERIFY2(fd >= 0, name);
            QCOMPARE(native::writeNext(fd, "dropped", 7), 7LL);
            QCOMPARE(native::closeFile(fd), 0);
        }
        // A file of that name in a folder is still refused, with the reason.
        QVERIFY(!isStreamNode(m_tree.at(QStringLiteral("NUL"))));
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(kWaiterVariable)) {
        char block[64];
        while (fread(block, 1, sizeof block, stdin) > 0) {
        }
        return 0;
    }
    const QString job = qEnvironmentVariable(kWriterVariable);
    if (!job.isEmpty()) {
        QCoreApplication app(argc, argv);
        return runWriter(job);
    }
    QCoreApplication app(argc, argv);
    WindowsFilesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_files.moc"
