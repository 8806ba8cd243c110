// Files inside D64, D71 and D81 images, through the chooser and the file layer, checked against
// images made by cc1541 and extracted by cbmconvert, tools written by others.
#include "Cc1541.h"
#include "ChooserDriver.h"
#include "ModalAnswerer.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "files/DiskImage.h"
#include "files/DocumentFiles.h"
#include "platform/FileLayer.h"

#include <QComboBox>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <unistd.h>

namespace {
QByteArray pattern(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13 + i / 251) & 0xFF);
    return bytes;
}

std::optional<DiskImage> load(const QString& path) {
    const QByteArray bytes = readFile(path);
    const auto kind = DiskImage::kindOf(path, bytes.size());
    QString reason;
    return kind ? DiskImage::fromBytes(bytes, *kind, &reason) : std::nullopt;
}
} // namespace

class DiskImagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tree;
    std::unique_ptr<frmTextConvert> main;
    std::unique_ptr<ChooserDriver> user;

    QString at(const QString& name) const { return QDir(tree->path()).filePath(name); }

    // Runs cc1541 in the test's folder; false when it is not installed or fails.
    bool cc1541(const QStringList& arguments) { return runCc1541(tree->path(), arguments); }

private slots:
    void init() {
        tree = std::make_unique<QTemporaryDir>();
        main = std::make_unique<frmTextConvert>();
        main->show();
        user = std::make_unique<ChooserDriver>(ChooserDriver{*main});
    }
    void cleanup() {
        user.reset();
        main.reset();
        tree.reset();
    }

    void namesAndTypes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("listed");
        QTest::newRow("plain") << QByteArray("HELLO") << 1 << "hello.seq";
        QTest::newRow("shifted") << QByteArray("\xcc"
                                               "ETTER")
                                 << 1 << "Letter.seq";
        QTest::newRow("prg") << QByteArray("GAME") << 2 << "game.prg";
        QTest::newRow("separator") << QByteArray("A/B") << 3 << "a{$2f}b.usr";
        QTest::newRow("control") << QByteArray("X\x05") << 4 << "x{$05}.rel";
    }
    void namesAndTypes() {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(QString, listed);
        QCOMPARE(DiskImage::listedNameOf(name, type), listed);
        if (!listed.contains('{') && type != 4) {
            QString reason;
            const auto back = DiskImage::nameAndTypeOf(listed, &reason);
            QVERIFY2(back, qPrintable(reason));
            QCOMPARE(back->first, name);
            QCOMPARE(back->second, type);
        }
    }

    // Every file of images that cc1541 made reads back byte for byte, and opens through the
    // chooser as a file in a folder does.
    void readsImagesMadeByAnotherTool_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("errorBytes");
        QTest::newRow("d64") << "disk.d64" << QStringList() << false;
        QTest::newRow("d64 with error bytes") << "disk.d64" << QStringList() << true;
        QTest::newRow("d64 40 tracks") << "disk.d64" << QStringList{"-4"} << false;
        QTest::newRow("d71") << "disk.d71" << QStringList() << false;
        QTest::newRow("d81") << "disk.d81" << QStringList() << false;
    }
    void readsImagesMadeByAnotherTool() {
        QFETCH(QString, image);
        QFETCH(QStringList, options);
        QFETCH(bool, errorBytes);
        // Enough data that a 40-track disk goes past track 35 and a D71 onto its second side.
        QMap<QString, QByteArray> files{{"tiny.seq", pattern(1, 1)},
                                        {"one.seq", pattern(254, 2)},
                                        {"Two.seq", pattern(255, 3)},
                                        {"big.seq", pattern(40960, 4)}};
        const int fill = !image.endsWith("d64") ? 5 : options.isEmpty() ? 2 : 3;
        for (int i = 0; i < fill; ++i)
            files.insert(QString("fill%1.seq").arg(i), pattern(40960, 10 + i));
        if (!options.isEmpty())
            files.insert("past35.seq", pattern(20000, 20));
        QStringList arguments = options;
        arguments << "-n"
                  << "TEST"
                  << "-i"
                  << "01";
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString source = "src-" + it.key();
            QVERIFY(writeFile(at(source), it.value()));
            QString name = it.key().chopped(4);
            arguments << "-T"
                      << "SEQ"
                      << "-f" << name << "-w" << source;
        }
        arguments << image;
        if (!cc1541(arguments))
            QSKIP("cc1541 is not installed");
        if (errorBytes) {
            QByteArray bytes = readFile(at(image));
            QVERIFY(writeFile(at(image), bytes + QByteArray(683, '\x01')));
        }
        const auto disk = load(at(image));
        QVERIFY(disk);
        QString reason;
        const auto listed = disk->files(&reason);
        QVERIFY2(listed, qPrintable(reason));
        QCOMPARE(listed->size(), files.size());
        for (const DiskImage::Entry& entry : *listed) {
            QVERIFY2(files.contains(entry.listedName), qPrintable(entry.listedName));
            QCOMPARE(*disk->read(entry, &reason), files[entry.listedName]);
        }
        // The image in the chooser: listed after the folders, entered, its files picked.
        user->click("Command6");
        QVERIFY(user->openDirectory(tree->path()));
        QVERIFY(!user->chooser().Dir1->findItems(image, Qt::MatchEndsWith).isEmpty());
        QVERIFY(user->openDirectory(at(image)));
        QCOMPARE(user->chooser().lblDir->text(), at(image));
        user->chooser().cboExtension->setCurrentIndex(0);
        QCOMPARE(user->chooser().File1->count(), files.size());
        QVERIFY(user->pickFile("Two.seq"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), files["Two.seq"]);
        QCOMPARE(user->petCount(), QString(" 255 Bytes"));
        QCOMPARE(user->status(), at(image) + "/Two.seq  1");
    }

    // What the program writes into an image, cbmconvert extracts byte for byte; a replaced file
    // frees its sectors, and the BAM agrees with every chain.
    void writesFilesThatAnotherToolExtracts_data() {
        QTest::addColumn<QString>("image");
        QTest::newRow("d64") << "disk.d64";
        QTest::newRow("d71") << "disk.d71";
        QTest::newRow("d81") << "disk.d81";
    }
    void writesFilesThatAnotherToolExtracts() {
        QFETCH(QString, image);
        QVERIFY(writeFile(at("src"), pattern(3000, 9)));
        if (!cc1541({"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "old", "-w", "src", image}))
            QSKIP("cc1541 is not installed");
        const int freeBefore = load(at(image))->freeBlocks();
        const QByteArray first = pattern(20000, 5), second = pattern(600, 6);
        for (const QByteArray& text : {first, second}) {
            main->txtRightPane->setBytes(text);
            user->click("Command4");
            QVERIFY(user->openDirectory(at(image)));
            user->typeName("Notes");
            user->click("cmdDone");
        }
        const auto disk = load(at(image));
        QString reason;
        QVERIFY2(disk->bamAgrees(&reason), qPrintable(reason));
        QVERIFY2(disk->check(&reason), qPrintable(reason));
        // 602 bytes take three blocks, also on a D71 whose second side cc1541 left without
        // free counts.
        QCOMPARE(disk->freeBlocks(), freeBefore - 3);
        QCOMPARE(disk->files(&reason)->size(), 2);

        if (QStandardPaths::findExecutable("cbmconvert").isEmpty())
            QSKIP("cbmconvert is not installed");
        const QString out = at("out");
        QVERIFY(QDir().mkpath(out));
        QProcess tool;
        tool.setWorkingDirectory(out);
        tool.start("cbmconvert", {"-N", "-d", at(image)});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(readFile(out + "/Notes.seq"), second + "\r\n");
        QCOMPARE(readFile(out + "/old.seq"), pattern(3000, 9));
    }

    // Refusals leave the image byte for byte: a name too long, a full disk, a damaged chain.
    void refusalsKeepTheImage() {
        QVERIFY(writeFile(at("src"), pattern(100, 1)));
        if (!cc1541({"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "a", "-w", "src", "disk.d64"}))
            QSKIP("cc1541 is not installed");
        const QByteArray original = readFile(at("disk.d64"));
        FileLayer& files = FileLayer::system();
        auto refused = writeDocument(files, at("disk.d64/seventeen letters"), "x");
        QVERIFY(refused);
        QCOMPARE(refused->reason, QString("A name in a disk image has at most 16 characters"));
        refused = writeDocument(files, at("disk.d64/huge"), pattern(200000, 2));
        QVERIFY(refused);
        QCOMPARE(refused->reason, QString("No space left in the disk image"));
        QCOMPARE(readFile(at("disk.d64")), original);

        // A chain that points back at itself.
        auto disk = load(at("disk.d64"));
        QString reason;
        const DiskImage::Entry entry = disk->files(&reason)->first();
        QByteArray looped = original;
        qsizetype sectorStart = 0;
        for (int t = 1; t < entry.track; ++t)
            sectorStart += (t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17) * 256;
        sectorStart += entry.sector * 256;
        looped[sectorStart] = char(entry.track);
        looped[sectorStart + 1] = char(entry.sector);
        QVERIFY(writeFile(at("disk.d64"), looped));
        const DocumentRead read = readDocumentStart(files, at("disk.d64/a.seq"));
        QVERIFY(read.refusal);
        QCOMPARE(read.refusal->reason,
                 QString("The disk image is damaged: the chain of \"a.seq\" loops"));
        QVERIFY(writeDocument(files, at("disk.d64/b"), "b"));
        QCOMPARE(readFile(at("disk.d64")), looped);

        // A directory that loops: entering the image from the list shows why, and the list
        // stays where it was.
        QByteArray loopedDirectory = original;
        const qsizetype directory = 357 * 256 + 256; // 18/1
        loopedDirectory[directory] = 18;
        loopedDirectory[directory + 1] = 1;
        QVERIFY(writeFile(at("disk.d64"), loopedDirectory));
        user->click("Command6");
        QVERIFY(user->openDirectory(tree->path()));
        DirectoryList* folders = user->chooser().Dir1;
        const auto items = folders->findItems("disk.d64", Qt::MatchEndsWith);
        QCOMPARE(items.size(), 1);
        folders->setCurrentItem(items.first());
        ModalAnswerer answerer;
        answerer.pressOk();
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].details,
                 at("disk.d64") + ": The disk image is damaged: the directory loops");
        QCOMPARE(folders->path(), tree->path());
    }

    // A file in an image dropped on a pane as a URL opens as any file does.
    void aFileInAnImageDroppedOnAPaneOpens() {
        QVERIFY(writeFile(at("src"), pattern(700, 3)));
        if (!cc1541(
                {"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "hello", "-w", "src", "disk.d64"}))
            QSKIP("cc1541 is not installed");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(at("disk.d64") + "/hello.seq")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main->txtRightPane->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main->txtRightPane->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(main->txtRightPane->bytes(), pattern(700, 3));
    }

    // On a real small disk with room for the image but not for its new copy, a save into the
    // image fails with the disk's reason and the image stays byte for byte.
    void aFullDiskKeepsTheImage() {
        QVERIFY(writeFile(at("src"), pattern(100, 1)));
        if (!cc1541({"-n", "TEST", "-i", "01", "-T", "SEQ", "-f", "a", "-w", "src", "disk.d64"}))
            QSKIP("cc1541 is not installed");
        const SmallDisk disk(at("small"), "256k");
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root and a machine that allows it");
        const QString small = disk.path();
        const QByteArray original = readFile(at("disk.d64"));
        QVERIFY(writeFile(small + "/disk.d64", original));
        main->txtRightPane->setBytes("new file");
        ModalAnswerer answerer;
        answerer.pressOk();
        user->click("Command4");
        QVERIFY(user->openDirectory(small + "/disk.d64"));
        user->typeName("notes");
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].details, small + "/disk.d64: No space left on device");
        QCOMPARE(readFile(small + "/disk.d64"), original);
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList({"disk.d64"}));
    }
};

QTEST_MAIN(DiskImagesTest)
#include "tst_disk_images.moc"
