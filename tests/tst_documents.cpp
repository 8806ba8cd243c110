// Saving and opening SEQ and text files through the chooser, byte for byte, and what happens
// when the file system refuses.
#include "ChooserDriver.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "convert/SaveExtension.h"
#include "io/FileLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {
#ifndef _WIN32
// Gives 0 when stat fails, so a missing file can never pass for one with two names. stat follows a
// symbolic link and counts the names of its target.
nlink_t linkCount(const QString& path) {
    struct stat info;
    return stat(QFile::encodeName(path), &info) == 0 ? info.st_nlink : 0;
}
#endif

// A file layer that refuses one kind of call, or none.
class RefusingFileLayer : public FileLayer {
public:
    // The test table carries these values as plain ints, and OpenOutput is 0, so "no injected
    // refusal" has to be -1 there and the test for one is >= 0.
    enum class Refuse { OpenOutput, Write, OpenBinary, Read, Close, Nothing };
    Refuse refuse = Refuse::Nothing;
    // Refuses before the base class is called, so the existing file has not been touched when the
    // error comes back.
    Expected<Output, QString> openForOutput(const QString& p) override {
        if (refuse == Refuse::OpenOutput)
            return unexpected(kRefused);
        return FileLayer::openForOutput(p);
    }
    Expected<Input, QString> openBinary(const QString& p, IfMissing missing) override {
        if (refuse == Refuse::OpenBinary)
            return unexpected(kRefused);
        return FileLayer::openBinary(p, missing);
    }

protected:
    // By the time this refuses, the output is already open, so the save has to give up a half-done
    // output and not just report that it could not start.
    Expected<void, QString> write(Output& o, QByteArrayView b) override {
        if (refuse == Refuse::Write)
            return unexpected(kRefused);
        return FileLayer::write(o, b);
    }
    Expected<QByteArray, QString> read(Input& i, qint64 pos, qint64 n) override {
        if (refuse == Refuse::Read)
            return unexpected(kRefused);
        return FileLayer::read(i, pos, n);
    }
    // A refused close commits nothing, as when the final write-back fails.
    Expected<void, QString> commit(Output& o) override {
        if (refuse == Refuse::Close)
            return unexpected(kRefused);
        return FileLayer::commit(o);
    }
    // The real close runs first even when a refusal is wanted. The handle is truly released, and
    // the tests can still demand that openHandles() is 0 after a refused close.
    Expected<void, QString> close(Input& i) override {
        auto closed = FileLayer::close(i);
        if (refuse == Refuse::Close)
            return unexpected(kRefused);
        return closed;
    }

private:
    const QString kRefused = QStringLiteral("The file system refused the operation");
};
} // namespace

// QObject has to stay the first base, as moc requires. The template argument gives the window a
// file layer whose refuse field each test can set. A slot ending in _data fills the rows for the
// test of the same name, which then runs once per row with init and cleanup around each run.
class DocumentsTest : public QObject, MainWindowFixture<RefusingFileLayer> {
    Q_OBJECT
    std::optional<SmallDisk> smallDisk;
    // Set by mountSmallDisk only once the mount has succeeded, and emptied in cleanup.
    QString mountPoint;

    // One whole operation: file button, directory, name, Done. In the open modes the name box
    // is disabled, so a name is picked from the file list, or typed beforehand in a save mode
    // and kept through Cancel, as a user can do.
    void run(const char* button, const QString& name, bool pick = false) {
        // Command3 and Command4 save the left pane as .txt and the right pane as .seq; Command5
        // and Command6 open a file into the left and the right pane.
        const bool opening = QByteArray(button) == "Command5" || QByteArray(button) == "Command6";
        if (opening && !pick) {
            user->click("Command3");
            user->typeName(name);
            user->click("cmdCancel");
        }
        user->click(button);
        // A failing QVERIFY or QCOMPARE returns from this helper only. The test is marked as
        // failed, but its function goes on with the statement after run().
        QVERIFY(user->openDirectory(tree.path()));
        if (pick) {
            // Index 0 lets names of either extension be picked: left.txt and big.seq are both
            // chosen under it.
            user->chooser().cboExtension->setCurrentIndex(0);
            QVERIFY2(user->pickFile(name), qPrintable(name));
        } else if (!opening) {
            user->typeName(name);
        }
        // However the name got there, picked, typed now or kept through Cancel, it must stand in
        // the name box before Done reads it.
        QCOMPARE(user->chooser().txtSave->text(), name);
        user->click("cmdDone");
        QVERIFY(!user->chooser().isVisible());
        // The refused operations come through here as well, so the busy cursor has to be taken
        // back on failure just as on success.
        QVERIFY(!QApplication::overrideCursor());
    }

private slots:
    // Runs before every test and every data row. The file layer outlives a single test, so a
    // refusal set by the previous row has to be cleared here before the window is used.
    void init() {
        tree.renew();
        QVERIFY(QDir(tree.path()).mkpath("sub1"));
        fileLayer.refuse = RefusingFileLayer::Refuse::Nothing;
        showMainWindow();
    }
    // Order matters: the window goes first, then the small disk, which is mounted inside the tree,
    // and only then the tree that contains its mount point.
    void cleanup() {
        closeMainWindow();
        smallDisk.reset();
        mountPoint.clear();
        tree.reset();
    }

