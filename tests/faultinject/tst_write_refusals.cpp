// Writes and refusals that went wrong once, each a row: what is set up, the command, and the
// status, the message and the files it leaves. "@" in a word is the test's folder.
#include "Cc1541.h"
#include "FaultRun.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include "disk/LynxArchive.h"

#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rows fill these fields by position, so a field added or moved here shifts the values in every
// row of refusals().
struct Refusal {
    QString name;
    std::function<bool(const QString& folder)> setUp;
    QStringList arguments;
    int status = 0;
    QString message;                                      // all of standard error
    // Gives an empty string when the files are right, else the words the failed comparison shows;
    // a row with {} here skips the check.
    std::function<QString(const QString& folder)> leaves; // what is wrong with what is left
    // An empty call name means no fault, and the program then runs directly.
    Fault fault;                                          // one the injector makes, if any
    // Used only in a run without a fault; the injected run does not look at it.
    QString output = {}; // a file standard output goes to, instead of a pipe
};

// Takes the word by value because replace() changes it in place. Arguments and expected messages
// both pass through here, so the paths in them agree.
QString placedWord(QString word, const QString& folder) {
    return word.replace('@', folder);
}

// Leaves an image holding one SEQ file, "one", with the four bytes "one\r", and nothing else of
// its own in the folder.
bool makeImage(const QString& folder, const QString& image) {
    // cc1541, the image tool the tests check against, makes it; it is set up with the tests,
    // and its own words say why it failed.
    if (!writeFile(folder + "/one.txt", "one\r"))
        return false;
    bool missing = false;
    const auto why = cc1541Failure(
        folder, {"-n", "refusals", "-T", "SEQ", "-f", "one", "-w", "one.txt", image}, &missing);
    if (why)
        qWarning("%s", qPrintable(*why));
    // The removal stands first so that the source file goes even when cc1541 failed; either
    // failure makes the fixture fail.
    return QFile::remove(folder + "/one.txt") && !why;
}

// The mask drops the file type but keeps the set-user-ID, set-group-ID and sticky bits, so 04755
// comes back as "4755". A file that cannot be examined gives "none", which equals no expected
// mode.
QString modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return "none";
    return QString::number(info.st_mode & 07777, 8);
}

