// Writes onto a real, full ext4 disk (a loop-mounted image file, which needs root): a file
// written in place through its second hard link, a new file, and a file written into a disk
// image each fail with the disk's reason and leave the disk as it was, byte for byte and size
// for size. Unlike tmpfs, ext4 keeps what a refused reservation took.
#include "Cc1541.h"
#include "Ext4Disk.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include <QTest>

#include <sys/stat.h>

class tst_full_ext4 : public QObject, private TreeFixture {
    Q_OBJECT

private slots:
    void init() { tree.renew(); }
    void cleanup() { tree.reset(); }

    void aFullDiskKeepsEveryFile_data() {
        QTest::addColumn<QString>("output"); // on the disk
        QTest::addColumn<QString>("linked"); // a second name of the output, or none
        QTest::addColumn<QString>("image");  // a disk image the output is in, or none
        QTest::newRow("a hard-linked file") << "o.txt"
                                            << "twin.txt"
                                            << "";
        QTest::newRow("a new file") << "new.seq"
                                    << ""
                                    << "";
        QTest::newRow("a file in an image") << "disk.d64/new.seq"
                                            << ""
                                            << "disk.d64";
    }
    void aFullDiskKeepsEveryFile() {
        QFETCH(QString, output);
        QFETCH(QString, linked);
        QFETCH(QString, image);
        QVERIFY(writeFile(at("old.seq"), "old\r"));
        const Ext4Disk disk(at("disk.img"), at("disk"), 8);
        QVERIFY(disk.folderMade());
        if (!disk.rooted())
            QSKIP("mounting an ext4 image needs root");
        QVERIFY2(!disk.toolMissing(), "mkfs.ext4 is not installed (Debian: e2fsprogs)");
        // The tool failing fails the test; only a machine that allows no loop mount skips it.
        QVERIFY2(disk.failure().isEmpty(), qPrintable(disk.failure()));
        if (!disk.mounted())
            QSKIP("this machine allows no loop-mounted ext4 image");
        const QString on = disk.path();
        if (!image.isEmpty()) {
            // cc1541 makes the image; the test cannot go without it.
            bool missing = false;
            if (const auto why = cc1541Failure(
                    on, {"-n", "full", "-T", "SEQ", "-f", "old", "-w", at("old.seq"), image},
                    &missing))
                QFAIL(qPrintable(*why));
        } else if (!linked.isEmpty()) {
            QVERIFY(writeFile(on + '/' + output, "four"));
            QCOMPARE(::link(QFile::encodeName(on + '/' + output).constData(),
                            QFile::encodeName(on + '/' + linked).constData()),
                     0);
        }
        const QStringList kept = QDir(on).entryList(QDir::Files | QDir::Hidden);
        QMap<QString, QByteArray> before;
        for (const QString& name : kept)
            before[name] = readFile(on + '/' + name);
        QVERIFY(disk.fill("filler"));
        // More than the disk has, and for an image less than the image holds.
        QVERIFY(writeFile(at("big.txt"), QByteArray(image.isEmpty() ? 1 << 20 : 20000, 'a')));

        const Run run = textconvert({"--to-petscii", at("big.txt"), "-o", on + '/' + output});
        QCOMPARE(run.status, 1);
        const QString target = on + '/' + (image.isEmpty() ? output : image);
        QCOMPARE(QString::fromLocal8Bit(run.err),
                 "textconvert: " + target + ": No space left on device\n");
        for (const QString& name : kept) {
            QCOMPARE(readFile(on + '/' + name), before[name]);
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(on + '/' + name).constData(), &info), 0);
            QCOMPARE(qint64(info.st_size), qint64(before[name].size()));
        }
        QStringList left = QStringList(kept) << "filler";
        left.sort();
        QCOMPARE(QDir(on).entryList(QDir::Files | QDir::Hidden), left);
    }
};

QTEST_GUILESS_MAIN(tst_full_ext4)
#include "tst_full_ext4.moc"