    // The line ending is added even to zero bytes, so an empty pane gives a file of exactly 2
    // bytes.
    void savingAnEmptyPaneWritesCrLf() {
        run("Command3", "empty");
        QCOMPARE(readFile(at("empty.txt")), QByteArray("\r\n"));
        // Here Done is pressed with no name typed. Joining an empty name to the extension would
        // give a file called ".seq", so its absence shows that nothing was saved.
        user->click("Command4");
        user->click("cmdDone");
        QVERIFY(!QFileInfo::exists(at(".seq")));
        run("Command4", "empty");
        QCOMPARE(readFile(at("empty.seq")), QByteArray("\r\n"));
    }

    // Saving appends CR LF and opening does not strip it, so each round trip makes the text two
    // bytes longer. That is why the panes and count labels are compared with the fixture size plus
    // 2.
    void everyByteSurvivesSaveAndOpenInBothPanes() {
        const QByteArray fixture = everyByteFixture();
        main->txtLeftPane->setBytes(fixture);
        main->txtRightPane->setBytes(fixture);
        run("Command3", "left");
        run("Command4", "right");
        QCOMPARE(readFile(at("left.txt")), fixture + "\r\n");
        QCOMPARE(readFile(at("right.seq")), fixture + "\r\n");

        main->txtLeftPane->clearBytes();
        main->txtRightPane->clearBytes();
        // The files are opened crosswise, the text file in the right pane and the SEQ file in the
        // left, once by picking and once by a typed name. Neither pane may treat bytes differently
        // because of the extension.
        run("Command6", "left.txt", true);
        QCOMPARE(main->txtRightPane->bytes(), fixture + "\r\n");
        QCOMPARE(user->petCount(), " " + QString::number(fixture.size() + 2) + " Bytes");
        run("Command5", "right.seq");
        QCOMPARE(main->txtLeftPane->bytes(), fixture + "\r\n");
        QCOMPARE(user->asciiCount(), " " + QString::number(fixture.size() + 2) + " Bytes");
    }

    void pathsAreComposedFromDirectoryNameAndExtension() {
        main->txtLeftPane->setBytes("L");
        main->txtRightPane->setBytes("R");
        run("Command3", "notes");
        QCOMPARE(readFile(at("notes.txt")), QByteArray("L\r\n"));
        run("Command4", "game");
        QCOMPARE(readFile(at("game.seq")), QByteArray("R\r\n"));
        QCOMPARE(user->status(), asShown(at("game.seq")));

        user->click("Command4");
        QVERIFY(user->openDirectory(tree.path()));
        user->typeName("prg.dat");
        // With the box ticked the name is used as typed: prg.dat stays prg.dat and does not become
        // prg.dat.seq.
        user->click("chkInclude");
        user->click("cmdDone");
        QCOMPARE(readFile(at("prg.dat")), QByteArray("R\r\n"));

        // With "Include extension" the text save takes its extension from the extension box.
        user->click("Command4");
        // Command3 is pressed while the chooser is still open from Command4. The later button has
        // to win, so the file must hold the left pane's L and not the right pane's R.
        user->click("Command3");
        QVERIFY(user->openDirectory(tree.path()));
        user->typeName("listing");
        user->click("chkInclude");
        // The upper-case .TXT tells the box's choice apart from the .txt that a plain text save
        // adds.
        user->chooser().cboExtension->setCurrentIndex(2);
        user->click("cmdDone");
        QCOMPARE(readFile(at("listing.TXT")), QByteArray("L\r\n"));
    }

