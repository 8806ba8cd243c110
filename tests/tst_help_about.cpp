// The help windows, the About box, the registry value reader and the system-information launch.
#include "ChooserDriver.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "help/CommodoreLogo.h"
#include "help/SysInfo.h"
#include "help/frmAbout.h"
#include "help/frmFindSave_Help.h"
#include "help/frmHelp.h"
#include "io/FileLayer.h"
#include "platform/LineShape.h"
#include "platform/Twips.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

namespace {
// A registry of a few keys, each with values of a type and data bytes.
class FakeRegistry : public RegistryApi {
public:
    // The type holds the registry's own number, such as 1 for a string and 4 for a DWORD. The data
    // is handed out byte for byte, so a string carries a terminator only if the test puts one in.
    struct Value {
        std::uint32_t type;
        QByteArray data;
    };
    // Maps a key path to its values by name. Paths and names must match exactly, including case,
    // because they are compared as byte arrays.
    std::map<QByteArray, std::map<QByteArray, Value>> keys;
    // Paths in the order they were asked for, failed attempts included. Its length also supplies
    // the handle numbers.
    QList<QByteArray> opened;
    // Opens minus closes. Tests expect 0 after a lookup, which shows that the reader closed what
    // it opened, even when it failed or threw.
    int openKeys = 0;

    // Succeeds only for a known path under HKEY_LOCAL_MACHINE with exactly the expected options
    // and access mask, so a reader that asks with other arguments sees a missing key.
    long RegOpenKeyExA(Key root, const char* subKey, std::uint32_t options, std::uint32_t access,
                       Key* out) override {
        // Logged before the checks, so that a lookup of an absent key still counts. startSysInfo
        // relies on this to tell one lookup from two.
        opened << subKey;
        if (root != HKEY_LOCAL_MACHINE || options != 0 || access != 0x2003F || !keys.count(subKey))
            return ERROR_FILE_NOT_FOUND;
        *out = Key(opened.size());
        // The handle is the number of attempts so far, so it is never 0 and is not reused: if the
        // first open fails and the second succeeds, the second gets handle 2.
        handles[*out] = subKey;
        ++openKeys;
        return ERROR_SUCCESS;
    }
    // On entry size is the capacity of data, and on success or ERROR_MORE_DATA it becomes the
    // value's length in bytes.
    long RegQueryValueExA(Key key, const char* name, std::uint32_t* reserved, std::uint32_t* type,
                          unsigned char* data, std::uint32_t* size) override {
        if (reserved && *reserved)
            return 87;
        // Both at() calls throw for a handle that was not opened or is already closed, so a query
        // after the close cannot go unnoticed.
        const auto& values = keys.at(handles.at(key));
        const auto found = values.find(name);
        if (found == values.end())
            return ERROR_FILE_NOT_FOUND;
        *type = found->second.type;
        const QByteArray& bytes = found->second.data;
        // A value that exactly fills the buffer still fits. With a capacity of 1024, 1024 bytes
        // are copied, while 1025 bytes give ERROR_MORE_DATA and leave the buffer untouched.
        if (std::uint32_t(bytes.size()) > *size) {
            *size = std::uint32_t(bytes.size());
            return ERROR_MORE_DATA;
        }
        // No terminator is added, so the caller has to rely on the returned size to find the end
        // of the string.
        memcpy(data, bytes.constData(), size_t(bytes.size()));
        *size = std::uint32_t(bytes.size());
        return ERROR_SUCCESS;
    }
    long RegCloseKey(Key key) override {
        handles.erase(key);
        // Lowered even for an unknown handle, so closing twice drives the count below 0 and fails
        // the checks for 0.
        --openKeys;
        return ERROR_SUCCESS;
    }

private:
    // Open handles and the key path behind each one. An entry lives only from a successful open to
    // its close.
    std::map<Key, QByteArray> handles;
};

// Under this key the tests store PATH, the full path of the program to launch.
const QByteArray kFirstKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
// Asked for when the first key is absent. Its MSINFO value names a folder, to which the tool's
// file name is still to be added.
const QByteArray kSecondKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. init and cleanup surround each run, so a test starts with a new main window
// and newly written help files. The help and About windows are reached through main, which hands
// out its current ones.
class HelpAboutTest : public QObject {
    Q_OBJECT
    TestTree tree; // the current folder of each test function
    // Declared before main, which is constructed with a reference to it, so it is destroyed after
    // main.
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> main;

