// The habits of a desktop program: Escape in every dialog, the chooser's double-click, Return,
// typed search, tool tips and remembered folder, and help found where the program is installed.
#include "ChooserDriver.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "chooser/DriveList.h"
#include "help/frmFindSave_Help.h"
#include "help/frmHelp.h"
#include "io/FileLayer.h"
#include "prefs/frmTextConvColors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

namespace {
// A child run of this program, copied into an installed tree, sets this.
const char kInstalledRun[] = "TEXTCONVERT_INSTALLED_RUN";

bool isChild() {
    return qEnvironmentVariableIsSet(kInstalledRun);
}

QString toolTipAt(QListWidget* list, QListWidgetItem* entry) {
    const QPoint at = list->visualItemRect(entry).center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
} // namespace

class DesktopHabitsTest : public QObject {
    Q_OBJECT
    FileLayer fileLayer;
    QTemporaryDir settingsHome;
    TestTree tree; // the current folder of each test function
    std::unique_ptr<frmTextConvert> main;

    QString at(const QString& name) const { return tree.at(name); }
    frmFindSave* chooser() const { return main->findSave(); }
    QString settingsFile() const {
        return QDir(settingsHome.path()).filePath("textconvert/textconvert.conf");
    }

private slots:
    void initTestCase() {
        // The program's settings go to a folder of this test alone, read afresh by every
        // QSettings made after this.
        if (!isChild())
            qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    }
    void init() {
        QVERIFY(tree.renewAsCurrent());
        QFile::remove(settingsFile());
        QVERIFY(writeFile(at("TextConversionHelp01.txt"), "Main help\r\n"));
        QVERIFY(writeFile(at("TCOpenHelp.txt"), "Opening help\r\n"));
        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
    }
    void cleanup() {
        main.reset();
        tree.reset();
    }

    // Escape, from the window or from the control that has the focus, does what the window's
    // Cancel button does: the chooser hides with its name controls closed, the colour dialog
    // hides with its state kept.
    void escapeIsCancel_data() {
        QTest::addColumn<bool>("chooserWindow");
        QTest::addColumn<QString>("focus"); // empty: the key goes to the window itself
        QTest::newRow("chooser") << true << "";
        QTest::newRow("chooser, name box") << true << "txtSave";
        QTest::newRow("chooser, file list") << true << "File1";
        QTest::newRow("chooser, folder list") << true << "Dir1";
        QTest::newRow("chooser, drive list") << true << "Drive1";
        QTest::newRow("colours") << false << "";
        QTest::newRow("colours, preview") << false << "txtColor";
        QTest::newRow("colours, slider") << false << "hsRed";
        QTest::newRow("colours, check box") << false << "chkBack";
    }
    void escapeIsCancel() {
        QFETCH(bool, chooserWindow);
        QFETCH(QString, focus);
        QWidget* window = nullptr;
        if (chooserWindow) {
            ChooserDriver{*main}.click("Command3");
            QVERIFY(chooser()->txtSave->isEnabled());
            window = chooser();
        } else {
            main->mnuColors->trigger();
            frmTextConvColors* colors = main->colorsWindow();
            colors->hsRed->setValue(77);
            colors->chkBack->setChecked(true);
            window = colors;
        }
        QVERIFY(window->isVisible());
        QWidget* target = window;
        if (!focus.isEmpty()) {
            target = window->findChild<QWidget*>(focus);
            QVERIFY(target);
            QApplication::setActiveWindow(window);
            target->setFocus();
        }
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        if (chooserWindow) {
            QVERIFY(!chooser()->txtSave->isEnabled());
            QCOMPARE(chooser()->lblSave->text(), QString());
            QVERIFY(!chooser()->cboExtension->isVisible());
        } else {
            // Hidden, not discarded: it opens again as it was.
            main->mnuColors->trigger();
            QCOMPARE(main->colorsWindow(), window);
            QCOMPARE(main->colorsWindow()->hsRed->value(), 77);
            QVERIFY(main->colorsWindow()->chkBack->isChecked());
        }
        QCOMPARE(main->txtLeftPane->byteLength() + main->txtRightPane->byteLength(), 0);
    }

