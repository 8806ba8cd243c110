// Every command on 32 MB inputs (listings as large as --make-basic reads, text as large as
// --make-document reads, a screen of more than the limit) in a process allowed 256 MB of
// address space: each either does its work, or refuses the input with its reason and status 1;
// none runs out of memory, aborts or dies of a signal. And -d of many files needs little more
// than -d of one, and few open files.
#include "Cc1541.h"
#include "ProgramRun.h"
#include "TapeLayout.h"
#include "TestFiles.h"
#include "convert/BasicProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TEXTCONVERT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEXTCONVERT_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr qsizetype kInputBytes = qsizetype(32) << 20;
// The most a document command reads of a FILE.
constexpr qsizetype kDocumentBytes = qsizetype(16) << 20;
constexpr qint64 kAddressSpace = qint64(256) << 20;

// A process whose program may map no more than kAddressSpace.
void limitAddressSpace([[maybe_unused]] QProcess& process) {
#ifndef _WIN32
    process.setChildProcessModifier([] {
        const rlimit limit{rlim_t(kAddressSpace), rlim_t(kAddressSpace)};
        setrlimit(RLIMIT_AS, &limit);
    });
#endif
}

// A process whose program may map no more than `bytes` and open no more than `files` files.
void limitProcess([[maybe_unused]] QProcess& process, [[maybe_unused]] qint64 bytes,
                  [[maybe_unused]] int files) {
#ifndef _WIN32
    process.setChildProcessModifier([bytes, files] {
        const rlimit space{rlim_t(bytes), rlim_t(bytes)};
        setrlimit(RLIMIT_AS, &space);
        const rlimit open{rlim_t(files), rlim_t(files)};
        setrlimit(RLIMIT_NOFILE, &open);
    });
#endif
}

// `line` over and over, to 32 MB.
QByteArray filled(const QByteArray& line) {
    return line.repeated(kInputBytes / line.size());
}

} // namespace

class MemoryLimitsTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString at(const QString& name) const { return folder.filePath(name); }