// Builds the whole table anew at each call. The data function and the test each call it and share
// only an index, so the order of rows must not vary between calls.
QList<Refusal> refusals() {
    // The inner function copies the name and bytes, since it runs long after these reference
    // parameters are gone.
    auto unchanged = [](const QString& name, const QByteArray& bytes) {
        return [=](const QString& folder) {
            return readFile(folder + '/' + name) == bytes ? QString() : name + " changed";
        };
    };
    // Runs the program a second time to list the image, and compares the output exactly, block
    // counts included.
    auto lists = [](const QString& image, const QByteArray& listing) {
        return [=](const QString& folder) {
            const Run run = textconvert({"--list", "--bare", folder + '/' + image});
            return run.out == listing ? QString() : "lists " + QString::fromUtf8(run.out);
        };
    };
    auto emptyLynx = [](const QString& folder) {
        return writeFile(folder + "/in.txt", "text") &&
               writeFile(folder + "/pack.lnx", LynxArchive::empty()->bytes());
    };
    return {
        {"a file far larger than any image says its own size",
         [](const QString& folder) {
             // 1 << 30 is the 1073741824 in the expected message. Resizing sets that length
             // without the test writing a gigabyte.
             QFile file(folder + "/big.d64");
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30);
         },
         {"--list", "@/big.d64"},
         1,
         "textconvert: @/big.d64: It is not a disk image: no D64 has 1073741824 bytes\n",
         {},
         {},
         {}},
        {"an image entry is not written over itself under its name without the type",
         [](const QString& folder) { return makeImage(folder, "img.d64"); },
         {"--copy", "@/img.d64/one.seq", "-o", "@/img.d64/ONE"},
         1,
         "textconvert: @/img.d64/ONE: It is one of the input files\n",
         [](const QString& folder) {
             // Reads the entry back through the program: it must still hold the bytes makeImage()
             // gave it.
             const Run run = textconvert({"--copy", folder + "/img.d64/one.seq"});
             return run.out == "one\r" ? QString() : "one.seq holds " + run.out;
         },
         {},
         {}},
        {"a name holding {$00} is written into a Lynx archive as into a D64",
         emptyLynx,
         {"--copy", "@/in.txt", "-o", "@/pack.lnx/a{$00}b"},
         0,
         "",
         lists("pack.lnx", "1 a{$00}b.seq\n"),
         {},
         {}},
        {"a name holding {$00} is written into a D64",
         [](const QString& folder) {
             // The image already holds one.seq, so the listing has two files of one block each:
             // 664 free blocks on a blank D64 less 2 leaves 662.
             return makeImage(folder, "img.d64") && writeFile(folder + "/in.txt", "text");
         },
         {"--copy", "@/in.txt", "-o", "@/img.d64/a{$00}b"},
         0,
         "",
         lists("img.d64", "1 one.seq\n1 a{$00}b.seq\n662 blocks free.\n"),
         {},
         {}},
        {"a CR cannot be in a name in a Lynx archive, whose directory it ends",
         emptyLynx,
         {"--copy", "@/in.txt", "-o", "@/pack.lnx/a{$0d}b"},
         1,
         "textconvert: @/pack.lnx/a{$0d}b: A Commodore file name here cannot hold the code 13: "
         "it ends a name in a Lynx archive's directory\n",
         unchanged("pack.lnx", LynxArchive::empty()->bytes()),
         {},
         {}},
        {"a set-user-ID file keeps its bit when its owner is kept",
         [](const QString& folder) {
             // The mode is set after the contents, because writing to a file can clear its
             // set-user-ID bit.
             return writeFile(folder + "/in.txt", "text") && writeFile(folder + "/tool", "old") &&
                    ::chmod(QFile::encodeName(folder + "/tool").constData(), 04755) == 0;
         },
         {"--copy", "@/in.txt", "-o", "@/tool"},
         0,
         "",
         [](const QString& folder) {
             return modeOf(folder + "/tool") == "4755" ? QString()
                                                       : "mode " + modeOf(folder + "/tool");
         },
         {},
         {}},
        {"a set-user-ID file whose owner cannot be kept is not replaced",
         [](const QString& folder) {
             // Only root can give a file away, so for other users the chown is skipped and the
             // file stays their own. The chmod must come last, as a change of owner can clear the
             // set-user-ID bit.
             const QByteArray tool = QFile::encodeName(folder + "/tool");
             // Another user's file; the injector refuses the change of owner as for a user.
             return writeFile(folder + "/in.txt", "text") && writeFile(folder + "/tool", "old") &&
                    (geteuid() != 0 || ::chown(tool.constData(), 4321, 4321) == 0) &&
                    ::chmod(tool.constData(), 04777) == 0;
         },
         {"--copy", "@/in.txt", "-o", "@/tool"},
         1,
         "textconvert: @/tool: It is a set-user-ID or set-group-ID file, and its replacement "
         "could not keep its owner and group, so it would lose that bit\n",
         [](const QString& folder) {
             if (readFile(folder + "/tool") != "old" || modeOf(folder + "/tool") != "4777")
                 return QStringLiteral("the old file changed");
             // Compares the whole set of names, so a leftover under whatever name is caught.
             return filesUnder(folder) == QSet<QString>{"in.txt", "tool"}
                        ? QString()
                        : QStringLiteral("a temporary is left");
         },
         {"fchown", 1, EPERM},
         {}},
        {"a temporary of a writer that is gone is removed, a running one's kept",
         [](const QString& folder) {
             QProcess gone;
             gone.start("true");
             // The process ID has to be read before the wait, as QProcess gives 0 once the process
             // has ended; "0" here means it never started.
             const QString dead = QString::number(gone.processId());
             if (!gone.waitForFinished() || dead == "0")
                 return false;
             // Three temporaries: one with the ended process's ID, one with this test's own ID,
             // which is running throughout, and one whose name has no ID. Only the first may go.
             return writeFile(folder + "/in.txt", "text") &&
                    writeFile(folder + "/.textconvert-" + dead + "-abcdef", "dead") &&
                    writeFile(folder + "/.textconvert-" + QString::number(getpid()) + "-abcdef",
                              "running") &&
                    writeFile(folder + "/.textconvert-Ab3dEf", "of no known writer");
         },
         {"--copy", "@/in.txt", "-o", "@/out.seq"},
         0,
         "",
         [](const QString& folder) {
             const QSet<QString> expected{"in.txt", "out.seq",
                                          ".textconvert-" + QString::number(getpid()) + "-abcdef",
                                          ".textconvert-Ab3dEf"};
             return filesUnder(folder) == expected
                        ? QString()
                        : "left " + QStringList(filesUnder(folder).values()).join(' ');
         },
         {},
         {}},
        {"--help into a full disk fails",
         [](const QString&) { return true; },
         {"--help"},
         1,
         "textconvert: standard output: No space left on device\n",
         {},
         {},
         "/dev/full"},
        {"--version into a full disk fails",
         [](const QString&) { return true; },
         {"--version"},
         1,
         "textconvert: standard output: No space left on device\n",
         {},
         {},
         "/dev/full"},
    };
}

} // namespace