    void savingOverALongerFileKeepsOnlyTheNewTextAndItsPermissions() {
        // The old file has 5000 bytes and the new text only 5 with its CR LF, so a save that
        // overwrites without cutting the file would leave a tail of x.
        QVERIFY(writeFile(at("old.txt"), QByteArray(5000, 'x')));
        QFile(at("old.txt"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        main->txtLeftPane->setBytes("new");
        run("Command3", "old");
        QCOMPARE(readFile(at("old.txt")), QByteArray("new\r\n"));
#ifndef Q_OS_WIN
        // Windows has no group or other permissions to keep.
        QCOMPARE(QFile(at("old.txt")).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
    }

    // Both checks are needed: a save that renames a new file over link.seq would show the right
    // text there, but would turn the link into a regular file and leave the target old.
    void savingOverASymbolicLinkWritesItsTarget() {
#ifdef _WIN32
        QSKIP("QFile::link makes a shortcut on Windows, a file of its own, not a symbolic link");
#else
        QVERIFY(QDir(tree.path()).mkpath("real"));
        QVERIFY(writeFile(at("real/target.seq"), "old"));
        QVERIFY(QFile::link(at("real/target.seq"), at("link.seq")));
        main->txtRightPane->setBytes("fresh");
        run("Command4", "link");
        QVERIFY(QFileInfo(at("link.seq")).isSymLink());
        QCOMPARE(readFile(at("real/target.seq")), QByteArray("fresh\r\n"));
#endif
    }

    void aLongFileFillsThePaneWithItsFirst32767Bytes() {
        QByteArray big(40000, 'a');
        // The pattern repeats every 251 bytes, which shares no factor with the usual block sizes.
        // A block read from 4096 bytes too far on would be off by 80 in value (4096 % 251), where
        // a plain run of one letter would hide the mistake.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i % 251);
        QVERIFY(writeFile(at("big.seq"), big));
        // The OK press is queued before the operation, because the notice is modal and run() would
        // not return until something answered it.
        ModalAnswerer answerer;
        answerer.pressOk();
        run("Command6", "big.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), big.left(32767));
        QCOMPARE(user->petCount(), QString(" 32767 Bytes"));
        const QString notice("Only the first 32,767 of 40,000 bytes of big.seq were read.");
        QCOMPARE(user->status(), asShown(at("big.seq")) + "  1\n" + notice);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, notice);
        // A read that stops early at the limit must still close its input.
        QCOMPARE(fileLayer.openHandles(), 0);

        // A short file after the long one shows that the pane is replaced as a whole: ten bytes,
        // with nothing left of the earlier 32,767.
        QVERIFY(writeFile(at("ten.seq"), "0123456789"));
        run("Command6", "ten.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("0123456789"));
        QCOMPARE(user->petCount(), QString(" 10 Bytes"));
    }

    void aSparseFileOf4GiBOpensLikeASmallOne() {
        QFile sparse(at("huge.seq"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // Growing an empty file by resize writes no data, so a file system with sparse files
        // stores next to nothing. The size is 4,294,967,296, one more than an unsigned 32-bit
        // number can hold, so a size cut to 32 bits would come out as 0. The cast comes before the
        // shift because 4 << 30 overflows an int.
        QVERIFY(sparse.resize(qint64(4) << 30));
        sparse.close();
        ModalAnswerer answerer;
        answerer.pressOk();
        answerer.pressOk();
        run("Command6", "huge.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray(32767, '\0'));
        run("Command5", "huge.seq");
        QCOMPARE(main->txtLeftPane->byteLength(), 32767);
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[1].text,
                 QString("Only the first 32,767 of 4,294,967,296 bytes of huge.seq were read."));
    }

    // The four bytes have no line ending and gain none on opening; only saving adds CR LF.
    void statusLines() {
        QVERIFY(writeFile(at("a.txt"), "text"));
        run("Command5", "a.txt");
        QCOMPARE(user->status(), asShown(at("a.txt")));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("text"));
        QCOMPARE(user->asciiCount(), QString(" 4 Bytes"));
        run("Command3", "saved");
        QCOMPARE(user->status(), asShown(at("saved.txt")));
    }

    // What the hidden chooser holds is true: the status box's text at once, and lists read
    // afresh when it is next shown.
    void theHiddenChooserShowsTheTruth() {
        QVERIFY(writeFile(at("a.txt"), "text"));
        run("Command5", "a.txt");
        // run() has already hidden the chooser, so this reads the box without showing it again.
        QCOMPARE(user->chooser().txtTmp->toPlainText(), asShown(at("a.txt")));
        QCOMPARE(user->chooser().txtTmp->toPlainText(), user->status());

        QVERIFY(QDir(tree.path()).mkpath("empty"));
        main->txtRightPane->setBytes("R");
        user->click("Command6");
        QVERIFY(user->openDirectory(at("empty")));
        QCOMPARE(user->chooser().File1->count(), 0);
        user->click("cmdCancel");
        // No directory is opened this time: the chooser is expected to keep the folder "empty"
        // although the visit that chose it ended in Cancel.
        user->click("Command4");
        user->typeName("hello");
        user->click("cmdDone");
        // Made behind the chooser's back while it is hidden, so only a fresh reading of the disk
        // can list it.
        QVERIFY(QDir(at("empty")).mkpath("made later"));
        user->click("Command6");
        QCOMPARE(user->chooser().File1->count(), 1);
        QCOMPARE(user->chooser().File1->item(0)->text(), QString("hello.seq"));
        QVERIFY(!user->chooser().Dir1->findItems("made later", Qt::MatchEndsWith).isEmpty());
    }

    // Opening adds no extension, so the file created is called exactly "missing". The pane is
    // emptied and its count goes to 0, just as if an empty file had existed.
    void openingANameThatNamesNoFileCreatesItEmpty() {
        main->txtRightPane->setBytes("old");
        main->txtLeftPane->setBytes("old");
        run("Command6", "missing");
        QVERIFY(QFileInfo(at("missing")).isFile());
        QCOMPARE(QFileInfo(at("missing")).size(), 0);
        QCOMPARE(main->txtRightPane->byteLength(), 0);
        QCOMPARE(user->petCount(), QString(" 0 Bytes"));
        run("Command5", "missing too");
        QVERIFY(QFileInfo(at("missing too")).isFile());
        QCOMPARE(main->txtLeftPane->byteLength(), 0);
    }

    void aReadOnlyFileOpensAndStaysAsItWas() {
        QVERIFY(writeFile(at("ro.seq"), "read only"));
        QFile(at("ro.seq")).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // Root is not stopped by the mode bits, so unchanged permissions alone would not prove
        // that nothing was written. The modification time is taken before the opening for that
        // reason.
        const QDateTime modified = QFileInfo(at("ro.seq")).lastModified();
        run("Command6", "ro.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("read only"));
        QCOMPARE(QFileInfo(at("ro.seq")).lastModified(), modified);
        // The mask keeps the owner, group and other digits of QFile's permissions and drops the
        // User digit (0x0700), which describes the access of whoever runs the test and so varies.
        QCOMPARE(QFile(at("ro.seq")).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }

    void aSeqFileConvertsToAText() {
        // The literal is split because E is a hex digit and would be read as part of \xc8. After
        // \xd7 no split is needed, as O is not one. The lone CR passes through the conversion
        // unchanged, and only the save adds CR LF.
        QVERIFY(writeFile(at("letter.seq"), "\xc8"
                                            "ELLO\r\xd7ORLD"));
        run("Command6", "letter.seq", true);
        // Converts from the right pane, where Command6 put the file, into the left one, which
        // Command3 then saves.
        user->click("cmdFromSEQ");
        run("Command3", "letter");
        QCOMPARE(readFile(at("letter.txt")), QByteArray("Hello\rWorld\r\n"));
    }

    // Causes that fail for root too: each ends in the error message, with the panes, the count
    // labels and any existing file as they were, and the chooser reset and hidden.
    void refusedOperations_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("refuse"); // -1: the real file system refuses
        const char* buttons[] = {"Command3", "Command4", "Command5", "Command6"};
        for (const char* b : buttons) {
            const bool saving = QByteArray(b) == "Command3" || QByteArray(b) == "Command4";
            // A save adds its extension, so "dir" meets the folder dir.txt or dir.seq made by the
            // test. Opening takes the name as it is, so it needs a folder without an extension,
            // the sub1 from init.
            QTest::addRow("%s directory", b) << b << (saving ? "dir" : "sub1") << -1;
            QTest::addRow("%s missing parent", b) << b << "nowhere/name" << -1;
            QTest::addRow("%s parent is a file", b) << b << "plain.file/name" << -1;
            // 300 characters are more than the 255 that common file systems allow in one name.
            QTest::addRow("%s name too long", b) << b << QString(300, 'n') << -1;
        }
        using R = RefusingFileLayer::Refuse;
        // x.txt and x.seq already exist with old text, so these rows also show that a save failing
        // at any of the three stages leaves the earlier file whole.
        for (const char* b : {"Command3", "Command4"}) {
            QTest::addRow("%s open refused", b) << b << "x" << int(R::OpenOutput);
            QTest::addRow("%s write refused", b) << b << "x" << int(R::Write);
            QTest::addRow("%s close refused", b) << b << "x" << int(R::Close);
        }
        for (const char* b : {"Command5", "Command6"}) {
            // plain.file exists and is readable, so the injected refusal is the only reason for
            // these rows to fail.
            QTest::addRow("%s open refused", b) << b << "plain.file" << int(R::OpenBinary);
            QTest::addRow("%s read refused", b) << b << "plain.file" << int(R::Read);
            QTest::addRow("%s close refused", b) << b << "plain.file" << int(R::Close);
        }
    }
    void refusedOperations() {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(int, refuse);
        QVERIFY(writeFile(at("plain.file"), "plain"));
        QVERIFY(QDir(tree.path()).mkpath("dir.txt") && QDir(tree.path()).mkpath("dir.seq"));
        QVERIFY(writeFile(at("x.txt"), "old x"));
        QVERIFY(writeFile(at("x.seq"), "old x"));
        if (refuse >= 0)
            fileLayer.refuse = RefusingFileLayer::Refuse(refuse);
        main->txtLeftPane->setBytes("left");
        main->txtRightPane->setBytes("right");
        // Counts "left" as 4 bytes. The pane is then changed to 5 bytes without a new count, so
        // the left label can read 5 at the end only if the chooser's reset counted the pane again.
        user->click("cmdPaneBytes");
        main->txtLeftPane->setBytes("left!");
        ModalAnswerer answerer;
        answerer.pressOk();
        // run() also checks that the chooser is hidden and the cursor restored, here after a
        // failure.
        run(button.toLatin1(), name);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(answerer.seen[0].title, QString("Error"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
        // The details must give the full path in the platform's own form, followed by a colon and
        // a reason. The reason is left open because it differs from row to row.
        QVERIFY2(answerer.seen[0].details.startsWith(asShown(tree.path()) + QDir::separator()) &&
                     answerer.seen[0].details.contains(": "),
                 qPrintable(answerer.seen[0].details));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("left!"));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("right"));
        QCOMPARE(user->petCount(), QString(" 5 Bytes"));
        QCOMPARE(user->asciiCount(), QString(" 5 Bytes")); // the reset after Done
        QCOMPARE(readFile(at("plain.file")), QByteArray("plain"));
        QCOMPARE(readFile(at("x.txt")), QByteArray("old x"));
        QCOMPARE(readFile(at("x.seq")), QByteArray("old x"));
        QVERIFY(QFileInfo(at("sub1")).isDir());
        // Holds after a refusal at any stage, including a write or read that fails once the file
        // is open.
        QCOMPARE(fileLayer.openHandles(), 0);
        QCOMPARE(user->chooser().FindSaveMode(), QString());
    }

    // A pipe would block the read forever: it is refused like any other file that cannot be read.
    void aPipeIsRefusedNotWaitedFor() {
#ifdef _WIN32
        QSKIP("Windows has no named pipes in the file system (mkfifo)");
#else
        // Nobody holds the other end of this pipe, so an ordinary blocking open for reading would
        // wait for a writer that never comes.
        QVERIFY(::mkfifo(QFile::encodeName(at("pipe.seq")).constData(), 0600) == 0);
        main->txtRightPane->setBytes("kept");
        ModalAnswerer answerer;
        answerer.pressOk();
        run("Command6", "pipe.seq");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("kept"));
#endif
    }

    // A real small tmpfs at small/; false when this machine or user cannot mount one.
    bool mountSmallDisk() {
        // This helper stands among the private slots, yet Qt Test does not run it as a test,
        // because it takes only slots that return void and have no parameters. saveLeftPane is
        // passed over for its parameters.
        smallDisk.emplace(at("small"), "64k");
        // A folder that cannot be made is a broken test setup and ends the program, while a
        // refused mount is an ordinary limit of the machine and lets the caller skip.
        if (!smallDisk->folderMade())
            qFatal("the test's own folder small/ could not be made");
        if (!smallDisk->mounted()) {
            smallDisk.reset();
            return false;
        }
        mountPoint = smallDisk->path();
        return true;
    }

    // Saves the left pane as name.txt in the folder through the chooser.
    void saveLeftPane(const QString& folder, const QString& name) {
        // Unlike run(), this takes any folder and does not look at whether the chooser has closed.
        user->click("Command3");
        QVERIFY(user->openDirectory(folder));
        user->typeName(name);
        user->click("cmdDone");
        QVERIFY(!QApplication::overrideCursor());
    }

    // The disk full or nearly so, the pane around the size of the write buffer: every save
    // either writes the whole pane and CR LF, or fails with the reason and leaves the old file
    // (and, written in place, its other name) byte for byte.
    void aFullDiskKeepsTheOldFileOrWritesAll_data() {
        QTest::addColumn<int>("paneSize");
        QTest::addColumn<int>("freeKiB");
        QTest::addColumn<bool>("linked");
        // With CR LF added, 16382 bytes make exactly 16384 and 16383 make one more, so the two
        // rows fall on either side of that border. 20000 goes well past it, and 0 and 10 stay far
        // below.
        for (int freeKiB : {0, 8})
            for (int size : {0, 10, 16382, 16383, 20000})
                for (bool linked : {false, true})
                    QTest::addRow("%d bytes, %d KiB free%s", size, freeKiB,
                                  linked ? ", linked" : "")
                        << size << freeKiB << linked;
    }
    void aFullDiskKeepsTheOldFileOrWritesAll() {
#ifdef _WIN32
        QSKIP("a small disk is a tmpfs mounted by root, which Windows has not");
#else
        QFETCH(int, paneSize);
        QFETCH(int, freeKiB);
        QFETCH(bool, linked);
        if (!mountSmallDisk())
            QSKIP("mounting a small tmpfs needs root and a machine that allows it");
        const QString doc = mountPoint + "/doc.txt";
        const QByteArray old(24000, 'o');
        QVERIFY(writeFile(doc, old));
        if (linked)
            QVERIFY(::link(QFile::encodeName(doc), QFile::encodeName(mountPoint + "/twin")) == 0);
        // Filled a page at a time with unbuffered writes, so that a full disk shows at once.
        QStringList fillers;
        // Each round adds one file of 4096 bytes until an open or a write falls short. That last
        // file is incomplete, so it is deleted and taken off the list, and the remaining fillers
        // are all whole.
        for (int i = 0;; ++i) {
            fillers << QString("%1/fill%2").arg(mountPoint).arg(i);
            QFile filler(fillers.last());
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
                filler.write(QByteArray(4096, 'f')) != 4096) {
                filler.remove();
                fillers.removeLast();
                break;
            }
        }
        // Every filler removed gives back 4 KiB: 8 / 4 removes two, and 0 removes none.
        for (int k = 0; k < freeKiB / 4; ++k)
            QVERIFY(QFile::remove(fillers.takeFirst()));
        // The free space is measured and not assumed, because the expected outcome below is worked
        // out from it.
        struct statvfs disk;
        QVERIFY(statvfs(QFile::encodeName(mountPoint), &disk) == 0);
        const qint64 freeBytes = qint64(disk.f_bavail) * qint64(disk.f_bsize);
        const QStringList before = QDir(mountPoint).entryList(QDir::Files);

        const QByteArray pane(paneSize, 'y');
        main->txtLeftPane->setBytes(pane);
        ModalAnswerer answerer;
        answerer.pressOk();
        saveLeftPane(mountPoint, "doc");
        // Written in place the old blocks are reused, through a temporary file they are not.
        const bool fits = paneSize + 2 <= freeBytes + (linked ? old.size() : 0);
        // With 8192 bytes free, an unlinked pane of 10 needs 12 and fits, while 16382 needs 16384
        // and does not. With nothing free even the empty pane fails, as its CR LF needs 2 bytes. A
        // linked file may also reuse its old 24000, so the largest pane, 20002 with CR LF, fits
        // even on a full disk.
        if (fits) {
            QCOMPARE(answerer.seen.size(), 0);
            answerer.seen.clear();
            QCOMPARE(readFile(doc), pane + "\r\n");
        } else {
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
            QCOMPARE(answerer.seen[0].details, doc + ": No space left on device");
            QCOMPARE(readFile(doc), old);
        }
        // Equal contents show that both names still lead to one file, whether the save worked or
        // not. A file renamed over doc.txt would leave the twin with the old text and a link count
        // of 1.
        if (linked) {
            QCOMPARE(readFile(mountPoint + "/twin"), readFile(doc));
            QCOMPARE(linkCount(doc), nlink_t(2));
        }
        // Hidden files are listed only this time, so a temporary file left under a dotted name
        // shows up as a difference.
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), before);
#endif
    }

    void aFullDiskKeepsTheOldFile() {
        if (!mountSmallDisk())
            QSKIP("mounting a small tmpfs needs root and a machine that allows it");
        QVERIFY(writeFile(mountPoint + "/doc.txt", "precious"));
        // 200000 bytes exceed the whole 64 KiB disk, so the save must fail without any filling
        // beforehand.
        main->txtLeftPane->setBytes(QByteArray(200000, 'y'));
        ModalAnswerer answerer;
        answerer.pressOk();
        saveLeftPane(mountPoint, "doc");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(readFile(mountPoint + "/doc.txt"), QByteArray("precious"));
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files), QStringList({"doc.txt"}));
        QVERIFY(!QApplication::overrideCursor());
    }

