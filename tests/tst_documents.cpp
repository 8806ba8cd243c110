// Saving and opening SEQ and text files through the chooser, byte for byte, and what happens
// when the file system refuses.
#include "ChooserDriver.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "files/SaveExtension.h"
#include "platform/FileLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace {
// A file layer that refuses one kind of call.
class RefusingFileLayer : public FileLayer {
public:
    enum class Refuse { OpenOutput, Write, OpenBinary, Read, Close };
    explicit RefusingFileLayer(Refuse what) : m_what(what) {}
    bool openForOutput(int c, const QString& p) override {
        return m_what != Refuse::OpenOutput && FileLayer::openForOutput(c, p);
    }
    bool write(int c, QByteArrayView b) override {
        return m_what != Refuse::Write && FileLayer::write(c, b);
    }
    bool openBinary(int c, const QString& p) override {
        return m_what != Refuse::OpenBinary && FileLayer::openBinary(c, p);
    }
    std::optional<QByteArray> read(int c, qint64 pos, qint64 n) override {
        if (m_what == Refuse::Read)
            return std::nullopt;
        return FileLayer::read(c, pos, n);
    }
    // A refused close commits nothing, as when the final write-back fails.
    bool close(int c) override {
        if (m_what != Refuse::Close)
            return FileLayer::close(c);
        abandon(c);
        return false;
    }

private:
    Refuse m_what;
};
} // namespace

class DocumentsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tree;
    std::unique_ptr<frmTextConvert> main;
    std::unique_ptr<ChooserDriver> user;
    QString mountPoint;

    QString at(const QString& name) const { return QDir(tree->path()).filePath(name); }

    // One whole operation: file button, directory, name, Done. In the open modes the name box
    // is disabled, so a name is picked from the file list, or typed beforehand in a save mode
    // and kept through Cancel, as a user can do.
    void run(const char* button, const QString& name, bool pick = false) {
        const bool opening = QByteArray(button) == "Command5" || QByteArray(button) == "Command6";
        if (opening && !pick) {
            user->click("Command3");
            user->typeName(name);
            user->click("cmdCancel");
        }
        user->click(button);
        QVERIFY(user->openDirectory(tree->path()));
        if (pick) {
            user->chooser().cboExtension->setCurrentIndex(0);
            QVERIFY2(user->pickFile(name), qPrintable(name));
        } else if (!opening) {
            user->typeName(name);
        }
        QCOMPARE(user->chooser().txtSave->text(), name);
        user->click("cmdDone");
        QVERIFY(!user->chooser().isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

private slots:
    void init() {
        tree = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(tree->path()).mkpath("sub1"));
        main = std::make_unique<frmTextConvert>();
        main->show();
        user = std::make_unique<ChooserDriver>(ChooserDriver{*main});
    }
    void cleanup() {
        user.reset();
        main.reset();
        if (!mountPoint.isEmpty()) {
            QProcess::execute("umount", {mountPoint});
            mountPoint.clear();
        }
        tree.reset();
    }

    void savingAnEmptyPaneWritesCrLf() {
        run("Command3", "empty");
        QCOMPARE(readFile(at("empty.txt")), QByteArray("\r\n"));
        user->click("Command4");
        user->click("cmdDone");
        QVERIFY(!QFileInfo::exists(at(".seq")));
        run("Command4", "empty");
        QCOMPARE(readFile(at("empty.seq")), QByteArray("\r\n"));
    }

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
        run("Command3", "notes.txt");
        QCOMPARE(readFile(at("notes.txt.txt")), QByteArray("L\r\n"));
        run("Command4", "game");
        QCOMPARE(readFile(at("game.seq")), QByteArray("R\r\n"));
        QCOMPARE(user->status(), at("game.seq"));

        user->click("Command4");
        QVERIFY(user->openDirectory(tree->path()));
        user->typeName("prg.dat");
        user->click("chkInclude");
        user->click("cmdDone");
        QCOMPARE(readFile(at("prg.dat")), QByteArray("R\r\n"));

        // With "Include extension" the text save takes its extension from the extension box.
        user->click("Command4");
        user->click("Command3");
        QVERIFY(user->openDirectory(tree->path()));
        user->typeName("listing");
        user->click("chkInclude");
        user->chooser().cboExtension->setCurrentIndex(2);
        user->click("cmdDone");
        QCOMPARE(readFile(at("listing.TXT")), QByteArray("L\r\n"));
    }

    void saveExtension_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("extension");
        QTest::newRow("txt entry") << "(*.TXT)"
                                   << ".TXT";
        QTest::newRow("seq entry") << "(*.SEQ)"
                                   << ".SEQ";
        QTest::newRow("all files") << "(*.*)"
                                   << ".txt";
        QTest::newRow("typed word") << "doc"
                                    << ".doc";
        QTest::newRow("typed with dot") << ".doc"
                                        << ".doc";
        QTest::newRow("typed star dot") << "*.md"
                                        << ".md";
        QTest::newRow("empty") << ""
                               << ".txt";
        QTest::newRow("empty parentheses") << "()"
                                           << ".txt";
        QTest::newRow("question mark") << "(*.T?T)"
                                       << ".txt";
        QTest::newRow("separator") << "../x"
                                   << ".txt";
        QTest::newRow("unclosed") << "(*.TXT"
                                  << ".txt";
    }
    void saveExtension() {
        QFETCH(QString, box);
        QFETCH(QString, extension);
        QCOMPARE(saveExtensionFromBox(box), extension);
    }

    void savingOverALongerFileKeepsOnlyTheNewTextAndItsPermissions() {
        QVERIFY(writeFile(at("old.txt"), QByteArray(5000, 'x')));
        QFile(at("old.txt"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        main->txtLeftPane->setBytes("new");
        run("Command3", "old");
        QCOMPARE(readFile(at("old.txt")), QByteArray("new\r\n"));
        QCOMPARE(QFile(at("old.txt")).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }

    void savingOverASymbolicLinkWritesItsTarget() {
        QVERIFY(QDir(tree->path()).mkpath("real"));
        QVERIFY(writeFile(at("real/target.seq"), "old"));
        QVERIFY(QFile::link(at("real/target.seq"), at("link.seq")));
        main->txtRightPane->setBytes("fresh");
        run("Command4", "link");
        QVERIFY(QFileInfo(at("link.seq")).isSymLink());
        QCOMPARE(readFile(at("real/target.seq")), QByteArray("fresh\r\n"));
    }

    void aLongFileFillsThePaneWithItsFirst32767Bytes() {
        QByteArray big(40000, 'a');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i % 251);
        QVERIFY(writeFile(at("big.seq"), big));
        run("Command6", "big.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), big.left(32767));
        QCOMPARE(user->petCount(), QString(" 32767 Bytes"));
        QCOMPARE(user->status(), at("big.seq") + "  1");
        QVERIFY(!FileLayer::system().isOpen(1));

        QVERIFY(writeFile(at("ten.seq"), "0123456789"));
        run("Command6", "ten.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("0123456789"));
        QCOMPARE(user->petCount(), QString(" 10 Bytes"));
    }

    void aSparseFileOf4GiBOpensLikeASmallOne() {
        QFile sparse(at("huge.seq"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(qint64(4) << 30));
        sparse.close();
        run("Command6", "huge.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray(32767, '\0'));
        run("Command5", "huge.seq");
        QCOMPARE(main->txtLeftPane->byteLength(), 32767);
    }

    void statusLines() {
        QVERIFY(writeFile(at("a.txt"), "text"));
        run("Command5", "a.txt");
        QCOMPARE(user->status(), at("a.txt"));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("text"));
        QCOMPARE(user->asciiCount(), QString(" 4 Bytes"));
        run("Command3", "saved");
        QCOMPARE(user->status(), at("a.txt"));
    }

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
        const QDateTime modified = QFileInfo(at("ro.seq")).lastModified();
        run("Command6", "ro.seq", true);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("read only"));
        QCOMPARE(QFileInfo(at("ro.seq")).lastModified(), modified);
        QCOMPARE(QFile(at("ro.seq")).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }

    void aSeqFileConvertsToAText() {
        QVERIFY(writeFile(at("letter.seq"), "\xc8"
                                            "ELLO\r\xd7ORLD"));
        run("Command6", "letter.seq", true);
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
            QTest::addRow("%s directory", b) << b << (saving ? "dir" : "sub1") << -1;
            QTest::addRow("%s missing parent", b) << b << "nowhere/name" << -1;
            QTest::addRow("%s parent is a file", b) << b << "plain.file/name" << -1;
            QTest::addRow("%s name too long", b) << b << QString(300, 'n') << -1;
        }
        using R = RefusingFileLayer::Refuse;
        for (const char* b : {"Command3", "Command4"}) {
            QTest::addRow("%s open refused", b) << b << "x" << int(R::OpenOutput);
            QTest::addRow("%s write refused", b) << b << "x" << int(R::Write);
            QTest::addRow("%s close refused", b) << b << "x" << int(R::Close);
        }
        for (const char* b : {"Command5", "Command6"}) {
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
        QVERIFY(QDir(tree->path()).mkpath("dir.txt") && QDir(tree->path()).mkpath("dir.seq"));
        QVERIFY(writeFile(at("x.txt"), "old x"));
        QVERIFY(writeFile(at("x.seq"), "old x"));
        RefusingFileLayer layer{RefusingFileLayer::Refuse(refuse)};
        if (refuse >= 0)
            main->findSave()->setFileLayer(&layer);
        main->txtLeftPane->setBytes("left");
        main->txtRightPane->setBytes("right");
        user->click("cmdPaneBytes");
        main->txtLeftPane->setBytes("left!");
        ModalAnswerer answerer;
        answerer.pressOk();
        run(button.toLatin1(), name);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(answerer.seen[0].title, QString("Error"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("left!"));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("right"));
        QCOMPARE(user->petCount(), QString(" 5 Bytes"));
        QCOMPARE(user->asciiCount(), QString(" 5 Bytes")); // the reset after Done
        QCOMPARE(readFile(at("plain.file")), QByteArray("plain"));
        QCOMPARE(readFile(at("x.txt")), QByteArray("old x"));
        QCOMPARE(readFile(at("x.seq")), QByteArray("old x"));
        QVERIFY(QFileInfo(at("sub1")).isDir());
        QVERIFY(!layer.isOpen(1) && !FileLayer::system().isOpen(1));
        QCOMPARE(user->chooser().FindSaveMode(), QString());
    }

    // A pipe would block the read forever: it is refused like any other file that cannot be read.
    void aPipeIsRefusedNotWaitedFor() {
        if (QProcess::execute("mkfifo", {at("pipe.seq")}) != 0)
            QSKIP("mkfifo is not available");
        main->txtRightPane->setBytes("kept");
        ModalAnswerer answerer;
        answerer.pressOk();
        run("Command6", "pipe.seq");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("kept"));
    }

    void aFullDiskKeepsTheOldFile() {
        if (geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root");
        mountPoint = at("small");
        QVERIFY(QDir().mkpath(mountPoint));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) !=
            0) {
            mountPoint.clear();
            QSKIP("this machine refuses to mount a tmpfs");
        }
        QVERIFY(writeFile(mountPoint + "/doc.txt", "precious"));
        main->txtLeftPane->setBytes(QByteArray(200000, 'y'));
        ModalAnswerer answerer;
        answerer.pressOk();
        user->click("Command3");
        QVERIFY(user->openDirectory(mountPoint));
        user->typeName("doc");
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(readFile(mountPoint + "/doc.txt"), QByteArray("precious"));
        QCOMPARE(QDir(mountPoint).entryList(QDir::Files), QStringList({"doc.txt"}));
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