class tst_write_refusals : public QObject {
    Q_OBJECT

    TestTree tree;

private slots:
    // Qt Test calls init() and cleanup() around each data row, so no row sees another's files.
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    // Only the index travels as test data; the row itself holds functions and is fetched again by
    // the test.
    void refusalsAndTheirFiles_data() {
        QTest::addColumn<int>("row");
        const QList<Refusal> all = refusals();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }
    void refusalsAndTheirFiles() {
        QFETCH(int, row);
        const Refusal refusal = refusals()[row];
        // The folder must exist by now, since canonicalFilePath() gives an empty string for a
        // missing path.
        const QString folder = QFileInfo(tree.path()).canonicalFilePath();
        QVERIFY2(refusal.setUp(folder), "the fixture cannot be made");
        QStringList arguments;
        for (const QString& word : refusal.arguments)
            arguments << placedWord(word, folder);
        int status = -1;
        QByteArray err;
        if (!refusal.fault.call.isEmpty()) {
            // The log lies beside the folder, not in it, so that filesUnder() does not count it
            // among the files left.
            const FaultRun run = runWithFault(TEXTCONVERT_BIN, arguments, folder,
                                              tree.path() + ".log", refusal.fault);
            // Removed before the checks, because a failing QVERIFY returns at once.
            QFile::remove(tree.path() + ".log");
            // Without this a row could pass although its fault never happened.
            QVERIFY(!run.fired.isEmpty());
            status = run.status;
            err = run.err;
        } else {
            // The output file has to be set before runIn() starts the process.
            QProcess process;
            if (!refusal.output.isEmpty())
                process.setStandardOutputFile(refusal.output);
            const Run run = runIn(process, arguments);
            status = run.status;
            err = run.err;
        }
        // Messages are compared before the status, so a failing row shows what the program said.
        QCOMPARE(QString::fromLocal8Bit(err), placedWord(refusal.message, folder));
        QCOMPARE(status, refusal.status);
        // Comparing with an empty string puts the reason itself into the failure report.
        if (refusal.leaves)
            QCOMPARE(refusal.leaves(folder), QString());
    }
};

QTEST_GUILESS_MAIN(tst_write_refusals)
#include "tst_write_refusals.moc"