    // Escape and Ctrl+W close a help window as its close box does; Escape with a modifier and
    // other keys do not.
    void helpWindowsCloseByKey_data() {
        QTest::addColumn<bool>("chooserHelp");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        for (bool chooserHelp : {false, true}) {
            const char* which = chooserHelp ? "chooser help, " : "help, ";
            QTest::addRow("%sEscape", which) << chooserHelp << int(Qt::Key_Escape) << 0 << true;
            QTest::addRow("%sCtrl+W", which)
                << chooserHelp << int(Qt::Key_W) << int(Qt::ControlModifier) << true;
            QTest::addRow("%sCtrl+Shift+W", which)
                << chooserHelp << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier)
                << false;
            QTest::addRow("%sShift+Escape", which)
                << chooserHelp << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false;
        }
    }
    void helpWindowsCloseByKey() {
        QFETCH(bool, chooserHelp);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        ChooserDriver user{*main};
        HelpWindow* help = nullptr;
        if (chooserHelp) {
            user.click("Command6");
            user.click("cmdHelp");
            help = chooser()->helpWindow();
        } else {
            main->Help->trigger();
            help = main->helpWindow();
        }
        QVERIFY(help && help->isVisible());
        const QString text = help->txtHelp->toPlainText();
        QPointer<HelpWindow> watch(help);
        for (QWidget* target :
             {static_cast<QWidget*>(help), static_cast<QWidget*>(help->txtHelp)}) {
            if (!watch)
                break;
            QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        if (closes) {
            QVERIFY(!watch || !watch->isVisible());
            QTRY_VERIFY(watch.isNull());
            if (chooserHelp)
                QVERIFY(chooser()->isVisible());
        } else {
            QVERIFY(watch && watch->isVisible());
            QCOMPARE(watch->txtHelp->toPlainText(), text);
        }
        QVERIFY(main->isVisible());
    }

    // A double-click or Return on a file chooses it and is Done: the file opens and the
    // chooser hides, as a click on the file and on Done would do.
    void aFileIsDoneByDoubleClickOrReturn_data() {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("double-click") << false;
        QTest::newRow("Return") << true;
    }
    void aFileIsDoneByDoubleClickOrReturn() {
        QFETCH(bool, byReturn);
        QVERIFY(QDir(tree.path()).mkdir("docs"));
        QVERIFY(writeFile(at("docs/first.seq"), "\x41\x42"));
        QVERIFY(writeFile(at("docs/second.seq"), "\xc8\x49\x0d"));
        ChooserDriver user{*main};
        user.click("Command6");
        QVERIFY(user.openDirectory(at("docs")));
        FileList* files = chooser()->File1;
        const auto second = files->findItems("second.seq", Qt::MatchExactly);
        QCOMPARE(second.size(), 1);
        if (byReturn) {
            // The current entry, moved to with the keyboard alone, is the one that opens.
            QApplication::setActiveWindow(chooser());
            files->setFocus();
            files->setCurrentRow(0);
            QTest::keyClick(files, Qt::Key_Down);
            QCOMPARE(files->currentItem(), second.first());
            QTest::keyClick(files, Qt::Key_Return);
        } else {
            const QPoint centre = files->visualItemRect(second.first()).center();
            // A double-click's first click selects; the second, by itself, is not Done.
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre);
            QVERIFY(chooser()->isVisible());
            QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, centre);
        }
        QVERIFY(!chooser()->isVisible());
        QCOMPARE(main->txtRightPane->byteView().toByteArray(), QByteArray("\xc8\x49\x0d"));
        QVERIFY(user.status().contains("second.seq"));
    }

    // Typing the start of a name moves to the first entry it begins, in either list, without
    // regard to case; the folder list matches after its indent; Return then enters.
    void typedPrefixesFindEntries() {
        for (const char* folder : {"alpha", "beta", "bravo", "Charlie"})
            QVERIFY(QDir(tree.path()).mkdir(folder));
        for (const char* file : {"apple.seq", "Banana.seq", "berry.seq"})
            QVERIFY(writeFile(at(file), "x"));
        ChooserDriver user{*main};
        user.click("Command6");
        QVERIFY(user.openDirectory(tree.path()));
        QApplication::setActiveWindow(chooser());

        // Keys typed together join into one name however slowly the machine takes them: the
        // key interval is an hour while they are typed. A pause is the interval made 0 for the
        // next key, with the clock moved on from the last one (Qt's own lists want more than
        // no time at all between keys), so no wait depends on the machine's speed.
        const int interval = QApplication::keyboardInputInterval();
        const auto restore =
            qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
        auto type = [](QWidget* list, const char* keys) {
            QApplication::setKeyboardInputInterval(3600 * 1000);
            QTest::keyClicks(list, keys);
        };
        auto typeAfterPause = [&type](QWidget* list, const char* keys) {
            QApplication::setKeyboardInputInterval(0);
            QTest::qSleep(2);
            QTest::keyClick(list, keys[0]);
            type(list, keys + 1);
        };

        FileList* files = chooser()->File1;
        files->setFocus();
        type(files, "ber");
        QCOMPARE(files->currentItem()->text(), QString("berry.seq"));
        typeAfterPause(files, "b");
        QCOMPARE(files->currentItem()->text(), QString("Banana.seq"));

        DirectoryList* dirs = chooser()->Dir1;
        const QString here = dirs->path();
        dirs->setFocus();
        type(dirs, "br");
        QCOMPARE(dirs->currentItem()->text().trimmed(), QString("bravo"));
        typeAfterPause(dirs, "c");
        QCOMPARE(dirs->currentItem()->text().trimmed(), QString("Charlie"));
        // The same letter again steps to the next entry it begins, round to the first.
        typeAfterPause(dirs, "b");
        QCOMPARE(dirs->currentItem()->text().trimmed(), QString("beta"));
        type(dirs, "b");
        QCOMPARE(dirs->currentItem()->text().trimmed(), QString("bravo"));
        typeAfterPause(dirs, "zz");
        QCOMPARE(dirs->currentItem()->text().trimmed(), QString("bravo"));
        QCOMPARE(dirs->path(), here);
        QTest::keyClick(dirs, Qt::Key_Return);
        QCOMPARE(dirs->path(), QDir::toNativeSeparators(at("bravo")));
    }

    // Every entry's tool tip is its whole name, also where the list is too narrow for it.
    void toolTipsShowWholeNames() {
        const QString longName = QString(60, 'n') + ".seq";
        QVERIFY(writeFile(at(longName), "x"));
        QVERIFY(writeFile(at("a.seq"), "x"));
        QVERIFY(QDir(tree.path()).mkdir(QString(70, 'f')));
        ChooserDriver user{*main};
        user.click("Command6");
        QVERIFY(user.openDirectory(tree.path()));
        FileList* files = chooser()->File1;
        DirectoryList* dirs = chooser()->Dir1;
        QCOMPARE(files->count(), 2);
        QVERIFY(files->fontMetrics().horizontalAdvance(longName) > files->viewport()->width());
        for (int row = 0; row < files->count(); ++row)
            QCOMPARE(toolTipAt(files, files->item(row)), files->item(row)->text());
        for (int row = 0; row < dirs->count(); ++row)
            QCOMPARE(toolTipAt(dirs, dirs->item(row)), dirs->item(row)->text().trimmed());
        QVERIFY(toolTipAt(dirs, dirs->item(dirs->count() - 1)) == QString(70, 'f'));
        // A GEOS file's class is the tool tip's second line.
        QVERIFY(QFile::copy(QFINDTESTDATA("data/geos-disk.d64"), at("geos.d64")));
        QVERIFY(user.openDirectory(at("geos.d64")));
        files->setPattern("*.*");
        const QList<QListWidgetItem*> readme = files->findItems("README.TXT.usr", Qt::MatchExactly);
        QCOMPARE(readme.size(), 1);
        QCOMPARE(toolTipAt(files, readme.first()),
                 QString("README.TXT.usr\ngeoWrite document V2.0"));
    }

    // The folder list starts where it was last, in the next run too; a folder that is gone by
    // then leaves it in the current directory, as at a first start.
    void theLastFolderIsRemembered() {
        QVERIFY(QDir(tree.path()).mkdir("kept"));
        QVERIFY(writeFile(at("kept/note.seq"), "x"));
        ChooserDriver user{*main};
        user.click("Command6");
        QVERIFY(user.openDirectory(at("kept")));
        main.reset();
#ifndef Q_OS_WIN
        // Windows keeps the settings in the registry, not in a file.
        QVERIFY2(readFile(settingsFile()).contains("kept"), qPrintable(settingsFile()));
#endif

        main = std::make_unique<frmTextConvert>(fileLayer);
        const QString kept = QDir::toNativeSeparators(at("kept"));
        QCOMPARE(chooser()->Dir1->path(), kept);
        QCOMPARE(chooser()->lblDir->text(), kept);
        ChooserDriver{*main}.click("Command6");
        QCOMPARE(chooser()->File1->count(), 1);
        QCOMPARE(chooser()->File1->item(0)->text(), QString("note.seq"));

        main.reset();
        QVERIFY(QDir(at("kept")).removeRecursively());
        ModalAnswerer answerer;
        answerer.answerEverything([] { return std::optional<QString>(); });
        main = std::make_unique<frmTextConvert>(fileLayer);
        QCOMPARE(chooser()->Dir1->path(), QDir::toNativeSeparators(tree.path()));
        QCOMPARE(answerer.seen.size(), 0);
    }

    // Installed into a prefix and started from another folder, the program finds its help
    // files in the installed data folder. This test runs itself from the installed tree.
    void helpIsFoundWhereTheProgramIsInstalled() {
#ifdef _WIN32
        QSKIP("the build is installed by the host's cmake, a Linux program");
#else
        if (isChild()) {
            // The current directory holds no help files; ../share/textconvert does.
            QVERIFY(QFile::remove(at("TextConversionHelp01.txt")));
            ModalAnswerer answerer;
            answerer.answerEverything([] { return std::optional<QString>(); });
            main->Help->trigger();
            QCOMPARE(answerer.seen.size(), 0);
            QVERIFY(main->helpWindow() && main->helpWindow()->isVisible());
            const QString installed =
                QDir(QCoreApplication::applicationDirPath())
                    .filePath("../share/textconvert/TextConversionHelp01.txt");
            QCOMPARE(main->helpWindow()->txtHelp->toPlainText().toLatin1(),
                     readFile(installed).replace("\r\n", "\n"));
            return;
        }
        QTemporaryDir prefix;
        QProcess install;
        install.start(QStringLiteral(TEXTCONVERT_CMAKE),
                      {"--install", TEXTCONVERT_BUILD_DIR, "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        const QString bin = QDir(prefix.path()).filePath("bin");
        QVERIFY(QFileInfo(QDir(bin).filePath("textconvert")).isExecutable());
        const QString copy = QDir(bin).filePath("tst_desktop_habits");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));

        QTemporaryDir elsewhere;
        QProcess run;
        run.setWorkingDirectory(elsewhere.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kInstalledRun, "1");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(copy, {"helpIsFoundWhereTheProgramIsInstalled"});
        QVERIFY(run.waitForFinished(120000));
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 run.readAll().constData());
        // Nothing of the run was written beside the program or in the folder it started in.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
#endif
    }
};

QTEST_MAIN(DesktopHabitsTest)
#include "tst_desktop_habits.moc"