private slots:
    void initTestCase() {
#ifdef _WIN32
        QSKIP("A process's address space is limited with setrlimit, which Windows does not have");
#endif
#ifdef TEXTCONVERT_ADDRESS_SANITIZER
        QSKIP("AddressSanitizer reserves terabytes of address space: a program built with it "
              "cannot run under a limit of 256 MB");
#endif
        // The limit reaches the child: its shell reports it, in kilobytes.
        QProcess shell;
        limitAddressSpace(shell);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -v")});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.readAllStandardOutput().trimmed(),
                 QByteArray::number(qint64(kAddressSpace >> 10)));

        QVERIFY(writeFile(at("petscii.seq"), filled("HELLO WORLD 123\r")));
        QVERIFY(writeFile(at("text.txt"), filled("hello world 123\n")));
        // As much text as a document is made from.
        QVERIFY(writeFile(at("text16.txt"), filled("hello world 123\n").left(kDocumentBytes)));
        QVERIFY(writeFile(at("returns.seq"), filled("\r")));
        // Listings as large as the program maker reads.
        const QByteArray line("10 rem\n");
        QVERIFY(writeFile(at("listing.txt"), line.repeated(kLargestListingBytes / line.size())));
        QVERIFY(
            writeFile(at("longline.txt"), "10 rem " + QByteArray(kLargestListingBytes - 7, 'a')));
        QVERIFY(writeFile(at("image.d64"), QByteArray(kInputBytes, '\0')));
        // A line, then as many bytes as the limit itself of code 0, which prints nothing: a
        // screen that held its input to choose its set could not. (Sparse: nothing is written.)
        // A PC64 file holding more than a document may be.
        QVERIFY(writeFile(at("big.s00"), QByteArray("C64File\0BIG", 11) + QByteArray(15, '\0') +
                                             filled("hello world 123\n")));
        QFile quiet(at("quiet.seq"));
        QVERIFY(quiet.open(QIODevice::WriteOnly) && quiet.write("HELLO WORLD") == 11 &&
                quiet.resize(11 + kAddressSpace));
        QVERIFY(QDir(folder.path()).mkdir("out"));
    }

    // Each row: the arguments (names in the test's folder), a file fed as standard input, where
    // the output goes (standard output when empty), and either the output's size and first
    // bytes or, for a refusal, a part of its message.
    void everyCommandStaysWithinTheLimit_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("refusal");
        const qint64 whole = kInputBytes;
        const qint64 lines = kInputBytes / 16;
        // The conversions stream, each 32 MB line for line.
        QTest::newRow("to-ascii") << QStringList{"--to-ascii", "petscii.seq"} << QString()
                                  << QString() << whole << QByteArray("hello world 123\r")
                                  << QByteArray();
        QTest::newRow("to-ascii crlf")
            << QStringList{"--to-ascii", "--eol", "crlf", "petscii.seq"} << QString() << QString()
            << whole + lines << QByteArray("hello world 123\r\n") << QByteArray();
        QTest::newRow("to-petscii")
            << QStringList{"--to-petscii", "text.txt"} << QString() << QString() << whole
            << QByteArray("HELLO WORLD 123\n") << QByteArray();
        QTest::newRow("to-unicode")
            << QStringList{"--to-unicode", "petscii.seq"} << QString() << QString() << whole
            << QByteArray("HELLO WORLD 123\n") << QByteArray();
        QTest::newRow("from-unicode")
            << QStringList{"--from-unicode", "text.txt"} << QString() << QString() << whole
            << QByteArray("HELLO WORLD 123\r") << QByteArray();
        QTest::newRow("to-text") << QStringList{"--to-text", "petscii.seq"} << QString()
                                 << QString() << whole << QByteArray("hello world 123\n")
                                 << QByteArray();
        QTest::newRow("from-text")
            << QStringList{"--from-text", "text.txt"} << QString() << QString() << whole
            << QByteArray("HELLO WORLD 123\r") << QByteArray();
        QTest::newRow("ww5") << QStringList{"--ww5", "text.txt"} << QString() << QString()
                             << whole + 1 << QByteArray(" hello world 123") << QByteArray();
        QTest::newRow("copy, standard input")
            << QStringList{"--copy"} << "text.txt" << QString() << whole
            << QByteArray("hello world 123\n") << QByteArray();
        QTest::newRow("copy -o") << QStringList{"--copy", "-o", "copied.txt", "text.txt"}
                                 << QString() << "copied.txt" << whole
                                 << QByteArray("hello world 123\n") << QByteArray();
        QTest::newRow("to-ascii -d")
            << QStringList{"--to-ascii", "-d", "out", "petscii.seq"} << QString()
            << "out/petscii.txt" << whole << QByteArray("hello world 123\r") << QByteArray();
        // A program is read only as far as a machine's memory goes.
        QTest::newRow("list-basic")
            << QStringList{"--list-basic", "petscii.seq"} << QString() << QString() << qint64(0)
            << QByteArray() << QByteArray("It is no BASIC program a Commodore machine could load");
        // Every line of the listing is line 10: the program is that one line.
        QTest::newRow("make-basic")
            << QStringList{"--make-basic", "listing.txt"} << QString() << QString() << qint64(10)
            << QByteArray("\x01\x08\x07\x08\x0a\x00\x8f\x00\x00\x00", 10) << QByteArray();
        QTest::newRow("make-basic, 32 MB")
            << QStringList{"--make-basic", "text.txt"} << QString() << QString() << qint64(0)
            << QByteArray()
            << QByteArray("text.txt: It is larger than the 16 MiB this program reads of a listing");
        QTest::newRow("document, 32 MB")
            << QStringList{"--document", "--as", "generic", "petscii.seq"} << QString() << QString()
            << qint64(0) << QByteArray()
            << QByteArray("petscii.seq: It is larger than the 16 MiB this program reads of a "
                          "document");
        QTest::newRow("document, a 32 MB PC64 file")
            << QStringList{"--document", "--as", "generic", "big.s00"} << QString() << QString()
            << qint64(0) << QByteArray()
            << QByteArray("big.s00: It is larger than the 16 MiB this program reads of a "
                          "document");
        QTest::newRow("make-document, 32 MB")
            << QStringList{"--make-document", "geowrite", "-o", "made.cvt", "text.txt"} << QString()
            << QString() << qint64(0) << QByteArray()
            << QByteArray("text.txt: It is larger than the 16 MiB this program reads of a "
                          "document");
        // The most text a document is made from, in a document of as many bytes, or refused
        // for its pages once read.
        QTest::newRow("make-document speedscript, 16 MiB")
            << QStringList{"--make-document", "speedscript", "-o", "made.prg", "text16.txt"}
            << QString() << "made.prg" << qint64(kDocumentBytes + 2)
            << QByteArray("\x00\x20\x08\x05\x0c\x0c\x0f\x20\x17\x0f\x12\x0c\x04\x20"
                          "123\x1f",
                          18)
            << QByteArray();
        QTest::newRow("make-document geowrite, 16 MiB")
            << QStringList{"--make-document", "geowrite", "-o", "made.cvt", "text16.txt"}
            << QString() << "made.cvt" << qint64(0) << QByteArray()
            << QByteArray("text16.txt: The text needs 2411 pages; a geoWrite document holds at "
                          "most 61.");
        QTest::newRow("make-basic, one long line")
            << QStringList{"--make-basic", "longline.txt"} << QString() << QString() << qint64(0)
            << QByteArray()
            << QByteArray("line 1, column 1: the program does not fit in memory: line 10 "
                          "would end past $FFFF");
        // The screen stops reading once it has printed the bytes asked for.
        QTest::newRow("screen --at")
            << QStringList{"--screen", "--at", "16", "petscii.seq"} << QString() << QString()
            << qint64(16) << QByteArray("HELLO WORLD 123\n") << QByteArray();
        // The set is weighed as the bytes pass: none of them is held.
        QTest::newRow("screen, automatic set")
            << QStringList{"--screen", "--set", "auto", "quiet.seq"} << QString() << QString()
            << qint64(12) << QByteArray("HELLO WORLD\n") << QByteArray();
        QTest::newRow("screen") << QStringList{"--screen", "returns.seq"} << QString() << QString()
                                << qint64(0) << QByteArray()
                                << QByteArray("returns.seq: The screen is too tall: it grows "
                                              "past 131072 rows, the most this program prints");
        QTest::newRow("screen --ansi")
            << QStringList{"--screen", "--ansi", "petscii.seq"} << QString() << QString()
            << qint64(0) << QByteArray() << QByteArray("petscii.seq: The screen is too tall");
        QTest::newRow("screen from standard input")
            << QStringList{"--screen"} << "returns.seq" << QString() << qint64(0) << QByteArray()
            << QByteArray("standard input: The screen is too tall");
        QTest::newRow("screen --png")
            << QStringList{"--screen", "--png", "tall.png", "returns.seq"} << QString()
            << "tall.png" << qint64(0) << QByteArray()
            << QByteArray("tall.png: The screen is too tall for a picture: it grows past 131072 "
                          "rows, more than a PNG picture holds");
        QTest::newRow("list") << QStringList{"--list", "image.d64"} << QString() << QString()
                              << qint64(0) << QByteArray()
                              << QByteArray("image.d64: It is not a disk image");
    }
    void everyCommandStaysWithinTheLimit() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(qint64, size);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, refusal);
        QProcess process;
        process.setWorkingDirectory(folder.path());
        limitAddressSpace(process);
        const Run run =
            runIn(process, arguments, input.isEmpty() ? QByteArray() : readFile(at(input)));
        // A crash, an abort or a signal leaves no status.
        QVERIFY2(run.status >= 0, run.err.constData());
        QVERIFY2(!run.err.contains("bad_alloc") && !run.err.contains("terminate"),
                 run.err.constData());
        const QByteArray written = output.isEmpty() ? run.out : readFile(at(output));
        if (!refusal.isEmpty()) {
            QCOMPARE(run.status, 1);
            QVERIFY2(run.err.startsWith("textconvert: ") && run.err.contains(refusal),
                     run.err.constData());
            QVERIFY(written.isEmpty());
            QVERIFY(output.isEmpty() || !QFileInfo::exists(at(output)));
            return;
        }
        QVERIFY2(run.status == 0 && run.err.isEmpty(), run.err.constData());
        QCOMPARE(written.size(), size);
        QCOMPARE(written.first(start.size()), start);
        if (!output.isEmpty())
            QFile::remove(at(output));
    }

    // A write into a disk image is held until it is whole, and refused once it passes what any
    // image holds; the image is left as it was.
    void writesIntoAnImageStayWithinTheLimit_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::newRow("-o") << QStringList{"--to-petscii", "-o", "disk.d64/big.seq", "text.txt"}
                            << "disk.d64/big.seq";
        QTest::newRow("-d") << QStringList{"--to-petscii", "-d", "disk.d64", "text.txt"}
                            << "disk.d64/text.seq";
    }
    void writesIntoAnImageStayWithinTheLimit() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        CC1541(folder.path(), {"-n", "memory", "disk.d64"});
        const QByteArray image = readFile(at("disk.d64"));
        QProcess process;
        process.setWorkingDirectory(folder.path());
        limitAddressSpace(process);
        const Run run = runIn(process, arguments);
        QVERIFY2(run.status == 1 && run.err == "textconvert: " + output.toUtf8() +
                                                   ": It is larger than a disk image holds\n",
                 run.err.constData());
        QCOMPARE(readFile(at("disk.d64")), image);
    }

    // -d of 16,000 files (entries of a tape, files in a folder) runs in the address space -d of
    // one of them needs and 10 MB (640 bytes a file, the names given included), and with 32
    // files open at most; so do documents over files of two names, each written in place.
    void manyOutputsNeedLittleMoreThanOne_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs"); // in out/
        QTest::addColumn<QByteArray>("written");  // the output of input N, %1 for N
        constexpr int kMany = 16000;
        QStringList entries, files, documents, named, pages;
        QList<TapeFile> tapeFiles;
        for (int i = 0; i < kMany; ++i) {
            const QString name = QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0'));
            tapeFiles.append({1, 0x81, name.toUpper().toLatin1(), "LINE " + QByteArray::number(i)});
            entries << "many.t64/" + name.toUpper();
            files << "many/" + name + ".seq";
            named << name.toUpper();
        }
        QVERIFY(writeFile(at("many.t64"), tape(tapeFiles, kMany, kMany)));
        QVERIFY(QDir(folder.path()).mkpath("many"));
        for (int i = 0; i < kMany; ++i)
            QVERIFY(writeFile(at(files[i]), "LINE " + QByteArray::number(i)));
        // Each document's output is there with a second name, so it is written in place and
        // waits for its turn with its file open.
        QVERIFY(QDir(folder.path()).mkpath("documents") && QDir(folder.path()).mkpath("links") &&
                QDir(folder.path()).mkpath("out"));
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'));
            documents << "documents/" + name + ".seq";
            pages << name + ".txt";
            QVERIFY(writeFile(at(documents.last()), "LINE " + QByteArray::number(i) + '\r'));
            QVERIFY(writeFile(at("out/" + pages.last()), "an old text"));
