// Drives the whole program at random, as a user might, and checks after every step what must
// always hold. The seed is printed; TEXTCONVERT_SEED replays a run, TEXTCONVERT_STEPS sets its
// length.
#include "ModalAnswerer.h"
#include "chooser/DirectoryList.h"
#include "chooser/DriveList.h"
#include "chooser/FileList.h"
#include "chooser/frmFindSave.h"
#include "convert/NumberText.h"
#include "convert/SaveExtension.h"
#include "convert/WW5Filter.h"
#include "help/frmAbout.h"
#include "help/frmFindSave_Help.h"
#include "help/frmHelp.h"
#include "io/ChosenDirectory.h"
#include "io/FileLayer.h"
#include "prefs/frmTextConvColors.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class RandomUseTest : public QObject {
    Q_OBJECT
    QRandomGenerator random;
    std::unique_ptr<QTemporaryDir> sandbox;
    QString tree;
    QStringList directories;
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> main;
    std::unique_ptr<ModalAnswerer> answerer;
    int errorsSeen() const {
        int n = 0;
        for (const ModalAnswerer::Seen& box : answerer->seen)
            n += box.text == QLatin1String("There is an error!");
        return n;
    }
    QString step;
    QMap<QString, int> verified; // what the run checked, for its summary line

    int pick(int n) { return int(random.bounded(n)); }
    QByteArray randomBytes(int maxLength) {
        QByteArray bytes(pick(maxLength + 1), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(pick(256));
        return bytes;
    }
    QString randomName() {
        static const QString alphabet = QStringLiteral("abcXYZ019 ._-()*#%:;,'\u00e9");
        if (pick(15) == 0)
            return QString(300, QLatin1Char('n')); // longer than the file system allows
        if (pick(15) == 0)
            return QStringLiteral("shelf"); // "shelf.txt" and "shelf.seq" are directories
        if (pick(15) == 0)
            return QStringLiteral("docs"); // a directory where a file is expected
        QString name;
        for (int i = 1 + pick(10); i > 0; --i)
            name += alphabet.at(pick(int(alphabet.size())));
        return name;
    }
    void fail(const QString& what) {
        QFAIL(qPrintable(QStringLiteral("step %1: %2").arg(step, what)));
    }

    frmFindSave* chooser() const { return main->findSave(); }

    void clickMainButton() {
        const char* names[] = {"cmdFromSEQ",   "cmdToSEQ",     "Command5",      "Command3",
                               "cmdClearLeft", "cmdClearAll",  "cmdClearRight", "Command4",
                               "Command6",     "cmdPaneBytes", "chkWPConvert",  "cmdExit"};
        const char* name = names[pick(12)];
        step = QString::fromLatin1(name);
        const QByteArray leftBefore = main->txtLeftPane->bytes();
        const QByteArray rightBefore = main->txtRightPane->bytes();
        const QString asciiBefore = main->lblASCIIBytes->text();
        const QString petBefore = main->lblPETBytes->text();
        QTest::mouseClick(main->findChild<QAbstractButton*>(name), Qt::LeftButton);
        const QString asciiNow = main->lblASCIIBytes->text();
        const QString petNow = main->lblPETBytes->text();
        const QString leftCount = ByteCountCaption(main->txtLeftPane->byteLength());
        const QString rightCount = ByteCountCaption(main->txtRightPane->byteLength());
        const QByteArray name8(name);
        if (name8 == "cmdToSEQ") {
            if (petNow != rightCount || asciiNow != asciiBefore)
                fail("count labels after >>>");
            if (main->txtRightPane->byteLength() != leftBefore.size())
                fail(">>> changed the length");
        } else if (name8 == "cmdFromSEQ") {
            if (asciiNow != leftCount || petNow != petBefore)
                fail("count labels after <<<");
            if (main->txtLeftPane->byteLength() != rightBefore.size())
                fail("<<< changed the length");
        } else if (name8 == "cmdPaneBytes" || name8 == "cmdClearAll") {
            if (asciiNow != leftCount || petNow != rightCount)
                fail("count labels after counting or clearing");
        } else if (name8 == "cmdClearLeft") {
            if (asciiNow != "0 Bytes" || petNow != petBefore ||
                main->txtRightPane->bytes() != rightBefore)
                fail("Clear Left Pane");
        } else if (name8 == "cmdClearRight") {
            if (petNow != rightCount || asciiNow != asciiBefore ||
                main->txtLeftPane->bytes() != leftBefore)
                fail("Clear Right Pane");
        } else if (asciiNow != asciiBefore || petNow != petBefore) {
            fail("a command that sets no count label changed one");
        }
    }

    void triggerMenu() {
        const QList<QAction*> actions = {main->mnuColors,  main->FontLeft,    main->FontRight,
                                         main->FSLeftPane, main->FSRightPane, main->PrintFile,
                                         main->mnuExit,    main->Help,        main->mnuAbout};
        QAction* action = actions[pick(int(actions.size()))];
        step = action->objectName();
        action->trigger();
    }

    void editPane() {
        BytePane* pane = pick(2) ? main->txtLeftPane : main->txtRightPane;
        const QString countBefore = main->lblASCIIBytes->text() + main->lblPETBytes->text();
        switch (pick(5)) {
        case 0: {
            step = "type";
            pane->setFocus();
            QString text;
            for (int i = pick(20); i > 0; --i)
                text += QChar(32 + pick(95));
            QTest::keyClicks(pane, text);
            if (pick(3) == 0)
                QTest::keyClick(pane, Qt::Key_Return);
            break;
        }
        case 1: {
            step = "paste";
            const QByteArray pasted = randomBytes(200);
            QApplication::clipboard()->setText(QString::fromLatin1(pasted));
            pane->selectAll();
            pane->paste();
            if (pane->bytes() != pasted)
                fail("a paste from another program changed bytes");
            break;
        }
        case 3: {
            // Copy or cut a random part of one pane and paste it over a random part of the
            // other: the result is exactly the splice.
            step = "copy between panes";
            BytePane* other = pane == main->txtLeftPane ? main->txtRightPane : main->txtLeftPane;
            const QByteArray source = pane->bytes();
            const int from = pick(int(source.size()) + 1);
            const int to = from + pick(int(source.size()) - from + 1);
            pane->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
            const bool cutting = pick(2) == 0;
            if (cutting)
                pane->cut();
            else
                pane->copy();
            const QByteArray target = other->bytes();
            const int at = pick(int(target.size()) + 1);
            const int until = at + pick(int(target.size()) - at + 1);
            other->SendScintilla(QsciScintillaBase::SCI_SETSEL, at, until);
            other->paste();
            const QByteArray piece = source.mid(from, to - from);
            if (from != to && other->bytes() != target.left(at) + piece + target.mid(until))
                fail("copy and paste between the panes changed bytes");
            if (cutting && pane->bytes() != source.left(from) + source.mid(to))
                fail("cut left the wrong bytes");
            break;
        }
        case 2:
            step = "set bytes";
            pane->setBytes(randomBytes(pick(10) == 0 ? 40000 : 300));
            break;
        default:
            step = "select all and delete";
            pane->selectAll();
            QTest::keyClick(pane, Qt::Key_Delete);
        }
        if (main->lblASCIIBytes->text() + main->lblPETBytes->text() != countBefore)
            fail("editing a pane refreshed a count label");
    }

    void useChooser() {
        frmFindSave* c = chooser();
        if (!c->isVisible()) {
            // A hidden chooser takes no clicks: open it with one of the file buttons.
            const char* buttons[] = {"Command3", "Command4", "Command5", "Command6"};
            step = QString::fromLatin1(buttons[pick(4)]);
            QTest::mouseClick(main->findChild<QAbstractButton*>(step), Qt::LeftButton);
            if (!c->isVisible())
                fail("a file button did not show the chooser");
            return;
        }
        switch (pick(9)) {
        case 0:
            step = "open directory";
            (void)c->Dir1->setPath(directories[pick(int(directories.size()))]);
            break;
        case 1:
            step = "pick file";
            if (c->File1->count())
                c->File1->setCurrentRow(pick(c->File1->count()));
            break;
        case 2:
            step = "type name";
            if (c->txtSave->isEnabled() && c->txtSave->isVisible()) {
                c->txtSave->clear();
                const QString name = randomName();
                // QTest types ASCII only; other letters arrive as an input method would send them.
                if (name.toLatin1() == name.toUtf8())
                    QTest::keyClicks(c->txtSave, name);
                else
                    c->txtSave->insert(name);
            }
            break;
        case 3:
            step = "extension";
            if (pick(3))
                c->cboExtension->setCurrentIndex(pick(9));
            else
                c->cboExtension->setEditText(randomName());
            break;
        case 4:
            step = "option";
            QTest::mouseClick(
                c->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(1 + pick(6))),
                Qt::LeftButton);
            break;
        case 5:
            step = "include";
            if (c->chkInclude->isVisible())
                QTest::mouseClick(c->chkInclude, Qt::LeftButton);
            break;
        case 6:
            step = "drive";
            c->Drive1->setDrive(c->Drive1->drives().value(pick(int(c->Drive1->count()))));
            break;
        case 7:
            step = "cancel";
            QTest::mouseClick(c->cmdCancel, Qt::LeftButton);
            break;
        default:
            done();
        }
    }

    // Done, with what it must have done checked against the files before and after.
    void done() {
        frmFindSave* c = chooser();
        step = "done mode " + c->FindSaveMode();
        if (!c->Dir1->path().startsWith(tree))
            (void)c->Dir1->setPath(tree); // saves stay inside the sandbox
        const QString mode = c->txtSave->text().isEmpty() ? QString("0") : c->FindSaveMode();
        const QString base = ChosenDirectory(c->Dir1->path()) + c->txtSave->text();
        QString target = base;
        if (mode == "1")
            target += c->chkInclude->isChecked()
                          ? saveExtensionFromBox(c->cboExtension->currentText())
                          : QStringLiteral(".txt");
        if (mode == "2" && !c->chkInclude->isChecked())
            target += QStringLiteral(".seq");
        const bool existed = QFileInfo(target).isFile();
        const QByteArray before = fileBytes(target);
        const QByteArray left = main->txtLeftPane->bytes();
        const QByteArray right = main->txtRightPane->bytes();
        const QString petBefore = main->lblPETBytes->text();
        const bool importing = mode == "5" && c->Option1->isChecked();
        const int errorsBefore = errorsSeen();

        QTest::mouseClick(c->cmdDone, Qt::LeftButton);

        const bool failed = errorsSeen() > errorsBefore;
        ++verified[failed ? "refused " + mode : "done " + mode + (importing ? " import" : "")];
        if (c->isVisible() || !c->FindSaveMode().isEmpty() || main->chkWPConvert->isChecked())
            fail("Done did not reset the chooser");
        if (main->lblASCIIBytes->text() != ByteCountCaption(main->txtLeftPane->byteLength()))
            fail("Done did not refresh the ASCII count");
        if (failed) {
            if (main->txtLeftPane->bytes() != left || main->txtRightPane->bytes() != right)
                fail("a refused operation changed a pane");
            if (existed && fileBytes(target) != before)
                fail("a refused save changed the old file");
            if (main->lblPETBytes->text() != petBefore)
                fail("a refused operation changed the PETSCII count");
            return;
        }
        if (mode == "1" && fileBytes(target) != left + "\r\n")
            fail("the text file does not hold the left pane and CR LF: " + target);
        if (mode == "2" && fileBytes(target) != right + "\r\n")
            fail("the SEQ file does not hold the right pane and CR LF: " + target);
        if (mode == "3" || mode == "4" || importing) {
            const QByteArray first = before.left(32767);
            if (!QFileInfo(base).isFile())
                fail("a read left no file behind");
            if (mode == "4" && main->txtLeftPane->bytes() != first)
                fail("the left pane does not hold the file's first bytes");
            if (mode == "3" && main->txtRightPane->bytes() != first)
                fail("the right pane does not hold the file's first bytes");
            if (importing && main->txtRightPane->bytes() != filterWW5Document(first))
                fail("the import does not hold the filtered document");
            if (mode != "4" &&
                main->lblPETBytes->text() != ByteCountCaption(main->txtRightPane->byteLength()))
                fail("the PETSCII count after a read");
        }
        if (mode != "3" && mode != "4" && !importing && main->txtRightPane->bytes() != right)
            fail("Done changed the right pane without reading");
    }

    void useOtherWindows() {
        if (frmTextConvColors* colors = main->colorsWindow(); colors && colors->isVisible()) {
            step = "colours";
            const char* ticks[] = {"chkBack",       "chkTxt",  "chkLeftPane", "chkRightPane",
                                   "optBackground", "optText", "cmdOk",       "cmdCancel"};
            switch (pick(3)) {
            case 0:
                QTest::mouseClick(colors->findChild<QAbstractButton*>(ticks[pick(8)]),
                                  Qt::LeftButton);
                break;
            case 1: {
                QScrollBar* bars[] = {colors->hsRed, colors->hsGreen, colors->hsBlue};
                bars[pick(3)]->triggerAction(pick(2) ? QAbstractSlider::SliderSingleStepAdd
                                                     : QAbstractSlider::SliderToMaximum);
                break;
            }
            default:
                colors->close();
            }
            return;
        }
        if (frmAbout* about = main->aboutWindow(); about && about->isVisible()) {
            step = "about";
            QTest::mouseClick(pick(2) ? about->cmdSysInfo : about->cmdOK, Qt::LeftButton);
            return;
        }
        if (frmHelp* help = main->helpWindow(); help && help->isVisible()) {
            step = "help";
            if (pick(2))
                QTest::mouseClick(help->cmdDone(), Qt::LeftButton);
            else
                help->close();
            return;
        }
        if (chooser()->isVisible()) {
            step = "chooser help";
            if (frmFindSave_Help* h = chooser()->helpWindow(); h && h->isVisible())
                h->close();
            else
                QTest::mouseClick(chooser()->cmdHelp, Qt::LeftButton);
        }
    }

    void checkAlways() {
        if (!main->isVisible())
            fail("the main window is gone");
        if (QApplication::overrideCursor())
            fail("the pointer was left as the hourglass");
        if (QApplication::activeModalWidget())
            fail("a modal box was left open");
        const QStringList outside =
            QDir(sandbox->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (outside != QStringList({"tree"}))
            fail("something was written outside the tree: " + outside.join(", "));
    }

private slots:
    void initTestCase() {
        const quint32 seed = qEnvironmentVariableIsSet("TEXTCONVERT_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("TEXTCONVERT_SEED"))
                                 : QRandomGenerator::global()->generate();
        random.seed(seed);
        qInfo("random use seed: %u (replay with TEXTCONVERT_SEED=%u)", seed, seed);
    }

    void randomUse() {
        sandbox = std::make_unique<QTemporaryDir>();
        tree = QDir(sandbox->path()).filePath("tree");
        QDir dir;
        for (const char* sub :
             {"", "/docs", "/docs/old", "/games", "/empty", "/shelf.txt", "/shelf.seq"})
            QVERIFY(dir.mkpath(tree + sub));
        directories = {tree, tree + "/docs", tree + "/docs/old", tree + "/games", tree + "/empty"};
        const QString data = qEnvironmentVariable("TEXTCONVERT_DATA_DIR");
        for (const char* help : {"TextConversionHelp01.txt", "TCOpenHelp.txt"})
            QFile::copy(QDir(data).filePath(help), QDir(tree).filePath(help));
        for (int i = 0; i < 12; ++i) {
            static const char* extensions[] = {".seq", ".SEQ", ".txt", ".WW5", ".geo", ""};
            QFile f(directories[pick(4)] + "/file" + QString::number(i) + extensions[pick(6)]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(randomBytes(pick(4) == 0 ? 40000 : 500));
        }
        const QString startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(tree));

        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
        answerer = std::make_unique<ModalAnswerer>();
        answerer->answerEverything([this]() -> std::optional<QString> {
            static const char* answers[] = {"1",    "2", "3",  " 2.0 ", "0",      "4",
                                            "12.5", "5", "40", "41",    "twelve", ""};
            if (pick(5) == 0)
                return std::nullopt; // Cancel
            return QString::fromLatin1(answers[pick(12)]);
        });
        (void)chooser()->Dir1->setPath(tree);

        const int steps = qEnvironmentVariableIsSet("TEXTCONVERT_STEPS")
                              ? qEnvironmentVariableIntValue("TEXTCONVERT_STEPS")
                              : 3000;
        for (int i = 0; i < steps; ++i) {
            switch (pick(10)) {
            case 0:
            case 1:
                clickMainButton();
                break;
            case 2:
                triggerMenu();
                break;
            case 3:
            case 4:
                editPane();
                break;
            case 5:
                useOtherWindows();
                break;
            case 6:
                step = "idle";
                QApplication::processEvents();
                break;
            default:
                useChooser();
            }
            step = QString::number(i) + " (" + step + ")";
            checkAlways();
            if (QTest::currentTestFailed())
                break;
        }
        QStringList summary;
        for (auto it = verified.cbegin(); it != verified.cend(); ++it)
            summary << it.key() + ": " + QString::number(it.value());
        qInfo("checked %s", qPrintable(summary.join(", ")));
        main.reset();
        answerer.reset();
        QDir::setCurrent(startDir);
    }
};

QTEST_MAIN(RandomUseTest)
#include "tst_random_use.moc"