    QString at(const char* name) const { return tree.at(name); }

private slots:
    // The folder has to be current and the help files written before a test opens help, because
    // the windows look for these files by bare name. The two texts differ, so a window showing the
    // wrong file is noticed.
    void init() {
        QVERIFY(tree.renewAsCurrent());
        QVERIFY(writeFile(at("TextConversionHelp01.txt"), "Main help\r\nsecond line\r\n"));
        QVERIFY(writeFile(at("TCOpenHelp.txt"), "Opening help\r\n"));
        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
    }
    void cleanup() {
        // The window goes before the folder it worked in.
        main.reset();
        tree.reset();
    }

    void helpWindowsLayout_data() {
        QTest::addColumn<bool>("chooserHelp");
        QTest::newRow("frmHelp") << false;
        QTest::newRow("frmFindSave_Help") << true;
    }
    // Checks both windows with one body. They share the HelpWindow type and colours but differ in
    // size, button, starting focus and text.
    void helpWindowsLayout() {
        QFETCH(bool, chooserHelp);
        HelpWindow* w = nullptr;
        if (chooserHelp) {
            // The chooser has to be opened with Command6 first, since cmdHelp is a button on it.
            ChooserDriver{*main}.click("Command6");
            ChooserDriver{*main}.click("cmdHelp");
            w = main->findSave()->helpWindow();
        } else {
            main->Help->trigger();
            w = main->helpWindow();
        }
        QVERIFY(w && w->isVisible() && !w->isModal());
        QCOMPARE(w->objectName(), QString(chooserHelp ? "frmFindSave_Help" : "frmHelp"));
        QCOMPARE(w->windowTitle(),
                 QString(chooserHelp ? "Help -  Opening Files & Documents..." : "Help"));
        QCOMPARE(w->size(), chooserHelp ? QSize(554, 603) : QSize(549, 581));
        if (!chooserHelp)
            QCOMPARE(w->geometry().topLeft(), QPoint(30, 50));
        // The expected places are given in twips, and twipsRect turns them into the pixel
        // rectangle that geometry() reports.
        QCOMPARE(w->txtHelp->geometry(),
                 chooserHelp ? twipsRect(720, 600, 6735, 7695) : twipsRect(240, 240, 5415, 8295));
        QCOMPARE(w->button()->objectName(), QString(chooserHelp ? "cmdBack" : "cmdDone"));
        QCOMPARE(w->button()->text(), QString(chooserHelp ? "&Back" : "Back to Program"));
        QCOMPARE(w->button()->geometry(),
                 chooserHelp ? twipsRect(6360, 8400, 1215, 495) : twipsRect(6120, 8040, 1215, 495));
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0, 0, 192));
        QCOMPARE(w->txtHelp->palette().color(QPalette::Base), QColor(128, 128, 255));
        QCOMPARE(w->txtHelp->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(w->txtHelp->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The text can be edited. helpIsReadOncePerCreation types into it to tell a kept window
        // from a new one.
        QVERIFY(!w->txtHelp->isReadOnly());
        // The chooser's help starts in the text, the main help on its button. The cast gives both
        // branches of the conditional a common pointer type.
        QCOMPARE(w->focusWidget(), chooserHelp ? static_cast<QWidget*>(w->txtHelp) : w->button());
        // The line end that closes the file opens one more, empty block: one line of text gives 2
        // blocks and two lines give 3.
        QCOMPARE(w->txtHelp->document()->blockCount(), chooserHelp ? 2 : 3);
        QCOMPARE(w->txtHelp->toPlainText(),
                 QString(chooserHelp ? "Opening help\n" : "Main help\nsecond line\n"));
    }

    // The button only hides the window, so its text survives and the file is not read again.
    // Closing the window destroys it, and the next opening reads the file anew.
    void helpIsReadOncePerCreation() {
        ModalAnswerer answerer;
        main->Help->trigger();
        frmHelp* help = main->helpWindow();
        QTest::keyClicks(help->txtHelp, "typed ");
        QTest::mouseClick(help->cmdDone(), Qt::LeftButton);
        QVERIFY(!help->isVisible());
        // Changed while the window is hidden, so a second read of the file would show up in the
        // text.
        QVERIFY(writeFile(at("TextConversionHelp01.txt"), "Changed\r\n"));
        main->Help->trigger();
        QCOMPARE(main->helpWindow(), help);
        // The typed text stands in front because the cursor of a freshly filled window is at the
        // start.
        QVERIFY(help->txtHelp->toPlainText().startsWith("typed Main help"));
        // The pointer turns null when the window is deleted. That may happen only after close()
        // has returned, so the check below waits for it.
        QPointer<frmHelp> watch(help);
        help->close();
        QTRY_VERIFY(watch.isNull());
        main->Help->trigger();
        QCOMPARE(main->helpWindow()->txtHelp->toPlainText(), QString("Changed\n"));
        // What was typed into the window is not written back to the file.
        QCOMPARE(readFile(at("TextConversionHelp01.txt")), QByteArray("Changed\r\n"));
        QCOMPARE(answerer.seen.size(), 0);
    }

    void aMissingHelpFileShowsTheErrorAndNoWindow_data() {
        QTest::addColumn<bool>("chooserHelp");
        QTest::newRow("main help") << false;
        QTest::newRow("chooser help") << true;
    }
    void aMissingHelpFileShowsTheErrorAndNoWindow() {
        QFETCH(bool, chooserHelp);
        const char* name = chooserHelp ? "TCOpenHelp.txt" : "TextConversionHelp01.txt";
        // Kept so that the same file can be put back later in the test.
        const QByteArray text = readFile(at(name));
        QVERIFY(QFile::remove(at(name)));
        ModalAnswerer answerer;
        ChooserDriver user{*main};
        if (chooserHelp)
            user.click("Command6");
        auto openHelp = [&] {
            if (chooserHelp)
                user.click("cmdHelp");
            else
                main->Help->trigger();
        };
        // Looks the window up afresh at each call, since it is null after a failed opening and set
        // after a good one.
        auto window = [&]() -> HelpWindow* {
            return chooserHelp ? static_cast<HelpWindow*>(main->findSave()->helpWindow())
                               : main->helpWindow();
        };
        // Each opening tries the file again and says so again; no empty window appears.
        for (int opening = 1; opening <= 2; ++opening) {
            // Arranged before the opening, because a modal box holds up the caller until it is
            // answered.
            answerer.pressOk();
            openHelp();
            QCOMPARE(answerer.seen.size(), opening);
            QCOMPARE(answerer.seen.last().text, QString("There is an error!"));
            QCOMPARE(answerer.seen.last().title, QString("Error"));
            QCOMPARE(answerer.seen.last().icon, QMessageBox::Warning);
            QVERIFY(!window());
            // Goes through the application's top-level windows as well, which would reveal a help
            // window that was shown although its opener does not report it.
            for (QWidget* w : QApplication::topLevelWidgets())
                QVERIFY(!qobject_cast<HelpWindow*>(w) || !w->isVisible());
        }
        // A failed help opening leaves the chooser itself open.
        if (chooserHelp)
            QVERIFY(main->findSave()->isVisible());
        // The file back in its place, the next opening shows it.
        QVERIFY(writeFile(at(name), text));
        openHelp();
        QVERIFY(window() && window()->isVisible());
        // The window shows the file's text with each CR LF pair turned into a single line feed.
        QCOMPARE(window()->txtHelp->toPlainText().toLatin1(),
                 QByteArray(text).replace("\r\n", "\n"));
        // Still the two messages from the loop, so the good opening added none.
        QCOMPARE(answerer.seen.size(), 2);
        // A directory where the file should be cannot be read either.
        QVERIFY(QFile::remove(at(name)));
        // The directory takes the file's name, so the path exists but has no text to read. The
        // bare name works here because the test folder is current.
        QVERIFY(QDir(tree.path()).mkdir(name));
        QVERIFY(!HelpWindow::readHelpFile(fileLayer, name));
    }

    // Each opener keeps a help window of its own, so opening the second neither replaces the first
    // nor changes its text.
    void bothHelpWindowsAndTheirOpenersAtOnce() {
        main->Help->trigger();
        ChooserDriver user{*main};
        user.click("Command6");
        user.click("cmdHelp");
        QVERIFY(main->isVisible() && main->helpWindow()->isVisible());
        QVERIFY(main->findSave()->isVisible() && main->findSave()->helpWindow()->isVisible());
        QCOMPARE(main->helpWindow()->txtHelp->toPlainText(), QString("Main help\nsecond line\n"));
        QCOMPARE(main->findSave()->helpWindow()->txtHelp->toPlainText(), QString("Opening help\n"));
    }

    void lineEndsAreLinesAndLongLinesWrap() {
        const auto text = HelpWindow::readHelpFile(fileLayer, at("TextConversionHelp01.txt"));
        QVERIFY(text);
        // Holds a CR LF, a lone CR and a lone LF, and each must become one line feed. Treating the
        // pair as two ends would give an empty line after a. The byte E9 must come out as the
        // character U+00E9.
        QVERIFY(writeFile(at("mixed.txt"), "a\r\nb\rc\nd\xe9"));
        QCOMPARE(*HelpWindow::readHelpFile(fileLayer, at("mixed.txt")),
                 QString("a\nb\nc\nd\u00e9"));
    }

    void theShippedHelpFilesHaveCrLfLineEnds() {
        // The shipped files lie outside the test folder, so the test is skipped unless the
        // environment tells where they are.
        const QString data = qEnvironmentVariable("TEXTCONVERT_DATA_DIR");
        if (data.isEmpty())
            QSKIP("TEXTCONVERT_DATA_DIR names the folder of the shipped help files");
        for (const char* name : {"TextConversionHelp01.txt", "TCOpenHelp.txt"}) {
            const QByteArray bytes = readFile(QDir(data).filePath(name));
            // An empty file would pass the two counts below, as 0 equals 0, so a minimum size is
            // required first.
            QVERIFY2(bytes.size() > 500, name);
            // Equal counts mean that no line feed stands alone, and the next line shows the same
            // for carriage returns. For example, "a\r\nb\n" has one pair but two line feeds and
            // would fail.
            QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
            QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
        }
    }

    // After the layout, the box is closed in three ways, by OK, by Escape and by close(). Each
    // must destroy it, so that the next opening makes a new one.
    void aboutBoxLayoutAndLifecycle() {
        main->mnuAbout->trigger();
        frmAbout* about = main->aboutWindow();
        QVERIFY(about && about->isVisible() && !about->isModal());
        QCOMPARE(about->windowTitle(), QString("About TextConvert"));
        QCOMPARE(about->geometry(), twipsRect(2340, 1935, 5730, 3555));
        // Equal minimum and maximum sizes keep the user from resizing the box.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QVERIFY(!(about->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(about->picIcon->geometry(), QRect(16, 16, 68, 68));
        QCOMPARE(about->picIcon->pixmap().size(), QSize(68, 68));
        QCOMPARE(about->lblTitle->text(), QString("Vostrel Text Conversion Program"));
        QCOMPARE(about->lblVersion->text(), QString("Version:  1.0"));
        QCOMPARE(about->lblDescription->text(),
                 QString("This program was designed for the purpose of converting Commodore "
                         "PETASCII files to and from ASCII text format. This version handles "
                         "SEQ files, ASCII text, D64/D71/D81 disk images, codes as {names}, the "
                         "Commodore screen, the command line and a simple Word Writer 5 "
                         "conversion."));
        // The description fits its label.
        QVERIFY(QFontMetrics(about->lblDescription->font())
                    .boundingRect(QRect(QPoint(), about->lblDescription->size()), Qt::TextWordWrap,
                                  about->lblDescription->text())
                    .height() <= about->lblDescription->height());
        QVERIFY(about->lblDisclaimer->text().contains("warranty"));
        QCOMPARE(about->lblTitle->geometry(), twipsRect(1560, 240, 2805, 480));
        QCOMPARE(about->cmdOK->geometry(), twipsRect(4245, 2625, 1260, 345));
        QCOMPARE(about->cmdSysInfo->geometry(), twipsRect(4260, 3075, 1245, 345));
        QCOMPARE(about->cmdSysInfo->text(), QString("&System Info..."));
        QVERIFY(about->cmdOK->isDefault());
        QCOMPARE(about->focusWidget(), about->cmdOK);
        // The separator is a pair of lines: a grey one, and a white one of width 2 that starts one
        // pixel lower.
        QCOMPARE(about->Line1[1]->color(), QColor(128, 128, 128));
        QCOMPARE(about->Line1[0]->color(), QColor(Qt::white));
        QCOMPARE(about->Line1[0]->lineWidth(), 2);
        QCOMPARE(about->Line1[0]->from().y() - about->Line1[1]->from().y(), 1);

        // Asking for the box while it is open brings back the same object and no second one.
        main->mnuAbout->trigger();
        QCOMPARE(main->aboutWindow(), about);
        QPointer<frmAbout> watch(about);
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
        QTRY_VERIFY(watch.isNull());
        main->mnuAbout->trigger();
        // The watch is pointed at the new box, since about refers to the deleted one from here on.
        watch = main->aboutWindow();
        QVERIFY(watch && watch->isVisible());
        QCOMPARE(watch->lblVersion->text(), QString("Version:  1.0"));
        QTest::keyClick(watch.data(), Qt::Key_Escape);
        QTRY_VERIFY(watch.isNull());
        main->mnuAbout->trigger();
        watch = main->aboutWindow();
        watch->close();
        QTRY_VERIFY(watch.isNull());
    }

    // A window unloaded and opened again before the event loop has run comes back new, and the
    // old one going away later takes nothing with it.
    void reopeningBeforeTheOldWindowIsGone() {
        main->mnuAbout->trigger();
        // Guarded pointers are used for the two old windows because they are deleted at some later
        // point in this test.
        QPointer<frmAbout> first = main->aboutWindow();
        QTest::mouseClick(first->cmdOK, Qt::LeftButton);
        main->mnuAbout->trigger();
        frmAbout* second = main->aboutWindow();
        // The closed box may still exist at this moment, and it must not be handed out again.
        QVERIFY(second && second != first.data() && second->isVisible());
        main->Help->trigger();
        QPointer<frmHelp> help = main->helpWindow();
        help->close();
        main->Help->trigger();
        QVERIFY(main->helpWindow() != help.data());
        ModalAnswerer answerer;
        answerer.pressOk();
        QTest::mouseClick(second->cmdSysInfo, Qt::LeftButton); // runs the event loop
        QCOMPARE(answerer.seen.size(), 1);
        // Waits for the late deletions. The check after it shows that they did not hide the new
        // windows or clear main's pointers to them.
        QTRY_VERIFY(first.isNull() && help.isNull());
        QVERIFY(second->isVisible() && main->helpWindow()->isVisible());
    }

    void theLogoIsABlueCWithTwoFlagsOnWhite() {
        const QImage logo = commodoreLogo();
        QCOMPARE(logo.size(), QSize(68, 68));
        QCOMPARE(logo.depth(), 24);
        QCOMPARE(logo.pixelColor(2, 2), QColor(Qt::white));
        // Ranges are used instead of exact colours, so the shade may vary. White passes neither
        // test, because its red and blue are both 255.
        auto isBlue = [](QColor c) { return c.blue() > 120 && c.red() < 80; };
        auto isRed = [](QColor c) { return c.red() > 150 && c.blue() < 80; };
        QVERIFY(isBlue(logo.pixelColor(8, 34)));               // the left of the C
        QVERIFY(logo.pixelColor(30, 34) == QColor(Qt::white)); // its hollow
        QVERIFY(isBlue(logo.pixelColor(50, 30)));              // the upper flag
        QVERIFY(isRed(logo.pixelColor(50, 39)));               // the lower flag
    }

    void getKeyValue_data() {
        // The name to ask for. The type and data columns are stored under PATH whatever this says,
        // so NOPE finds the key but not the value.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("result");
        // What the output must hold afterwards. It starts as "old", so "old" means left alone and
        // an empty text means cleared or read as empty.
        QTest::addColumn<QByteArray>("text");
        // The path has 8 characters, and the length of 9 takes in the literal's terminating zero,
        // which must not appear in the result.
        QTest::newRow("string with terminator")
            << QByteArray("PATH") << 1 << QByteArray("C:\\x.exe", 9) << true
            << QByteArray("C:\\x.exe");
        // All 8 bytes are text here, so cutting off the last byte without looking at it would lose
        // the final e.
        QTest::newRow("string without terminator")
            << QByteArray("PATH") << 1 << QByteArray("C:\\x.exe") << true
            << QByteArray("C:\\x.exe");
        QTest::newRow("only a terminator")
            << QByteArray("PATH") << 1 << QByteArray(1, '\0') << true << QByteArray();
        // The bytes are in little-endian order: 05 01 00 00 is 0x105, or 5 + 256 = 261. The
        // explicit length is needed because the data contains zeros.
        QTest::newRow("dword 0x105") << QByteArray("PATH") << 4 << QByteArray("\x05\x01\0\0", 4)
                                     << true << QByteArray("261");
        // The number is read as unsigned, so four FF bytes give 4294967295 and not -1.
        QTest::newRow("dword high") << QByteArray("PATH") << 4 << QByteArray("\xff\xff\xff\xff", 4)
                                    << true << QByteArray("4294967295");
        // A type other than string or DWORD counts as a success but leaves the output as it was.
        // startSysInfo has a row that depends on this.
        QTest::newRow("other type keeps the text")
            << QByteArray("PATH") << 3 << QByteArray("ab") << true << QByteArray("old");
        QTest::newRow("missing value")
            << QByteArray("NOPE") << 1 << QByteArray("x") << false << QByteArray();
        QTest::newRow("longer than 1024")
            << QByteArray("PATH") << 1 << QByteArray(1025, 'x') << false << QByteArray();
        // The largest string that is accepted. One byte more, as in the row above, makes the
        // lookup fail and clears the output.
        QTest::newRow("exactly 1024")
            << QByteArray("PATH") << 1 << QByteArray(1024, 'x') << true << QByteArray(1024, 'x');
    }
    void getKeyValue() {
        QFETCH(QByteArray, value);
        QFETCH(int, type);
        QFETCH(QByteArray, data);
        QFETCH(bool, result);
        QFETCH(QByteArray, text);
        FakeRegistry registry;
        registry.keys[kFirstKey]["PATH"] = {std::uint32_t(type), data};
        QByteArray keyValue = "old";
        QCOMPARE(GetKeyValue(registry, RegistryApi::HKEY_LOCAL_MACHINE, kFirstKey, value, keyValue),
                 result);
        QCOMPARE(keyValue, text);
        // The key must be closed whether the value was read, missing or too long.
        QCOMPARE(registry.openKeys, 0);
    }

    void getKeyValueErrors() {
        FakeRegistry registry;
        QByteArray keyValue = "old";
        QVERIFY(
            !GetKeyValue(registry, RegistryApi::HKEY_LOCAL_MACHINE, "NO\\KEY", "PATH", keyValue));
        // A key that cannot be opened clears the output, just as a missing value does.
        QCOMPARE(keyValue, QByteArray());
        // A value of zero bytes is neither a string nor a failed lookup: it raises
        // RegistryValueError, and the key must be closed on that way out too.
        registry.keys[kFirstKey]["PATH"] = {1, QByteArray()};
        QVERIFY_THROWS_EXCEPTION(
            RegistryValueError,
            GetKeyValue(registry, RegistryApi::HKEY_LOCAL_MACHINE, kFirstKey, "PATH", keyValue));
        QCOMPARE(registry.openKeys, 0);
        // Without a registry every lookup reports false.
        auto none = RegistryApi::system();
#ifndef Q_OS_WIN
        QVERIFY(!GetKeyValue(*none, RegistryApi::HKEY_LOCAL_MACHINE, kFirstKey, "PATH", keyValue));
#else
        // On Windows it is the machine's own: values written by reg.exe under a scratch key of
        // the user's read back, a string without its terminator and a DWORD as its number.
        constexpr RegistryApi::Key currentUser = 0x80000001u;
        // The reg tool wants the root as part of the path, while GetKeyValue takes it separately,
        // so the key below has no HKCU prefix.
        const QString scratch = "HKCU\\Software\\TextConvertRegistryTest";
        // Without a /t option reg writes a string value. The /f option overwrites an old value
        // without asking, as a question would hold up the test.
        QCOMPARE(QProcess::execute(
                     "reg", {"add", scratch, "/v", "PATH", "/d", "C:\\Tools\\msinfo32.exe", "/f"}),
                 0);
        QCOMPARE(QProcess::execute(
                     "reg", {"add", scratch, "/v", "Count", "/t", "REG_DWORD", "/d", "4660", "/f"}),
                 0);
        const QByteArray key = "Software\\TextConvertRegistryTest";
        QVERIFY(GetKeyValue(*none, currentUser, key, "PATH", keyValue));
        QCOMPARE(keyValue, QByteArray("C:\\Tools\\msinfo32.exe"));
        QVERIFY(GetKeyValue(*none, currentUser, key, "Count", keyValue));
        QCOMPARE(keyValue, QByteArray("4660"));
        QVERIFY(!GetKeyValue(*none, currentUser, key, "Missing", keyValue));
        QCOMPARE(QProcess::execute("reg", {"delete", scratch, "/f"}), 0);
        // With the scratch key deleted the lookup must fail, so the earlier results came from the
        // registry itself.
        QVERIFY(!GetKeyValue(*none, currentUser, key, "PATH", keyValue));
#endif
    }

    void startSysInfo_data() {
        QTest::addColumn<int>("firstType"); // 0: no first key
        QTest::addColumn<QByteArray>("firstData");
        QTest::addColumn<QByteArray>("secondData"); // empty: no second key
        // What the replaced file test answers. It matters only where the second key supplies a
        // folder.
        QTest::addColumn<bool>("exeThere");
        QTest::addColumn<QString>("launched"); // empty: nothing launched, the message
        // The number of keys the box tries to open: 1 if the first key settles the matter, 2 if it
        // goes on to the second.
        QTest::addColumn<int>("lookups");
        // The path from the first key is launched as it stands, even though the file test would
        // answer no.
        QTest::newRow("first found, launched untested")
            << 1 << QByteArray("C:\\tools\\msinfo.exe") << QByteArray("C:\\other") << false
            << "C:\\tools\\msinfo.exe" << 1;
        // The lookup succeeds without supplying a text, so the path stays empty and the launch is
        // refused. Because the lookup did succeed, the second key is not tried.
        QTest::newRow("first of another type: empty path fails, no second lookup")
            << 7 << QByteArray("xx") << QByteArray("C:\\other") << true << "" << 1;
        // The empty value raises RegistryValueError in the reader. The box catches it and shows
        // its message, without going on to the second key.
        QTest::newRow("first without data: trapped")
            << 1 << QByteArray() << QByteArray("C:\\other") << true << "" << 1;
        // The first key is absent, so the folder from the second is joined with \MSINFO32.EXE,
        // found by the file test and launched.
        QTest::newRow("second folder holds the tool")
            << 0 << QByteArray() << QByteArray("C:\\MSINFO") << true << "C:\\MSINFO\\MSINFO32.EXE"
            << 2;
        QTest::newRow("second folder without the tool")
            << 0 << QByteArray() << QByteArray("C:\\MSINFO") << false << "" << 2;
        QTest::newRow("neither key") << 0 << QByteArray() << QByteArray() << true << "" << 2;
    }
    // Presses the button with the file test, the launcher and the registry all replaced, so
    // nothing is really started and the order of lookups can be checked.
    void startSysInfo() {
        QFETCH(int, firstType);
        QFETCH(QByteArray, firstData);
        QFETCH(QByteArray, secondData);
        QFETCH(bool, exeThere);
        QFETCH(QString, launched);
        QFETCH(int, lookups);
        auto registry = std::make_unique<FakeRegistry>();
        if (firstType)
            registry->keys[kFirstKey]["PATH"] = {std::uint32_t(firstType), firstData};
        if (!secondData.isEmpty())
            registry->keys[kSecondKey]["MSINFO"] = {1, secondData + QByteArray(1, '\0')};
        // Kept because the box takes over ownership of the registry below. It stays usable as long
        // as the box holds the registry.
        FakeRegistry* seen = registry.get();
        QStringList tested, started;
        main->mnuAbout->trigger();
        frmAbout* about = main->aboutWindow();
        // The functions refer to local variables of this test, so they may be called only while it
        // is running.
        about->setSysInfoPlatform(
            [&](const QString& p) {
                tested << p;
                return exeThere;
            },
            [&](const QString& p) {
                // An empty path is refused, as launchDetached does, so that it leads to the
                // message and is not recorded as started.
                if (p.isEmpty())
                    return false;
                started << p;
                return true;
            },
            std::move(registry));
        ModalAnswerer answerer;
        // An answer is arranged only for rows that expect the message. In the others no box may
        // appear.
        if (launched.isEmpty())
            answerer.pressOk();
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        QCOMPARE(started, launched.isEmpty() ? QStringList() : QStringList({launched}));
        QCOMPARE(seen->opened.size(), lookups);
        // A path from the first key, good or bad, never reaches the file test.
        if (lookups == 1)
            QVERIFY(tested.isEmpty());
        QCOMPARE(answerer.seen.size(), launched.isEmpty() ? 1 : 0);
        if (launched.isEmpty()) {
            QCOMPARE(answerer.seen[0].text,
                     QString("System Information Is Unavailable At This Time"));
            QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
            QCOMPARE(answerer.seen[0].title, QString("TextConvert"));
        }
        // Neither a launch nor the message closes the About box.
        QVERIFY(about->isVisible());
        QCOMPARE(seen->openKeys, 0);
    }

    // Uses the box's own platform functions. Without a registry both lookups fail, so the button
    // leads to the message.
    void onThisMachineSystemInformationIsUnavailable() {
#ifdef Q_OS_WIN
        QSKIP("Windows has a registry");
#endif
        main->mnuAbout->trigger();
        frmAbout* about = main->aboutWindow();
        ModalAnswerer answerer;
        answerer.pressOk();
        QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].text, QString("System Information Is Unavailable At This Time"));
        QCOMPARE(answerer.seen[0].icon, QMessageBox::NoIcon);
        QVERIFY(about->isVisible() && about->isEnabled());
        // An empty path and a missing program both report false and do not throw.
        QVERIFY(!launchDetached(QString()));
        QVERIFY(!launchDetached(at("no-such-program")));
        // A folder exists but is not an ordinary file, so the test for the tool must answer no.
        QVERIFY(!ordinaryFileExists(tree.path()));
        QVERIFY(ordinaryFileExists(at("TCOpenHelp.txt")));
    }

    // Alt+H and Alt+A, pressed in a pane of the active window, open Help and About and type
    // nothing.
    void accessKeysRunTheTopLevelCommandsFromAPane() {
        main->show();
        // Shortcuts go to the active window, so the test waits until main is active before it
        // sends the key.
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->txtLeftPane->setFocus();
        QVERIFY(!main->helpWindow());
        QTest::keyClick(main->txtLeftPane, Qt::Key_H, Qt::AltModifier);
        QVERIFY(main->helpWindow() && main->helpWindow()->isVisible());
        // The pane is still empty, so the key went to the command and did not also type a letter.
        QCOMPARE(main->txtLeftPane->byteLength(), 0);

        // Opening Help may have taken the activation away, so main is made active again before the
        // second shortcut.
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->txtRightPane->setFocus();
        QVERIFY(!main->aboutWindow());
        ModalAnswerer answerer;
        answerer.answerEverything([] { return std::optional<QString>(); });
        QTest::keyClick(main->txtRightPane, Qt::Key_A, Qt::AltModifier);
        QVERIFY(main->aboutWindow());
        QCOMPARE(main->txtRightPane->byteLength(), 0);
    }
};

// Supplies a main function with the QApplication that the widgets need. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(HelpAboutTest)
#include "tst_help_about.moc"
