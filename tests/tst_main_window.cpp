// The main window as a user meets it: its layout, menus, start state and commands.
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "chooser/FileList.h"
#include "chooser/StatusBox.h"
#include "chooser/frmFindSave.h"
#include "convert/PetsciiRules.h"
#include "io/FileLayer.h"
#include "platform/Twips.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
// Reads the caption the user would see, looking the label up by object name, so the tests need no
// access to the window's own members.
QString label(QWidget* w, const char* name) {
    return drive::control<QLabel>(w, name)->text();
}

// Sends key events through the focused pane, so the text takes the path a user's typing takes; the
// other tests fill the panes directly with setBytes.
void typeInto(BytePane* pane, const QString& text) {
    pane->setFocus();
    QTest::keyClicks(pane, text);
}
} // namespace

// Qt Test calls init() before and cleanup() after every test function and every data row, so no
// test sees panes, labels or check states left by another. The file layer alone is shared. It is
// declared before the window that is built with it, and so is destroyed after it.
class MainWindowTest : public QObject {
    Q_OBJECT
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> window;
    // Borrowed from the window, not owned: these point into the window made by the latest init()
    // and are stale once cleanup() has run.
    BytePane* left = nullptr;
    BytePane* right = nullptr;

private slots:
    // The window must be on screen before a test clicks or checks focus and geometry. If a check
    // fails here, Qt Test skips the test function instead of running it with null panes.
    void init() {
        window = std::make_unique<frmTextConvert>(fileLayer);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        left = drive::control<BytePane>(window.get(), "txtLeftPane");
        right = drive::control<BytePane>(window.get(), "txtRightPane");
    }
    void cleanup() { window.reset(); }

    // Both count labels start empty, not at zero: a count appears only after a command writes one.
    // Later tests use the empty text as proof that a command left a label alone.
    void startState() {
        QCOMPARE(window->objectName(), QString("frmTextConvert"));
        QCOMPARE(window->windowTitle(),
                 QString("Commodore PETASCII/ASCII Vostrel Text Conversion Program"));
        QCOMPARE(left->byteLength(), 0);
        QCOMPARE(right->byteLength(), 0);
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString());
        QCOMPARE(label(window.get(), "lblPETBytes"), QString());
        QVERIFY(!drive::control<QCheckBox>(window.get(), "chkWPConvert")->isChecked());
        QCOMPARE(drive::control<QPushButton>(window.get(), "Command6")->text(),
                 QString("Open PETASCII/SEQ"));
        QCOMPARE(QApplication::focusWidget(), left);
        // The size is taken from the central widget, so the height of the menu bar does not enter
        // into it.
        QCOMPARE(window->centralWidget()->size(), QSize(1016, 631));