    // What exists and is no regular file, directly or behind a link, stays as it is.
    void aSaveOverASpecialFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to a fifo") << "link to fifo";
        QTest::newRow("link to a device") << "link to device";
    }
    void aSaveOverASpecialFileIsRefused() {
#ifdef _WIN32
        QSKIP("Windows has no named pipes in the file system (mkfifo) nor device nodes");
#else
        QFETCH(QString, kind);
        const QByteArray node = QFile::encodeName(at("node.seq"));
        // The kind is read by its ends: "device" at the end picks the node to make, and "link" at
        // the start makes the save go through link.seq.
        if (kind.endsWith("device")) {
            if (geteuid() != 0)
                QSKIP("making a device node needs root");
            QVERIFY(mknod(node, S_IFCHR | 0666, makedev(1, 3)) == 0);
        } else {
            QVERIFY(mkfifo(node, 0666) == 0);
        }
        const QString name = kind.startsWith("link") ? "link.seq" : "node.seq";
        if (name == "link.seq")
            QVERIFY(QFile::link(at("node.seq"), at("link.seq")));
        main->txtRightPane->setBytes("bytes");
        ModalAnswerer answerer;
        answerer.pressOk();
        user->click("Command4");
        QVERIFY(user->openDirectory(tree.path()));
        user->typeName(name);
        // The names already carry .seq, and without this tick the save would add another and miss
        // the node.
        user->click("chkInclude");
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        // The message names the path the user chose, so for a link it is the link and not the node
        // behind it.
        QCOMPARE(answerer.seen[0].details, at(name) + ": It is not a regular file");
        struct stat info;
        // The node must still be the same kind of thing, which shows that it was not replaced by a
        // regular file.
        QVERIFY(lstat(node, &info) == 0);
        QVERIFY(kind.endsWith("device") ? S_ISCHR(info.st_mode) : S_ISFIFO(info.st_mode));
#endif
    }

    // Read-only means read-only for root too; a replaced file keeps its mode and owner.
    void aReadOnlyFileIsRefusedAndAReplacedFileKeepsModeAndOwner() {
#ifdef _WIN32
        QSKIP("Windows has no POSIX mode bits nor owners");
#else
        QVERIFY(writeFile(at("ro.txt"), "old"));
        // Root can open a file of mode 0444 for writing, so when the test runs as root the refusal
        // cannot come from the open call alone.
        QVERIFY(chmod(QFile::encodeName(at("ro.txt")), 0444) == 0);
        main->txtLeftPane->setBytes("new");
        ModalAnswerer answerer;
        answerer.pressOk();
        saveLeftPane(tree.path(), "ro");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].details, at("ro.txt") + ": Permission denied");
        QCOMPARE(readFile(at("ro.txt")), QByteArray("old"));
        struct stat info;
        QVERIFY(stat(QFile::encodeName(at("ro.txt")), &info) == 0);
        // The mask strips the file type bits from st_mode and leaves the permission bits to
        // compare.
        QCOMPARE(info.st_mode & 07777, 0444u);

        QVERIFY(writeFile(at("theirs.txt"), "old"));
        const QByteArray theirs = QFile::encodeName(at("theirs.txt"));
        // 0606 is a mode that a newly created file would hardly get by itself: a umask of 022, for
        // one, clears the write bit for others. Finding it afterwards means that it was carried
        // over.
        QVERIFY(chmod(theirs, 0606) == 0);
        const bool root = geteuid() == 0;
        // Only root can give a file away, so the owner is changed and checked in that case alone.
        // A replacement created by root would otherwise belong to user 0.
        if (root)
            QVERIFY(chown(theirs, 65534, 65534) == 0);
        saveLeftPane(tree.path(), "theirs");
        QCOMPARE(readFile(at("theirs.txt")), QByteArray("new\r\n"));
        QVERIFY(stat(theirs, &info) == 0);
        QCOMPARE(info.st_mode & 07777, 0606u);
        if (root)
            QCOMPARE(info.st_uid, 65534u);
