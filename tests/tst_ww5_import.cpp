// The Word Writer 5 byte rule and the import run by the chooser's Done.
#include "ChooserDriver.h"
#include "MainWindowFixture.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "convert/WW5Filter.h"
#include "io/FileLayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

// Drives the main window and its file chooser through simulated clicks to check how a Word Writer
// 5 document reaches the right pane. Most tests seed the panes, run the shared import helper on a
// file written into a temporary tree, then compare pane bytes, labels and any message boxes. A
// ModalAnswerer has to be primed before the click or call that raises a box, since the box appears
// inside that call. The remaining tests skip the helper to reach another option, a missing name or
// an unreadable document.
class WW5ImportTest : public QObject, MainWindowFixture<> {
    Q_OBJECT

    // Tick "Convert a Word Processor file", "Open C= Document", "Word Writer 5", pick, Done.
    void import(const QString& name, const QByteArray& document) {
        QVERIFY(writeFile(at(name), document));
        // A click toggles the box, so it is clicked only when clear. Done unticks it again, which
        // lets one test call this helper twice.
        if (!main->chkWPConvert->isChecked())
            user->click("chkWPConvert");
        QCOMPARE(main->Command6->text(), QString("Open C= Document"));
        user->click("Command6");
        user->click("Option1");
        QVERIFY(user->openDirectory(tree.path()));
        QVERIFY(user->pickFile(name));
        user->click("cmdDone");
        QVERIFY(!main->chkWPConvert->isChecked());
        QCOMPARE(main->Command6->text(), QString("Open PETASCII/SEQ"));
        QVERIFY(!user->chooser().isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

private slots:
    // Qt Test runs this before every test function and data row, and cleanup after each, so no
    // pane text or label carries over between rows.
    void init() { showWindowInFreshTree(); }
    void cleanup() { closeWindowAndTree(); }

    void importsTheFilteredTextBehindABlank() {
        // Seeded so that the check below can show the import writes to the right pane only.
        main->txtLeftPane->setBytes("left stays");
        import("letter.WW5", QByteArray("\x41\x0d\xc1\xff", 4));
        // 0x41 stays 'A', 0x0d becomes 'm', 0xc1 becomes 'a' and 0xff is dropped; with the leading
        // blank that makes four bytes, the count the label shows.
        QCOMPARE(main->txtRightPane->bytes(), QByteArray(" Ama"));
        QCOMPARE(main->lblPETBytes->text(), QString(" 4 Bytes"));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("left stays"));
        QCOMPARE(user->status(), asShown(at("letter.WW5")) + "  1");
        // Line ends become letters: one unbroken line.
        import("lines.WW5", "ab\r\ncd");
        // CR (0x0d) turns into 'm' and LF (0x0a) into 'j'.
        QCOMPARE(main->txtRightPane->bytes(), QByteArray(" abmjcd"));
        QCOMPARE(main->txtRightPane->lines(), 1);
    }

    void emptyAndAllDroppedDocumentsLeaveTheBlank_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("all dropped") << QByteArray("\x1f\x7f\xdf\xe0\xff", 5);
    }
    void emptyAndAllDroppedDocumentsLeaveTheBlank() {
        QFETCH(QByteArray, document);
        main->txtRightPane->setBytes("previous text");
        ModalAnswerer answerer;
        import("doc.WW5", document);
        // A document that yields no text is not an error: no box appears, yet the old pane text is
        // still replaced.
        QCOMPARE(answerer.seen.size(), 0);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray(" "));
        QCOMPARE(main->lblPETBytes->text(), QString(" 1 Bytes"));
    }

    void noticeOnlyPast32767Bytes_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("notice");
        QTest::newRow("32767") << 32767 << false;
        QTest::newRow("32768") << 32768 << true;
    }
    void noticeOnlyPast32767Bytes() {
        QFETCH(int, size);
        QFETCH(bool, notice);
        QByteArray document(size, 'a');
        // The last byte is a marker: 'Z' at the end of the pane means nothing was cut, 'a' means
        // the tail was lost.
        document[size - 1] = 'Z';
        main->txtRightPane->setBytes("before");
        ModalAnswerer answerer;
        QByteArray paneWhenShown;
        // This flag and the next start at the opposite of what is expected, so the checks fail if
        // the callback never runs.
        bool fileOpenWhenShown = true;
        bool hourglassWhenShown = false;
        answerer.onShown = [&] {
            paneWhenShown = main->txtRightPane->bytes();
            fileOpenWhenShown = fileLayer.openHandles() != 0;
            hourglassWhenShown = QApplication::overrideCursor() &&
                                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        if (notice)
            answerer.pressOk();
        import("big.WW5", document);
        QCOMPARE(answerer.seen.size(), notice ? 1 : 0);
        const QByteArray pane = main->txtRightPane->bytes();
        // The blank comes on top of the limit: 32768 bytes in gives 1 + 32767 in the pane, and the
        // 'Z' at index 32767 is lost.
        QCOMPARE(pane.size(), 1 + std::min(size, 32767));
        QCOMPARE(pane.back(), notice ? 'a' : 'Z');
        if (notice) {
            QCOMPARE(answerer.seen[0].text, QString("Only first 32K will be processed!"));
            QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
            QCOMPARE(answerer.seen[0].title, QString("TextConvert"));
            // The notice comes up after the file is closed but before the pane changes, with the
            // wait cursor still on.
            QCOMPARE(paneWhenShown, QByteArray("before"));
            QVERIFY(!fileOpenWhenShown);
            QVERIFY(hourglassWhenShown);
        }
    }

    void importingTwiceReplaces() {
        import("one.WW5", "first");
        import("two.WW5", "second");
        QCOMPARE(main->txtRightPane->bytes(), QByteArray(" second"));
    }

    void withoutTheWordWriterOptionTheFilterIsNotRun() {
        QVERIFY(writeFile(at("doc.PC3"), "text"));
        main->txtRightPane->setBytes("kept");
        // Another word processor's import reads into the ASCII pane, or refuses in a box.
        ModalAnswerer answerer;
        // Either outcome is accepted here, so the number of boxes is not checked.
        answerer.answerEverything([] { return std::nullopt; });
        user->click("chkWPConvert");
        user->click("Command6");
        user->click("Option4");
        QVERIFY(user->openDirectory(tree.path()));
        QVERIFY(user->pickFile("doc.PC3"));
        user->click("cmdDone");
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("kept"));
        QVERIFY(!main->chkWPConvert->isChecked());
    }

    void withoutANameTheImportAsksForAFile() {
        ModalAnswerer answerer;
        answerer.pressOk();
        bool hourglass = true;
        answerer.onShown = [&] { hourglass = QApplication::overrideCursor() != nullptr; };
        main->txtRightPane->setBytes("kept");
        // Called directly, without Done, while no name has been picked.
        user->chooser().ConvertWW5();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("You must first select a file"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answerer.seen[0].title, QString("TextConvert"));
        QVERIFY(!hourglass);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("kept"));
    }

    void aDocumentThatCannotBeReadChangesNothing() {
        // A folder carrying a document's name exists on disk but cannot be read as a file.
        QVERIFY(QDir(tree.path()).mkpath("folder.WW5"));
        main->txtRightPane->setBytes("kept");
        main->txtLeftPane->setBytes("left");
        user->click("Command3");
        // The name is typed in a chooser visit that is then cancelled. No file is picked later, so
        // Done works with this leftover name; without it the box would ask for a file instead.
        user->typeName("folder.WW5");
        user->click("cmdCancel");
        user->click("chkWPConvert");
        user->click("Command6");
        user->click("Option1");
        QVERIFY(user->openDirectory(tree.path()));
        ModalAnswerer answerer;
        answerer.pressOk();
        user->click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(answerer.seen[0].title, QString("Error"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("kept"));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("left"));
        // Still empty as in a fresh window, because the failed import never sets a byte count.
        QCOMPARE(main->lblPETBytes->text(), QString());
        QVERIFY(!QApplication::overrideCursor());
    }
};

// Supplies a main that creates the QApplication the widgets need and runs the slots. The moc
// include after it is required because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(WW5ImportTest)
#include "tst_ww5_import.moc"