        auto* chooser = window->findSave();
        // The chooser already exists behind the main window, but hidden, so its starting filter
        // can be read without opening it.
        QVERIFY(chooser && !chooser->isVisible());
        auto* list = drive::control<QComboBox>(chooser, "cboExtension");
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        QCOMPARE(entries, QStringList({"(*.*)", "(*.WW5)", "(*.TXT)", "(*.SEQ)", "(*.PWR)",
                                       "(*.PC3)", "(*.GEO)", "(*.FS2)", "(*.BSW)"}));
        // Index 3, counted from zero, is "(*.SEQ)". The file list must hold the same filter
        // without the parentheses, which shows that the preset choice was applied and not merely
        // displayed.
        QCOMPARE(list->currentIndex(), 3);
        QCOMPARE(chooser->File1->pattern(), QString("*.SEQ"));
    }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        // Positions are given in twips and turned into pixels by twipsRect. The control's name is
        // also the row's tag, so a failure names the control. Font arguments left out mean MS Sans
        // Serif, 8.25 points, not bold.
        auto row = [](const char* name, int l, int t, int w, int h, const char* caption,
                      const char* family = "MS Sans Serif", double points = 8.25,
                      bool bold = false) {
            QTest::newRow(name) << QString(name) << twipsRect(l, t, w, h) << QString(caption)
                                << QString(family) << points << bold;
        };
        row("Label1", 120, 240, 1215, 375, "ASCII", "Courier New", 14.25);
        row("lblASCIIBytes", 4680, 240, 1455, 255, "");
        row("Label2", 7800, 360, 1575, 375, "PETASCII", "Commodore 64", 12);
        row("lblPETBytes", 13320, 240, 1455, 255, "");
        row("txtLeftPane", 120, 600, 6135, 7455, "");
        row("txtRightPane", 7800, 600, 7095, 7455, "");
        row("cmdFromSEQ", 6360, 2760, 1335, 495, "<<<", "MS Sans Serif", 8.25, true);
        row("cmdToSEQ", 6360, 3480, 1335, 495, ">>>", "MS Sans Serif", 8.25, true);
        // The ampersand marks the access key and is part of what text() returns, so the expected
        // caption has to keep it.
        row("cmdExit", 6360, 6600, 1335, 615, "E&xit Program", "Myriad Roman", 12, true);
        row("Command5", 120, 8280, 1215, 495, "Open ASCII/TXT");
        row("Command3", 1560, 8280, 1215, 495, "Save ASCII/TXT");
        row("cmdClearLeft", 5040, 8280, 1215, 495, "Clear Left Pane");
        row("cmdClearAll", 6360, 8280, 1335, 495, "Clear All Text");
        row("cmdClearRight", 7800, 8280, 1215, 495, "Clear Right Pane");
        row("Command4", 12000, 8280, 1335, 495, "Save PETASCII/SEQ");
        row("Command6", 13560, 8280, 1335, 495, "Open PETASCII/SEQ");
        row("cmdPaneBytes", 6360, 4800, 1335, 495, "# Of Characters");
        row("chkWPConvert", 12240, 8880, 2655, 495, "Convert a Word Processor file");
    }
    // Runs once for each row above, on a new window each time, so the resize at the end cannot
    // disturb the next control.
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        auto* w = window->findChild<QWidget*>(name);
        QVERIFY(w);
        // Geometry is relative to the parent, so the expected rectangles hold only while the
        // control sits directly in the central widget.
        QCOMPARE(w->parentWidget(), window->centralWidget());
        QCOMPARE(w->geometry(), place);
        // The caption is compared for labels and buttons only; for other controls it merely goes
        // into the font check below.
        if (auto* l = qobject_cast<QLabel*>(w))
            QCOMPARE(l->text(), caption);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(b->text(), caption);
        // This is the family asked for, which may not be the one drawn;
        // missingFamiliesDrawnInStandIns checks the drawn one.
        QCOMPARE(w->font().family(), family);
        // The size is judged from the table's points together with the caption and the width of
        // the control, not by plain equality. On failure the size actually in use is printed.
        QVERIFY2(drive::fontFitsTable(w, points, {caption}, w->width()),
                 qPrintable(QString::number(w->font().pointSizeF())));
        QCOMPARE(w->font().bold(), bold);
        // Resizing the window moves nothing.
        window->resize(700, 400);
        QCOMPARE(w->geometry(), place);
    }

    void colors() {
        const QColor paneBlue(0, 0, 192);
        for (BytePane* pane : {left, right}) {
            QCOMPARE(pane->paper(), paneBlue);
            QCOMPARE(pane->color(), QColor(Qt::white));
        }
        for (const char* name : {"lblASCIIBytes", "lblPETBytes"}) {
            auto* l = drive::control<QLabel>(window.get(), name);
            // A child label does not paint its palette background unless this flag is set, so
            // without this check the colour below could be right in the palette and still not be
            // visible.
            QVERIFY(l->autoFillBackground());
            QCOMPARE(l->palette().color(QPalette::Window), paneBlue);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
        }
        QCOMPARE(window->centralWidget()->palette().color(QPalette::Window), QColor(128, 128, 255));
    }

    // A family that is not installed is drawn in its stand-in, the first of two that is
    // installed, while the widget still names the family it asks for.
    void missingFamiliesDrawnInStandIns() {
        const QStringList installed = QFontDatabase::families();
        // Case is ignored because the font system may spell a family differently from the name the
        // program asks for.
        auto has = [&](const QString& family) {
            return installed.contains(family, Qt::CaseInsensitive);
        };
        const struct {
            const char* control;
            const char* family;
            const char* first;
            const char* second;
        } cases[] = {
            {"Label1", "Courier New", "Liberation Mono", "DejaVu Sans Mono"},
            {"Label2", "Commodore 64", "C-64", "DejaVu Sans Mono"},
            {"cmdExit", "Myriad Roman", "DejaVu Sans", "Liberation Sans"},
            {"cmdFromSEQ", "MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
            {"txtLeftPane", "MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
        };
        for (const auto& c : cases) {
            // font.family() gives the requested name and QFontInfo the font really matched, so the
            // two checks in this loop look at different things.
            const QFont font = drive::control<QWidget>(window.get(), c.control)->font();
            QCOMPARE(font.family(), QString(c.family));
            const QString drawn = has(c.family) ? c.family : has(c.first) ? c.first : c.second;
            // When none of the three is installed there is no known result to expect, so the drawn
            // font goes unchecked; the requested name has been compared already.
            if (!has(drawn))
                continue;
            QVERIFY2(QFontInfo(font).family().compare(drawn, Qt::CaseInsensitive) == 0,
                     qPrintable(QString("%1: %2").arg(c.control, QFontInfo(font).family())));
        }
    }

    void focusOrder() {
        const QStringList order = {"txtLeftPane",  "txtRightPane",  "cmdFromSEQ", "cmdToSEQ",
                                   "cmdExit",      "Command5",      "Command3",   "cmdClearLeft",
                                   "cmdClearAll",  "cmdClearRight", "Command4",   "Command6",
                                   "cmdPaneBytes", "chkWPConvert"};
        // Follows the chain for as many names as are expected, 14, from the left pane. A control
        // added in between or moved shifts the names after it and fails the comparison.
        QCOMPARE(drive::focusChain(window->findChild<QWidget*>(order.first()), order.size()),
                 order);
    }

    // Entries are compared as "object name=text", so a renamed action fails just as a changed
    // caption does. Other tests look actions up by these names.
    void menus() {
        QMenuBar* bar = window->menuBar();
        QStringList top;
        for (QAction* a : bar->actions())
            top << a->objectName() + "=" + a->text();
        QCOMPARE(top, QStringList({"File=&File", "mnuSpace=", "Help=&Help", "mnuAbout=&About"}));
        // The blank entry is a gap in the bar and must not be selectable. Help and About act
        // directly when chosen, so neither may carry a menu.
        QVERIFY(!window->findChild<QAction*>("mnuSpace")->isEnabled());
        QVERIFY(!window->findChild<QAction*>("Help")->menu());
        QVERIFY(!window->findChild<QAction*>("mnuAbout")->menu());

        // Lists a single level and writes separators as "-". Submenus show up as one entry in
        // their parent, which is why Prefs and Font are listed separately below.
        auto names = [](QMenu* menu) {
            QStringList items;
            for (QAction* a : menu->actions())
                items << a->objectName() + "=" + (a->isSeparator() ? "-" : a->text());
            return items;
        };
        // An action and the menu it opens can share an object name, as File does here, so the type
        // given to findChild decides which of them is found.
        QCOMPARE(names(window->findChild<QMenu*>("File")),
                 QStringList(
                     {"Prefs=&Preferences", "mnuScreen=Commodore &Screen",
                      "mnuListBasic=&List BASIC Program", "mnuMakeBasic=&Make BASIC Program",
                      "mnuOpenUnicode=Open &Unicode Text...", "mnuOpenDocument=Open &Document...",
                      "PrintFile=Prin&t", "mnuSep1=-", "mnuExit=E&xit Program"}));
        QCOMPARE(names(window->findChild<QMenu*>("Prefs")),
                 QStringList({"mnuColors=&Adjust Colors", "Font=&Font",
                              "mnuNamedCodes=Keep &Codes as {Names}"}));
        QCOMPARE(names(window->findChild<QMenu*>("Font")),
                 QStringList({"FontLeft=&Left Pane", "FontRight=&Right Pane",
                              "FSLeftPane=Font Size - Left Pane",
                              "FSRightPane=Font Size - Right Pane"}));
    }

    // Typing 12 characters changes the pane's length at once but leaves the label empty. The count
    // button then fills both labels, including the one of the pane that was not touched.
    void typingRefreshesNoCountUntilCounted() {
        typeInto(left, "Hello world!");
        QCOMPARE(left->byteLength(), 12);
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString());
        drive::click(window.get(), "cmdPaneBytes");
        // A counted value has a space before the number, and the label tests compare it exactly.
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString(" 12 Bytes"));
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 0 Bytes"));
        QCOMPARE(left->bytes(), QByteArray("Hello world!"));
    }

    void clearCommands() {
        left->setBytes("left");
        right->setBytes("right");
        drive::click(window.get(), "cmdPaneBytes");

        drive::click(window.get(), "cmdClearLeft");
        QCOMPARE(left->byteLength(), 0);
        // The text differs by command: Clear Left writes "0 Bytes" without a leading space, while
        // Clear Right and Clear All write " 0 Bytes". The comparisons below depend on that
        // difference.
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString("0 Bytes"));
        QCOMPARE(right->bytes(), QByteArray("right"));
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 5 Bytes"));

        // Refilling the pane does not refresh its label, so the label still says "0 Bytes" over
        // four bytes. That stale text shows further down that Clear Right leaves the other pane's
        // label alone.
        left->setBytes("left");
        drive::click(window.get(), "cmdClearRight");
        QCOMPARE(right->byteLength(), 0);
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 0 Bytes"));
        QCOMPARE(left->bytes(), QByteArray("left"));
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString("0 Bytes"));

        right->setBytes("right");
        // The left label gains its leading space here, which proves that Clear All rewrote it
        // instead of leaving the earlier text.
        drive::click(window.get(), "cmdClearAll");
        QCOMPARE(left->byteLength() + right->byteLength(), 0);
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString(" 0 Bytes"));
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 0 Bytes"));
    }

    // The open button's caption has to follow the state of the box, whether a click or setChecked
    // changes it. Setting the state it already has must not turn the caption back.
    void checkBoxFlipsOpenButton() {
        auto* box = drive::control<QCheckBox>(window.get(), "chkWPConvert");
        auto* open = drive::control<QPushButton>(window.get(), "Command6");
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QCOMPARE(open->text(), QString("Open C= Document"));
        box->setChecked(true); // no change of state, no flip
        QCOMPARE(open->text(), QString("Open C= Document"));
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(open->text(), QString("Open PETASCII/SEQ"));
        box->setChecked(true);
        QCOMPARE(open->text(), QString("Open C= Document"));
        box->setChecked(false);
        QCOMPARE(open->text(), QString("Open PETASCII/SEQ"));
    }

    void printShowsNoticeAndChangesNothing() {
        left->setBytes("keep");
        ModalAnswerer answerer;
        // The answer has to be arranged before the command is triggered, because the message box
        // holds up the code that opened it until someone closes it.
        answerer.pressOk();
        window->findChild<QAction*>("PrintFile")->trigger();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("This option not yet available"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answerer.seen[0].title, QString("TextConvert"));
        QCOMPARE(answerer.seen[0].buttons, QStringList({"OK"}));
        QCOMPARE(left->bytes(), QByteArray("keep"));
        // Still empty, so printing did not count the panes either.
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString());
    }

    void convertLeftToRight() {
        // Counting the empty panes first gives both labels a known " 0 Bytes", so the checks below
        // can tell a refreshed label from an untouched one.
        drive::click(window.get(), "cmdPaneBytes");
        left->setBytes("Hello");
        right->setBytes("old text that goes");
        drive::click(window.get(), "cmdToSEQ");
        // Capitals gain 128 and small letters lose 32: H is 0x48 and becomes 0xC8, e is 0x65 and
        // becomes 0x45, which is "E". The literal is split because E is a hex digit and would
        // otherwise be read as part of the escape.
        QCOMPARE(right->bytes(), QByteArray("\xc8"
                                            "ELLO"));
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 5 Bytes"));
        // Only the target's count is refreshed: the left pane holds five bytes, yet its label
        // keeps the earlier zero.
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString(" 0 Bytes"));
        QCOMPARE(left->bytes(), QByteArray("Hello"));
        // A second conversion must give the same five bytes, so the target is replaced and not
        // added to.
        drive::click(window.get(), "cmdToSEQ");
        QCOMPARE(right->bytes(), QByteArray("\xc8"
                                            "ELLO"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void convertRightToLeft() {
        // 0xC1 loses 128 and becomes "A", 0x41 gains 32 and becomes "a", and 0xA0 becomes a plain
        // space. CR and LF pass through unchanged, so five bytes stay five.
        right->setBytes("\xc1\x41\xa0\r\n");
        drive::click(window.get(), "cmdFromSEQ");
        QCOMPARE(left->bytes(), QByteArray("Aa \r\n"));
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString(" 5 Bytes"));
        QCOMPARE(label(window.get(), "lblPETBytes"), QString());
    }

    // With codes kept as names, "<<<" writes the notation and ">>>" reads it back exactly; text
    // that is no notation is reported and changes nothing.
    void namedCodesBothWays() {
        QVERIFY(window->mnuNamedCodes->isCheckable() && !window->mnuNamedCodes->isChecked());
        window->mnuNamedCodes->trigger();
        const QByteArray screen("\x93\x05HELLO \xc8i\r\x12\x60\x0a\xff", 15);
        right->setBytes(screen);
        drive::click(window.get(), "cmdFromSEQ");
        // A byte is written as a number where plain text could not restore it. Small "i" would be
        // read back as 0x49, so 0x69 becomes {$69}. CR becomes a line break, so a real 0x0A must
        // be written {$0a} to stay distinct.
        const QByteArray text("{clr}{wht}hello H{$69}\n{rvon}{$60}{$0a}{$ff}");
        QCOMPARE(left->bytes(), text);
        // The label counts the notation, not the codes it stands for: 44 bytes of text for 15
        // bytes of screen.
        QCOMPARE(label(window.get(), "lblASCIIBytes"),
                 " " + QString::number(text.size()) + " Bytes");
        // Emptied first, so the bytes compared next can only have come from the notation in the
        // left pane.
        right->clearBytes();
        drive::click(window.get(), "cmdToSEQ");
        QCOMPARE(right->bytes(), screen);
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 15 Bytes"));

        left->setBytes("ok\r\nno {clr}{sparkle}");
        ModalAnswerer answerer;
        answerer.pressOk();
        drive::click(window.get(), "cmdToSEQ");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(answerer.seen[0].details,
                 QString("line 2, column 9: {sparkle} is no code name or number"));
        QCOMPARE(right->bytes(), screen);
        // The wait cursor must be gone after a refused conversion too, not just after one that
        // succeeds.
        QVERIFY(!QApplication::overrideCursor());

        // Triggering again switches the option off. The text refused a moment ago now converts,
        // with its braces treated as ordinary characters.
        window->mnuNamedCodes->trigger();
        drive::click(window.get(), "cmdToSEQ");
        QCOMPARE(right->bytes(), toSEQText(left->byteView()));
    }

    // Files dropped on a pane open as its open command opens them: the first buffer, the
    // status line, the count label, every refusal; of several files the first, with a word.
    void droppedFilesOpen() {
        QTemporaryDir folder;
        // Has to be longer than 32,767 bytes, or the cut and its message would not occur.
        const QByteArray big = everyByteFixture().repeated(200);
        QVERIFY(writeFile(folder.filePath("letter.txt"), big));
        QVERIFY(writeFile(folder.filePath("screen.seq"), "\x93\xc8I"));
        // Split so that the A is a byte of its own; written together it would be taken as another
        // digit of the hex escape.
        QVERIFY(writeFile(folder.filePath("doc.ww5"), "\x81\x0a"
                                                      "A"));
        auto drop = [](BytePane* pane, const QStringList& paths) {
            return drive::dropFiles(pane, paths, drive::DragText::Paths);
        };
        // Dropping reports in the chooser's status box even though the chooser stays hidden, so it
        // is read from there.
        StatusBox* status = window->findSave()->txtTmp;

        ModalAnswerer answerer;
        answerer.pressOk();
        QVERIFY(drop(left, {folder.filePath("letter.txt")}));
        QCOMPARE(left->bytes(), big.left(32767));
        QCOMPARE(label(window.get(), "lblASCIIBytes"), QString(" 32767 Bytes"));
        // The total is formatted with the English locale, so the thousands separators do not
        // depend on the machine running the test.
        QCOMPARE(status->statusText(), asShown(folder.filePath("letter.txt")) +
                                           "\nOnly the first 32,767 of " +
                                           QLocale(QLocale::English).toString(big.size()) +
                                           " bytes of letter.txt were read.");
        QCOMPARE(answerer.seen.size(), 1);
        // Emptied so that the count of one further down also proves that the two drops in between
        // raised no message box.
        answerer.seen.clear();

        QVERIFY(drop(right, {folder.filePath("screen.seq")}));
        QCOMPARE(right->bytes(), QByteArray("\x93\xc8I"));
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 3 Bytes"));
        QCOMPARE(status->statusText(), asShown(folder.filePath("screen.seq")) + "  1");

        // The box governs dropped files as it does the open button: the three bytes of doc.ww5
        // arrive converted, as four, and not as they are in the file.
        window->chkWPConvert->setChecked(true);
        QVERIFY(drop(right, {folder.filePath("doc.ww5")}));
        QCOMPARE(right->bytes(), QByteArray(" !jA"));
        window->chkWPConvert->setChecked(false);

        answerer.pressOk();
        QVERIFY(drop(right, {folder.filePath("screen.seq"), folder.filePath("letter.txt")}));
        QCOMPARE(right->bytes(), QByteArray("\x93\xc8I"));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text,
                 "Only one file is opened at a time: " + asShown(folder.filePath("screen.seq")) +
                     " was opened.");

        // A folder cannot be read: the reason, and the pane as it was.
        answerer.pressOk();
        QVERIFY(drop(left, {folder.path()}));
        // The list was not emptied after the drop of two files, so the refusal is the second
        // entry, at index 1.
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[1].text, QString("There is an error!"));
        QVERIFY2(answerer.seen[1].details.startsWith(asShown(folder.path()) + ": "),
                 qPrintable(answerer.seen[1].details));
        // The refused folder leaves the text from the first drop in place, still cut at 32,767
        // bytes.
        QCOMPARE(left->bytes(), big.left(32767));

        // The chooser's file list drags its files as their paths.
        window->findSave()->File1->setPath(folder.path());
        window->findSave()->File1->setPattern("*.*");
        window->findSave()->show();
        const auto items = window->findSave()->File1->findItems("screen.seq", Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // Asks the model for the data a drag would carry, so no mouse movement is needed.
        // mimeData() returns a new object that the caller owns, hence the unique_ptr.
        std::unique_ptr<QMimeData> dragged(window->findSave()->File1->model()->mimeData(
            {window->findSave()->File1->indexFromItem(items.first())}));
        QCOMPARE(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(folder.filePath("screen.seq"))});
        window->findSave()->hide();
    }

    // An empty source is converted like any other: the old target text goes and its count becomes
    // zero, instead of the command doing nothing.
    void emptySourceEmptiesTarget() {
        right->setBytes("something");
        drive::click(window.get(), "cmdToSEQ");
        QCOMPARE(right->byteLength(), 0);
        QCOMPARE(label(window.get(), "lblPETBytes"), QString(" 0 Bytes"));
    }

    // Checks the window's conversion byte by byte against the rule function, then converts the
    // result back. Neither direction may add or drop a byte, as the positions are compared one to
    // one.
    void everyByteConvertsInBothPanes() {
        const QByteArray fixture = everyByteFixture();
        left->setBytes(fixture);
        drive::click(window.get(), "cmdToSEQ");
        const QByteArray pet = right->bytes();
        QCOMPARE(pet.size(), fixture.size());
        for (qsizetype i = 0; i < fixture.size(); ++i)
            QCOMPARE(std::uint8_t(pet[i]), ToSEQCodeOf(fixture[i]));
        drive::click(window.get(), "cmdFromSEQ");
        const QByteArray back = left->bytes();
        for (qsizetype i = 0; i < fixture.size(); ++i) {
            const int c = std::uint8_t(fixture[i]);
            // The round trip is not exact above 128, where the way back yields the code less 128:
            // 200 returns as 72 and 129 as 1, while 128 itself stays 128.
            QCOMPARE(int(std::uint8_t(back[i])), c <= 128 ? c : c - 128);
        }
    }

    void longPanesConvertWhole_data() {
        QTest::addColumn<int>("length");
        // Opening a file stops at 32,767 bytes, but converting a pane must not. The second length
        // also exceeds 65,535, the largest 16-bit count.
        QTest::newRow("32767") << 32767;
        QTest::newRow("past 16 bits") << 100000;
    }
    void longPanesConvertWhole() {
        QFETCH(int, length);
        QByteArray text(length, 'a');
        // A different last character shows that the conversion reached the end: Z is 90 and must
        // arrive as 90 + 128 = 218.
        text[length - 1] = 'Z';
        left->setBytes(text);
        drive::click(window.get(), "cmdToSEQ");
        QCOMPARE(right->byteLength(), length);
        QCOMPARE(std::uint8_t(right->bytes().back()), std::uint8_t(218));
        QCOMPARE(label(window.get(), "lblPETBytes"), " " + QString::number(length) + " Bytes");
    }

    void exitEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "cmdExit";
        QTest::newRow("menu") << "mnuExit";
        QTest::newRow("frame") << "close";
    }
    void exitEndsTheProgram() {
        QFETCH(QString, how);
        // A second window is open on purpose: each way of leaving must end the program even though
        // the chooser was still showing.
        window->findSave()->show();
        // The exit has to happen inside the event loop, since a quit requested before exec() would
        // have no effect. The zero timer fires once the loop runs, and the captured locals stay
        // valid because exec() does not return before then.
        QTimer::singleShot(0, window.get(), [&] {
            if (how == "cmdExit")
                drive::click(window.get(), "cmdExit");
            else if (how == "mnuExit")
                window->findChild<QAction*>("mnuExit")->trigger();
            else
                window->close();
        });
        // Bounded: a program that does not end is stopped and the test says so.
        QTimer failsafe;
        failsafe.setSingleShot(true);
        // 99 serves as a status the normal exit does not give, so running out of time can be told
        // apart from a proper end with 0.
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        failsafe.start(60000);
        const int status = QCoreApplication::exec();
        QVERIFY2(status != 99, "the program did not end within 60 s of the exit");
        QCOMPARE(status, 0);
    }

private:
    // Kept out of the slots section because Qt Test runs private slots as tests.
    static std::uint8_t ToSEQCodeOf(char c);
};

std::uint8_t MainWindowTest::ToSEQCodeOf(char c) {
    // Plain char may be signed, which would make codes from 128 up negative; the cast restores the
    // range 0 to 255 first.
    return ToSEQCode(std::uint8_t(c));
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
