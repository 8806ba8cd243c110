// The file chooser driven as a user drives it: file buttons, drives, directories, files, the
// word-processor options, the extension box, Done and Cancel.
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "chooser/DirectoryList.h"
#include "chooser/DriveList.h"
#include "chooser/FileList.h"
#include "chooser/StatusBox.h"
#include "chooser/frmFindSave.h"
#include "convert/PatternRule.h"
#include "io/FileLayer.h"
#include "platform/Twips.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

// Drives a live main window and the chooser it owns through clicks, key strokes and property
// writes, then compares the state of both with what a user would see. Qt Test runs init() before
// each test function and data row and cleanup() after it, so each case starts from a new window
// and a freshly filled folder and no state passes between them. The small helpers look controls up
// by object name, open folders and pick files, and a slot ending in _data supplies the rows for
// the slot it is named after. Many cases depend on the order of their clicks, because a file
// button sets up some controls and leaves others as an earlier click left them.
class FileChooserTest : public QObject {
    Q_OBJECT
    TestTree tree;
    // Declared ahead of main, so it is destroyed after the window that was built with it.
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> main;
    // Not owned here: main->findSave() supplies it in init(), and it dangles once main is reset,
    // until the next init() sets it again.
    frmFindSave* chooser = nullptr;

    // Looks up controls by object name, starting from the chooser. The tests also reach Command6,
    // chkWPConvert and lblASCIIBytes this way, none of which are in the layout table. T has to fit
    // the control's real class.
    template <typename T = QWidget> T* get(const char* name) {
        return drive::control<T>(chooser, name);
    }
    void click(const char* name) { drive::click(chooser, name); }
    QString root() const { return tree.path(); }
    // Writes the path property instead of clicking through the rows. setProperty() returns true
    // only for a property the class declares, so the check catches a renamed or missing one. By
    // default a failed QVERIFY returns from this helper alone, and the calling test goes on.
    void openDirectory(const QString& path) { QVERIFY(chooser->Dir1->setProperty("path", path)); }
    // Needs the file to be listed already, so the pattern and the folder must be set first.
    // visualItemRect() answers in viewport coordinates, which is why the click goes to the
    // viewport and not to the list itself.
    void pickFile(const QString& name) {
        auto items = chooser->File1->findItems(name, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(name));
        const QRect r = chooser->File1->visualItemRect(items.first());
        QTest::mouseClick(chooser->File1->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Gives the rows in the order shown, so comparing against it checks sorting as well as
    // filtering.
    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < chooser->File1->count(); ++i)
            names << chooser->File1->item(i)->text();
        return names;
    }

private slots:
    // Each file's content is its own name, so letter.geo holds plain text and no GEOS data, which
    // a later test relies on. The extensions mix upper and lower case to test pattern matching,
    // and sub1 stays empty while sub2 has one child.
    void init() {
        tree.renew();
        QDir dir(tree.path());
        for (const char* name :
             {"a.SEQ", "b.seq", "c.txt", "D.TXT", "noext", "doc.WW5", "letter.geo"})
            QVERIFY(writeFile(dir.filePath(name), name));
        QVERIFY(dir.mkpath("sub1"));
        QVERIFY(dir.mkpath("sub2/inner"));
        QVERIFY(dir.mkpath("Zeta"));
        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
        chooser = main->findSave();
        // Mouse and key events need a window that is really on screen. Only the main window is
        // shown here; the chooser stays hidden until a test or a file button shows it.
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    // The windows go before the folder they may be showing. Resetting main is harmless when a test
    // has already done so.
    void cleanup() {
        main.reset();
        tree.reset();
    }

    void createdHiddenWithItsLoadRule() {
        QVERIFY(!chooser->isVisible());
        QCOMPARE(chooser->objectName(), QString("frmFindSave"));
        QCOMPARE(chooser->windowTitle(), QString());
        QVERIFY(chooser->isWindow());
        QCOMPARE(chooser->size(), QSize(567, 514));
        // The start text is one space, not an empty string. statusText() gives it while the
        // chooser is still hidden; the widget's own text is compared once it has been shown.
        QCOMPARE(chooser->txtTmp->statusText(), QString(" "));
        chooser->show();
        QCOMPARE(chooser->txtTmp->toPlainText(), QString(" "));
        chooser->hide();
        QCOMPARE(get<QLabel>("lblDir")->text(), QDir::toNativeSeparators(QDir::currentPath()));
        QCOMPARE(chooser->Dir1->path(), QDir::toNativeSeparators(QDir::currentPath()));
        // The pattern is set from the start although no row is listed yet, so the first show
        // already filters by it.
        QCOMPARE(chooser->File1->pattern(), QString("*.SEQ"));
        QCOMPARE(chooser->FindSaveMode(), QString());
        // The lists fill when the chooser first shows.
        QCOMPARE(chooser->File1->count(), 0);
        chooser->show();
        QCOMPARE(chooser->Dir1->currentItem()->data(DirectoryList::PathRole).toString(),
                 QDir::toNativeSeparators(QDir::currentPath()));
        chooser->hide();
        // isVisible() is false for every child of a hidden window. isVisibleTo(chooser) instead
        // tells whether the control would appear if the chooser were shown, so it can tell the
        // hidden boxes from the include box here.
        QVERIFY(!get<QComboBox>("cboExtension")->isVisibleTo(chooser));
        QVERIFY(!get<QLineEdit>("txtUtilBox")->isVisibleTo(chooser));
        QVERIFY(get<QCheckBox>("chkInclude")->isVisibleTo(chooser));
        QVERIFY(!get<QLineEdit>("txtSave")->isEnabled());
        QVERIFY(!get<QPlainTextEdit>("txtTmp")->isEnabled());
        QCOMPARE(get<QPlainTextEdit>("txtTmp")->focusPolicy(), Qt::NoFocus);
        for (const char* option :
             {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
            QVERIFY(!get<QRadioButton>(option)->isChecked());
        // The chooser lives as long as the main window and goes with it.
        QPointer<frmFindSave> watch(chooser);
        // QPointer turns null when its object is destroyed, which proves that the main window took
        // the chooser with it. From here on the chooser member dangles, so nothing after this may
        // use it.
        main.reset();
        QVERIFY(watch.isNull());
    }

    // Positions and sizes are in twips, 1/1440 of an inch, which twipsRect turns into pixels; at
    // 96 dpi, 120 twips would be 8 pixels. Rows that give no font size expect 8.25 points. A
    // caption is compared for buttons, labels and the group box, so the empty one on the lists and
    // text boxes checks nothing.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("points");
        auto row = [](const char* name, int l, int t, int w, int h, const char* caption,
                      double points = 8.25) {
            QTest::newRow(name) << QString(name) << twipsRect(l, t, w, h) << QString(caption)
                                << points;
        };
        row("lblFiles", 120, 240, 1215, 255, "Files", 9.75);
        row("File1", 120, 480, 3615, 2625, "");
        row("lblDirectories", 3600, 240, 1215, 255, "Directories:", 9.75);
        // The asterisk marks a text that is not compared, since this label shows the current
        // directory and differs from run to run.
        row("lblDir", 4680, 0, 3735, 495, "*");
        row("Dir1", 3840, 480, 4575, 2565, "");
        row("lblSave", 0, 3120, 3495, 375, "");
        row("txtSave", 120, 3360, 2535, 375, "");
        row("lblDrive", 5280, 3120, 1215, 255, "Drive:", 9.75);
        row("Drive1", 5280, 3360, 3135, 315, "");
        row("txtTmp", 5280, 3720, 3135, 855, "");
        row("txtUtilBox", 4560, 3720, 495, 285, "");
        row("chkInclude", 0, 4080, 1695, 495, "Include extension");
        row("cboExtension", 1560, 4200, 975, 315, "");
        row("cmdDone", 2640, 4080, 1215, 495, "&Done");
        row("cmdCancel", 3960, 4080, 1215, 495, "&Cancel");
        row("Frame1", 360, 5640, 5655, 2055, "Commodore Word Processor", 12);
        row("Option1", 480, 6000, 1455, 495, "Word Writer 5");
        row("Option2", 480, 6480, 1215, 495, "Fleet Systems 2");
        row("Option3", 480, 6960, 1215, 495, "Pocket Writer");
        row("Option4", 2160, 6000, 1215, 495, "PaperClip III");
        row("Option5", 2160, 6480, 1215, 495, "Bank Street Writer");
        row("Option6", 2160, 6960, 1215, 495, "GeoWrite");
        row("cmdHelp", 7320, 6960, 975, 495, "&Help", 9.75);
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        QFETCH(double, points);
        QWidget* w = chooser->findChild<QWidget*>(name);
        QVERIFY(w);
        // The six options must be children of the chooser too, not of Frame1, although they are
        // drawn over it. That keeps all the rectangles in one coordinate system.
        QCOMPARE(w->parentWidget(), chooser);
        QCOMPARE(w->geometry(), place);
        QStringList texts;
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        // A combo box's entries must fit into its width less 26 pixels, the same allowance
        // captionsMeasuredOnceShown() uses. Other widgets pass no texts and a width so large that
        // it sets no limit.
        const int room = qobject_cast<QComboBox*>(w) ? w->width() - 26 : 100000;
        QVERIFY2(drive::fontFitsTable(w, points, texts, room),
                 qPrintable(QString::number(w->font().pointSizeF())));
        if (caption == "*")
            return;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(b->text(), caption);
        if (auto* l = qobject_cast<QLabel*>(w))
            QCOMPARE(l->text(), caption);
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            QCOMPARE(g->title(), caption);
            QVERIFY(g->font().bold() && g->font().italic());
            QCOMPARE(g->font().family(), QString("Myriad Roman"));
        }
        // Picks out the three 9.75-point labels, the headings for files, directories and drive.
        // lblSave at 8.25 points is not checked for italics, and lblDir has already returned
        // above.
        if (name.startsWith("lbl") && points > 9)
            QVERIFY(w->font().italic());
    }

    // The extension box is fitted to its entries, and the frame placed below its title, when the
    // chooser first shows, not before: the fonts they are measured in load only then.
    void captionsMeasuredOnceShown() {
        QComboBox* box = chooser->cboExtension;
        QCOMPARE(box->font().pointSizeF(), 8.25);
        // An ordinary group box with the same font, title and size gives the contents rectangle Qt
        // itself works out, so the expected value follows the installed fonts and needs no fixed
        // numbers.
        QGroupBox plain;
        plain.setFont(chooser->Frame1->font());
        plain.setTitle(chooser->Frame1->title());
        plain.setGeometry(chooser->Frame1->geometry());
        chooser->show();
        QCOMPARE(chooser->Frame1->contentsRect(), plain.contentsRect());
        // The size was exactly 8.25 before the show, so a smaller one now proves that the fitting
        // ran on showing. The loop below then measures each entry in the reduced font.
        QVERIFY(box->font().pointSizeF() < 8.25);
        const QFontMetrics metrics(box->font());
        for (int i = 0; i < box->count(); ++i)
            QVERIFY2(metrics.horizontalAdvance(box->itemText(i)) <= box->width() - 26,
                     qPrintable(box->itemText(i)));
    }

    void focusOrder() {
        // txtSave starts disabled and cboExtension starts hidden, yet both keep a place in the
        // chain. txtTmp takes no focus and so has none. The chain is read from Drive1 for as many
        // steps as there are names here.
        const QStringList order = {"Drive1",  "cmdDone",    "cmdCancel",    "Dir1",    "File1",
                                   "txtSave", "chkInclude", "cboExtension", "cmdHelp", "Option1",
                                   "Option2", "Option3",    "Option4",      "Option5", "Option6"};
        // The extension box is hidden until a mode shows it, and keeps its place.
        QCOMPARE(drive::focusChain(chooser->findChild<QWidget*>(order.first()), order.size(), true),
                 order);
    }

    // Each file button in turn, from the start state, as the configuring table gives it.
    void fileButtonsConfigure_data() {
        // The mode numbers do not follow the button numbers: Command5 gives mode 4 and Command6
        // gives mode 3. Both save rows enable the name box, "open ascii" shows it disabled and
        // "open seq" hides it. listIndex is the row of the extension box that the button selects
        // when no option has been chosen.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("nameVisible");
        QTest::addColumn<bool>("nameEnabled");
        QTest::addColumn<bool>("includeVisible");
        QTest::addColumn<bool>("extensionVisible");
        QTest::addColumn<int>("listIndex");
        QTest::addColumn<QString>("mode");
        QTest::newRow("save ascii")
            << "Command3"
            << "Save ASCII"
            << "Enter file name (no extension)" << true << true << true << false << 3 << "1";
        QTest::newRow("save seq") << "Command4"
                                  << "Save PETASCII/SEQ"
                                  << "Enter file name (no extension)" << true << true << true
                                  << false << 3 << "2";
        QTest::newRow("open ascii") << "Command5"
                                    << "Open ASCII/TXT file..."
                                    << "" << true << false << false << true << 2 << "4";
        QTest::newRow("open seq") << "Command6"
                                  << "Open PETASCII/SEQ file..."
                                  << "" << false << false << false << true << 3 << "3";
    }
    void fileButtonsConfigure() {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, nameVisible);
        QFETCH(bool, nameEnabled);
        QFETCH(bool, includeVisible);
        QFETCH(bool, extensionVisible);
        QFETCH(int, listIndex);
        QFETCH(QString, mode);
        // Ticked beforehand, so that finding it cleared afterwards shows the button did it.
        get<QCheckBox>("chkInclude")->setChecked(true);
        click(button.toLatin1());
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->windowTitle(), caption);
        QCOMPARE(get<QLabel>("lblSave")->text(), hint);
        QCOMPARE(get<QLineEdit>("txtSave")->isVisible(), nameVisible);
        QCOMPARE(get<QLineEdit>("txtSave")->isEnabled(), nameEnabled);
        QVERIFY(!get<QCheckBox>("chkInclude")->isChecked());
        QCOMPARE(get<QCheckBox>("chkInclude")->isVisible(), includeVisible);
        QCOMPARE(get<QComboBox>("cboExtension")->isVisible(), extensionVisible);
        QCOMPARE(get<QComboBox>("cboExtension")->currentIndex(), listIndex);
        // The mode is kept as text in this box, which stays hidden throughout.
        QCOMPARE(get<QLineEdit>("txtUtilBox")->text(), mode);
        QVERIFY(!get<QLineEdit>("txtUtilBox")->isVisible());
    }

    void includeCheckBoxFollowsOpenAndSaveSeq() {
        // Command5 hides the include box and Command3 does not bring it back, while Command4 does.
        // Command3 leaves the box as it finds it, so the "save ascii" row in the table holds from
        // the start state but not after an open.
        click("Command5");
        click("Command3");
        QVERIFY(!get<QCheckBox>("chkInclude")->isVisible());
        click("Command4");
        click("Command3");
        QVERIFY(get<QCheckBox>("chkInclude")->isVisible());
        // A click shows the extension box, whether it ticks the box or clears it.
        click("chkInclude");
        QVERIFY(get<QComboBox>("cboExtension")->isVisible());
        // Hidden by hand, so that the next click has to show it again; otherwise it would still be
        // visible from the first click.
        get<QComboBox>("cboExtension")->hide();
        click("chkInclude");
        QVERIFY(!get<QCheckBox>("chkInclude")->isChecked());
        QVERIFY(get<QComboBox>("cboExtension")->isVisible());
    }

    void optionsSelectTheirPatterns_data() {
        // The indexes do not follow the option order: Option2 selects entry 7 and Option3 entry 4.
        // GeoWrite has two patterns in one string, parted by a semicolon.
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("Word Writer 5") << "Option1" << 1 << "*.WW5";
        QTest::newRow("Fleet Systems 2") << "Option2" << 7 << "*.FS2";
        QTest::newRow("Pocket Writer") << "Option3" << 4 << "*.PWR";
        QTest::newRow("PaperClip III") << "Option4" << 5 << "*.PC3";
        QTest::newRow("Bank Street Writer") << "Option5" << 8 << "*.BSW";
        QTest::newRow("GeoWrite") << "Option6" << 6 << "*.GEO;*.CVT";
    }
    void optionsSelectTheirPatterns() {
        QFETCH(QString, option);
        QFETCH(int, index);
        QFETCH(QString, pattern);
        click("Command3"); // the options act with the extension box hidden too
        click(option.toLatin1());
        QCOMPARE(get<QComboBox>("cboExtension")->currentIndex(), index);
        QCOMPARE(chooser->File1->pattern(), pattern);
        // Every later "Open PETASCII/SEQ" selects the option's entry, with or without the
        // word-processor box.
        click("Command6");
        // Without an option, Command6 selects entry 3; a chosen option replaces that with its own
        // entry. For Option1 the index stays at 1 here and again after the word-processor box is
        // ticked.
        QCOMPARE(get<QComboBox>("cboExtension")->currentIndex(), index);
        QCOMPARE(chooser->FindSaveMode(), QString("3"));
        click("chkWPConvert");
        click("Command6");
        QCOMPARE(get<QComboBox>("cboExtension")->currentIndex(), index);
        // Ticking chkWPConvert turns the same button from mode 3 into mode 5 and changes its
        // caption.
        QCOMPARE(chooser->FindSaveMode(), QString("5"));
        QCOMPARE(get<QPushButton>("Command6")->text(), QString("Open C= Document"));
    }

    void typedExtensionSetsPattern() {
        click("Command5");
        auto* box = get<QComboBox>("cboExtension");
        box->lineEdit()->selectAll();
        // The old text is selected first, so the first key replaces it. Keys arrive one at a time,
        // so the box passes through partial texts such as "(*.g" before the closing parenthesis
        // completes the pattern.
        QTest::keyClicks(box->lineEdit(), "(*.geo)");
        QCOMPARE(chooser->File1->pattern(), QString("*.geo"));
        // Typing on past the pattern's parentheses into a text without ")" keeps the pattern.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), "doc");
        QCOMPARE(chooser->File1->pattern(), QString("*.geo"));
    }

    void fileListShowsMatchingFilesOnly() {
        click("Command6");
        openDirectory(root());
        QCOMPARE(get<QLabel>("lblDir")->text(), QDir::toNativeSeparators(root()));
        QCOMPARE(chooser->File1->path(), QDir::toNativeSeparators(root()));
        // Command6 has selected entry 3, whose pattern matches without regard to letter case, so
        // both a.SEQ and b.seq appear.
        QCOMPARE(listed(), QStringList({"a.SEQ", "b.seq"}));
        get<QComboBox>("cboExtension")->setCurrentIndex(2);
        QCOMPARE(listed(), QStringList({"c.txt", "D.TXT"}));
        get<QComboBox>("cboExtension")->setCurrentIndex(0);
        // Entry 0 lists all seven files, including the one without an extension, and leaves out
        // the three folders. The order ignores case, so D.TXT comes between c.txt and doc.WW5.
        QCOMPARE(listed(), QStringList({"a.SEQ", "b.seq", "c.txt", "D.TXT", "doc.WW5", "letter.geo",
                                        "noext"}));
    }

    // One reading of a folder lists its folders and files in QDir's name order, letter case
    // aside; a change made between two listings shows in the second.
    void bigFoldersListInOnePass() {
        QTemporaryDir folder;
        const QStringList names = {"B.seq",   "a.seq",  "_x.seq",     "\u00c4.seq",
                                   "Z.SEQ",   "z.seq",  "10.seq",     "9.seq",
                                   "a b.seq", "ab.txt", ".hidden.seq"};
        for (const QString& name : names)
            QVERIFY(writeFile(folder.filePath(name), "x"));
        for (const char* sub : {"Sub", "other", "\u00e9t\u00e9"})
            QVERIFY(QDir(folder.path()).mkdir(QString::fromUtf8(sub)));
        click("Command6");
        get<QComboBox>("cboExtension")->setCurrentIndex(0);
        openDirectory(folder.path());
        // The expected order comes from QDir itself, since where the umlaut, underscore, space and
        // digits sort is its affair. Its Files filter skips hidden entries, so .hidden.seq must be
        // missing from the list as well.
        QCOMPARE(listed(),
                 QDir(folder.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
        QStringList folders;
        // The current row is the open folder and the rows below it are its subfolders. Their texts
        // carry leading spaces for the indent, so they are trimmed before comparing.
        for (int i = chooser->Dir1->currentRow() + 1; i < chooser->Dir1->count(); ++i)
            folders << chooser->Dir1->item(i)->text().trimmed();
        QCOMPARE(folders,
                 QDir(folder.path())
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
        // Equal row heights let the view measure one item and use that size for the rest, which
        // matters in a folder with many entries.
        QVERIFY(chooser->File1->uniformItemSizes() && chooser->Dir1->uniformItemSizes());

        QVERIFY(writeFile(folder.filePath("new.seq"), "x"));
        // Setting the pattern makes the list read the folder again, so the file written a moment
        // ago turns up although the path has not changed.
        chooser->File1->setPattern("*.seq");
        QVERIFY(listed().contains("new.seq"));
#ifdef Q_OS_WIN
        // Names that differ only in case (Z.SEQ, z.seq) are one file there.
        QCOMPARE(listed().size(), 9);
#else
        // Nine of the first eleven files remain, as ab.txt does not match and .hidden.seq is
        // hidden, and new.seq makes ten.
        QCOMPARE(listed().size(), 10);
#endif
    }

    void directoryListShowsPathAndSubdirectories() {
        click("Command3");
        openDirectory(QDir(root()).filePath("sub2"));
        const DirectoryList* dirs = chooser->Dir1;
        QStringList paths;
        for (int i = 0; i < dirs->count(); ++i)
            paths << dirs->item(i)->data(DirectoryList::PathRole).toString();
        QCOMPARE(paths.first(), QDir::toNativeSeparators(QDir::rootPath()));
        const QString sub2 = QDir::toNativeSeparators(QDir(root()).filePath("sub2"));
        // sub2 has a single child, so the last two rows are sub2 and inner. The open folder is the
        // current row, and the rows above it lead down from the root.
        QCOMPARE(paths.at(paths.size() - 2), sub2);
        QCOMPARE(paths.last(), QDir::toNativeSeparators(QDir(root()).filePath("sub2/inner")));
        QCOMPARE(dirs->currentItem()->data(DirectoryList::PathRole).toString(), sub2);
        // Deeper entries are indented further.
        QVERIFY(
            dirs->item(dirs->count() - 1)
                ->text()
                .startsWith(
                    dirs->item(dirs->count() - 2)->text().section(QRegularExpression("\\S"), 0, 0) +
                    "  "));

        // A single click only highlights; a double-click opens.
        openDirectory(root());
        // Matches the end of the text because the row starts with its indent; an exact match would
        // find nothing.
        const auto found = dirs->findItems("sub1", Qt::MatchEndsWith);
        QVERIFY(!found.isEmpty());
        const QRect r = dirs->visualItemRect(found.first());
        QTest::mouseClick(chooser->Dir1->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(dirs->path(), QDir::toNativeSeparators(root()));
        QTest::mouseDClick(chooser->Dir1->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(dirs->path(), QDir::toNativeSeparators(QDir(root()).filePath("sub1")));
        QCOMPARE(get<QLabel>("lblDir")->text(), dirs->path());
        // sub1 was created empty, so no file can match, whatever the pattern.
        QVERIFY(listed().isEmpty());
        // Enter on the highlighted parent opens it.
        chooser->Dir1->setCurrentRow(chooser->Dir1->count() - 2);
        chooser->Dir1->setFocus();
        QTest::keyClick(chooser->Dir1, Qt::Key_Return);
        QCOMPARE(dirs->path(), QDir::toNativeSeparators(root()));
    }

    void aDirectoryThatIsGoneShowsTheErrorAndStays() {
        click("Command3");
        openDirectory(root());
        const auto found = chooser->Dir1->findItems("sub1", Qt::MatchEndsWith);
        QVERIFY(!found.isEmpty());
        // Removed after the list was filled, so the row is still there to click although its
        // folder no longer exists.
        QVERIFY(QDir(root()).rmdir("sub1"));
        ModalAnswerer answerer;
        // The answer has to be set up before the clicks: a modal box would otherwise hold up the
        // test.
        answerer.pressOk();
        const QRect r = chooser->Dir1->visualItemRect(found.first());
        QTest::mouseClick(chooser->Dir1->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(chooser->Dir1->viewport(), Qt::LeftButton, {}, r.center());
        // The count covers the single click and the double-click together, so just one of them may
        // raise a message.
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
        QCOMPARE(chooser->Dir1->path(), QDir::toNativeSeparators(root()));
        QVERIFY(chooser->isVisible());
    }

    void pickingAFileFillsTheNameBoxEvenHidden() {
        click("Command6");
        openDirectory(root());
        QVERIFY(!get<QLineEdit>("txtSave")->isVisible());
        pickFile("b.seq");
        QCOMPARE(get<QLineEdit>("txtSave")->text(), QString("b.seq"));
        QCOMPARE(chooser->File1->property("fileName").toString(), QString("b.seq"));
        // Setting the property has the same effect on the name box as clicking the row.
        chooser->File1->setProperty("fileName", "a.SEQ");
        QCOMPARE(get<QLineEdit>("txtSave")->text(), QString("a.SEQ"));
        // Changing the directory keeps the name.
        openDirectory(QDir(root()).filePath("sub1"));
        QCOMPARE(get<QLineEdit>("txtSave")->text(), QString("a.SEQ"));
    }

    void doneWithAnEmptyNameOnlyResets_data() {
        QTest::addColumn<QString>("button");
        for (const char* b : {"Command3", "Command4", "Command5", "Command6"})
            QTest::newRow(b) << QString(b);
    }
    void doneWithAnEmptyNameOnlyResets() {
        QFETCH(QString, button);
        openDirectory(root());
        const QStringList before = QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        main->txtLeftPane->setBytes("abc");
        // Ticked and filled in beforehand, so that the checks after Done can tell a real reset
        // from a value that was never set.
        click("chkWPConvert");
        click(button.toLatin1());
        ModalAnswerer answerer;
        click("cmdDone");
        // No answer was prepared and none may be needed, as an empty name is not treated as an
        // error. The folder comparison at the end shows that no file was written either.
        QCOMPARE(answerer.seen.size(), 0);
        QVERIFY(!chooser->isVisible());
        QCOMPARE(chooser->FindSaveMode(), QString());
        QCOMPARE(get<QLabel>("lblSave")->text(), QString());
        QVERIFY(!get<QLineEdit>("txtSave")->isEnabled());
        QVERIFY(!get<QComboBox>("cboExtension")->isVisibleTo(chooser));
        QVERIFY(!get<QCheckBox>("chkWPConvert")->isChecked());
        QCOMPARE(get<QPushButton>("Command6")->text(), QString("Open PETASCII/SEQ"));
        // The label counts the three bytes put into the left pane above; the right pane was left
        // alone and its label stays empty.
        QCOMPARE(get<QLabel>("lblASCIIBytes")->text(), QString(" 3 Bytes"));
        QCOMPARE(get<QLabel>("lblPETBytes")->text(), QString());
        QCOMPARE(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void doneResetKeepsNameStatusIncludeListAndOption() {
        click("Option6");
        click("Command4");
        // A name is present here, unlike in the test above, so Done goes beyond the empty-name
        // case. The checks cover what outlives its reset.
        QTest::keyClicks(get<QLineEdit>("txtSave"), "name");
        click("chkInclude");
        openDirectory(QDir(root()).filePath("sub1"));
        click("cmdDone");
        QCOMPARE(get<QLineEdit>("txtSave")->text(), QString("name"));
        QVERIFY(get<QCheckBox>("chkInclude")->isChecked());
        // Still the entry Option6 selected, not the entry 3 that Command4 selects from the start
        // state.
        QCOMPARE(get<QComboBox>("cboExtension")->currentIndex(), 6);
        QVERIFY(get<QRadioButton>("Option6")->isChecked());
        QCOMPARE(chooser->Dir1->path(), QDir::toNativeSeparators(QDir(root()).filePath("sub1")));
    }

    void wordProcessorModeWithAnotherOptionLeavesThePetsciiPane() {
        openDirectory(root());
        click("Option6");
        click("chkWPConvert");
        // The option has set the pattern to *.GEO;*.CVT, so letter.geo is listed and can be
        // picked.
        click("Command6");
        QCOMPARE(chooser->FindSaveMode(), QString("5"));
        pickFile("letter.geo");
        // Each pane gets its own content, so that a swap or an overwrite of either would show.
        main->txtRightPane->setBytes("keep");
        main->txtLeftPane->setBytes("left");
        // The file holds no GEOS file: the GeoWrite import refuses it, and no pane changes.
        ModalAnswerer answerer;
        answerer.pressOk();
        click("cmdDone");
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("keep"));
        QCOMPARE(main->txtLeftPane->bytes(), QByteArray("left"));
        // A failed import still closes the chooser and clears the word-processor box; it does not
        // stay open for another try.
        QVERIFY(!chooser->isVisible());
        QVERIFY(!get<QCheckBox>("chkWPConvert")->isChecked());
    }

    void cancelHidesAndKeepsTheRest() {
        click("chkWPConvert");
        click("Command3");
        // Typed while Command3 has the name box enabled. The next click, on Command6, hides that
        // box, so the name could not be typed after it.
        QTest::keyClicks(get<QLineEdit>("txtSave"), "draft");
        click("Command6");
        QCOMPARE(chooser->FindSaveMode(), QString("5"));
        click("cmdCancel");
        QVERIFY(!chooser->isVisible());
        QCOMPARE(get<QLabel>("lblSave")->text(), QString());
        QVERIFY(!get<QLineEdit>("txtSave")->isEnabled());
        QVERIFY(!get<QComboBox>("cboExtension")->isVisibleTo(chooser));
        // Done empties the mode, but Cancel keeps it, along with the name, the ticked box and the
        // changed button caption.
        QCOMPARE(chooser->FindSaveMode(), QString("5"));
        QCOMPARE(get<QLineEdit>("txtSave")->text(), QString("draft"));
        QVERIFY(get<QCheckBox>("chkWPConvert")->isChecked());
        QCOMPARE(get<QPushButton>("Command6")->text(), QString("Open C= Document"));
        QCOMPARE(get<QLabel>("lblASCIIBytes")->text(), QString());
    }

    // The close box resets the hint and the boxes as Cancel does, and keeps the rest.
    // The disabled status box's text reads at 4.5:1 or more against its background.
    void theStatusBoxIsReadable() {
        // Turns a colour into its relative luminance: each channel is converted from sRGB to
        // linear light and then weighted. The weights add up to 1, so black gives 0 and white
        // gives 1.
        auto luminance = [](QColor c) {
            auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        const QPalette colors = get<QPlainTextEdit>("txtTmp")->palette();
        // Reads the Disabled colour group because the box is disabled from the start, and those
        // are the colours it is painted in.
        const double text = luminance(colors.color(QPalette::Disabled, QPalette::Text));
        const double back = luminance(colors.color(QPalette::Disabled, QPalette::Base));
        // Putting the lighter colour on top makes the ratio independent of which one is the text.
        // Black on white gives 1.05 / 0.05 = 21, and two equal colours give 1.
        const double contrast = (std::max(text, back) + 0.05) / (std::min(text, back) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }

    // The close box resets the hint and the boxes as Cancel does, and keeps the rest.
    void closingThroughTheFrameHidesAndKeepsState() {
        click("Command3");
        QTest::keyClicks(get<QLineEdit>("txtSave"), "kept");
        click("chkInclude");
        chooser->close();
        QVERIFY(!chooser->isVisible());
        QCOMPARE(get<QLabel>("lblSave")->text(), QString());
        QVERIFY(!get<QLineEdit>("txtSave")->isEnabled());
        QVERIFY(!get<QComboBox>("cboExtension")->isVisibleTo(chooser));
        // The mode and the nine extension entries outlive the close, so the same chooser can be
        // opened again below with the typed name still in it.
        QCOMPARE(chooser->FindSaveMode(), QString("1"));
        QCOMPARE(get<QComboBox>("cboExtension")->count(), 9);
        click("Command5");
        QVERIFY(chooser->isVisible());
        QCOMPARE(get<QLineEdit>("txtSave")->text(), QString("kept"));
        QCOMPARE(get<QLabel>("lblSave")->text(), QString());
    }

    void aDriveThatCannotBeEnteredShowsTheError() {
        openDirectory(root());
        const QString before = chooser->Dir1->path();
        const QString driveBefore = chooser->Drive1->drive();
        ModalAnswerer answerer;
        answerer.pressOk();
        // The message appears during this call, so the answer is prepared before it. The path lies
        // in the test folder but was never created, so it cannot be entered.
        chooser->Drive1->setProperty("drive", QDir(root()).filePath("gone-drive"));
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("There is an error!"));
        QCOMPARE(answerer.seen[0].title, QString("Error"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
        QCOMPARE(chooser->Dir1->path(), before);
        QCOMPARE(chooser->Drive1->drive(), driveBefore);
        // The drive shown must also be the one the directory list is on, so that the two do not
        // drift apart after a failed change.
        QCOMPARE(chooser->Drive1->drive(),
                 DriveList::driveOf(chooser->Drive1->drives(), chooser->Dir1->path()));
    }

    void drivesStartWithTheRootAndMoveTheDirectoryList() {
        const QStringList drives = chooser->Drive1->drives();
        QVERIFY(!drives.isEmpty());
#ifndef Q_OS_WIN
        QCOMPARE(drives.first(), QString("/"));
#endif
        openDirectory(root());
        // The list stands in the test folder beforehand, so arriving at the drive's own path shows
        // a real move, and the path label has to follow it.
        chooser->Drive1->setProperty("drive", drives.first());
        QCOMPARE(chooser->Dir1->path(), drives.first());
        QCOMPARE(get<QLabel>("lblDir")->text(), drives.first());
    }

    void fileButtonBringsAnOpenChooserToTheFront() {
        click("Command3");
        QVERIFY(chooser->isVisible());
        // Clicked while the chooser is still open, which works because it is not modal. The same
        // window is set up afresh for the new mode; the word-processor box is clear, so that is 3
        // and not 5.
        click("Command6");
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->windowTitle(), QString("Open PETASCII/SEQ file..."));
        QCOMPARE(chooser->FindSaveMode(), QString("3"));
        QVERIFY(!chooser->isModal());
    }
};

// Creates a full QApplication, which widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FileChooserTest)
#include "tst_file_chooser.moc"