#ifndef _WIN32
            QCOMPARE(::link(qPrintable(at("out/" + pages.last())),
                            qPrintable(at("links/" + pages.last()))),
                     0);
#endif
        }
        QTest::newRow("entries of a tape")
            << QStringList{"--copy"} << entries << named << QByteArray("LINE %1");
        QStringList seqs;
        for (const QString& file : std::as_const(files))
            seqs << QFileInfo(file).fileName();
        QTest::newRow("files") << QStringList{"--copy"} << files << seqs << QByteArray("LINE %1");
        QTest::newRow("documents over files of two names")
            << QStringList{"--document", "--as", "generic"} << documents << pages
            << QByteArray("line %1\n");
    }
    void manyOutputsNeedLittleMoreThanOne() {
        QFETCH(QStringList, words);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        QFETCH(QByteArray, written);
        constexpr int kFilesOpen = 32;
        const auto run = [&](const QStringList& some, qint64 bytes) {
            QProcess process;
            process.setWorkingDirectory(folder.path());
            limitProcess(process, bytes, kFilesOpen);
            return runIn(process, words + QStringList{"-d", "out"} + some);
        };
        // The least address space, to the megabyte, that -d of the first input runs in.
        qint64 low = 0, high = kAddressSpace >> 20;
        QVERIFY2(run(inputs.mid(0, 1), high << 20).status == 0, "one input does not run at all");
        while (high - low > 1) {
            const qint64 middle = (low + high) / 2;
            (run(inputs.mid(0, 1), middle << 20).status == 0 ? high : low) = middle;
        }
        const Run all = run(inputs, (high + 10) << 20);
        QVERIFY2(all.status == 0, qPrintable(QStringLiteral("-d of one needs %1 MB; of %2: %3")
                                                 .arg(high)
                                                 .arg(inputs.size())
                                                 .arg(QString::fromLocal8Bit(all.err.left(300)))));
        for (const QByteArray& line : all.err.split('\n'))
            QVERIFY2(line.isEmpty() || line.contains(": warning: "), line.constData());
        for (int i = 0; i < outputs.size(); ++i)
            QCOMPARE(readFile(at("out/" + outputs[i])),
                     QString::fromLatin1(written).arg(i).toLatin1());
        QDir(at("out")).removeRecursively();
        QVERIFY(QDir(folder.path()).mkpath("out"));
    }
};

QTEST_GUILESS_MAIN(MemoryLimitsTest)
#include "tst_memory_limits.moc"