#endif
    }

    // A writable file in a folder that takes no new file, and a file with a second name, are
    // written in place: the save succeeds and every name shows the new text.
    void aFileIsWrittenInPlaceWhereItMustBe() {
#ifdef _WIN32
        QSKIP("Windows has no POSIX folder modes nor seteuid, and a second name of a file (a hard "
              "link) is counted and written differently on Windows");
#else
        const QString locked = at("locked");
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(writeFile(locked + "/doc.txt", QByteArray(300, 'o')));
        QVERIFY(chmod(QFile::encodeName(locked + "/doc.txt"), 0666) == 0);
        // The folder is locked only after doc.txt is in it, since an ordinary user could not
        // create the file afterwards.
        QVERIFY(chmod(QFile::encodeName(locked), 0555) == 0);
        QVERIFY(writeFile(at("one.txt"), QByteArray(300, 'o')));
        QVERIFY(::link(QFile::encodeName(at("one.txt")), QFile::encodeName(at("two.txt"))) == 0);
        main->txtLeftPane->setBytes("new");
        ModalAnswerer answerer;
        answerer.pressOk();
        answerer.pressOk(); // one too many: a failing save of doc.txt must not wait forever
        // Root may create files anywhere; as another user the folder is really locked.
        {
            // Changes only the effective user, so the real id stays root and the destructor can
            // switch back at the end of the block, before the checks and the next save. When the
            // test does not run as root, or the switch fails, active is false and nothing is
            // undone.
            struct AsNobody {
                bool active = geteuid() == 0;
                AsNobody() {
                    if (active && seteuid(65534) != 0)
                        active = false;
                }
                ~AsNobody() {
                    if (active)
                        (void)seteuid(0);
                }
            };
            // User 65534 needs search permission on the tree to reach the locked folder at all. It
            // has to be granted before the switch, because that user may not change root's folder.
            if (geteuid() == 0)
                QVERIFY(chmod(QFile::encodeName(tree.path()), 0755) == 0);
            AsNobody nobody;
            // doc.txt can be written without creating anything, so this save succeeds, while
            // fresh.txt needs a new entry in the folder and is refused. That accounts for the
            // single message seen.
            saveLeftPane(locked, "doc");
            saveLeftPane(locked, "fresh");
        }
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].details, locked + "/fresh.txt: Permission denied");
        QCOMPARE(readFile(locked + "/doc.txt"), QByteArray("new\r\n"));
        QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList({"doc.txt"}));

        // The folder is writable here, so it is the second name alone that calls for writing in
        // place. two.txt shows the new text only if both names still share one file.
        saveLeftPane(tree.path(), "one");
        QCOMPARE(readFile(at("two.txt")), QByteArray("new\r\n"));
        QCOMPARE(linkCount(at("one.txt")), nlink_t(2));
        // Unlocked again so that an ordinary user can delete doc.txt along with the tree in
        // cleanup.
        QVERIFY(chmod(QFile::encodeName(locked), 0755) == 0);
#endif
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
