// What a newcomer meets first: Unicode text read back into PETSCII, code 255 as the machine
// prints it, the screen window's picture, Save Picture's folder and a disk image given with
// other files on the shell.
#include "Cc1541.h"
#include "ModalAnswerer.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "chooser/DirectoryList.h"
#include "chooser/FileList.h"
#include "chooser/frmFindSave.h"
#include "convert/C64Colors.h"
#include "convert/CaseCodes.h"
#include "convert/CommodoreScreen.h"
#include "convert/CommodoreText.h"
#include "convert/PetsciiOfUnicode.h"
#include "io/FileLayer.h"
#include "io/ProgramSettings.h"
#include "render/ScreenGlyphs.h"
#include "workspace/BytePane.h"
#include "workspace/ScreenView.h"
#include "workspace/frmScreen.h"
#include "workspace/frmTextConvert.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

QByteArray petsciiOf(QByteArrayView utf8, UnicodeReading reading) {
    UnicodeTextReader reader(reading);
    QByteArray petscii;
    if (!reader.read(utf8, petscii) || !reader.finish(petscii))
        return "failed";
    return petscii;
}

// The code that --from-unicode writes back for a code's character: the code itself, or for a
// copy the code the keyboard types.
std::uint8_t keyboardCodeOf(int code) {
    if (code == 0xFF)
        return 0xDE;
    if (code >= 0x60 && code < 0x80)
        return std::uint8_t(code + 0x60);
    if (code >= 0xE0)
        return std::uint8_t(code - 0x40);
    return std::uint8_t(code);
}

} // namespace

class NewcomerTest : public QObject {
    Q_OBJECT
    TestTree tree;
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> window;

    frmTextConvert& mainWindow() {
        if (!window) {
            window = std::make_unique<frmTextConvert>(fileLayer);
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                qFatal("the main window did not show");
        }
        return *window;
    }
    frmScreen* openScreen() {
        mainWindow().mnuScreen->trigger();
        frmScreen* screen = window->screenWindow();
        return screen && QTest::qWaitForWindowExposed(screen) ? screen : nullptr;
    }

    // The folder that Save Picture's dialog starts in; the dialog is cancelled.
    QString savePictureFolder(frmScreen* screen) {
        QString folder;
        ModalAnswerer answerer;
        answerer.onShown = [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                folder = dialog->directory().absolutePath();
        };
        answerer.pressCancel();
        drive::click(screen, "cmdSavePicture");
        return folder;
    }

private slots:
    void init() {
        tree.renew();
        programSettings()->clear();
    }
    void cleanup() {
        window.reset();
        tree.reset();
    }

    // Every code that prints comes back from its character, in both sets, through the command
    // line: the text of the result is the text read.
    void everyCodeComesBack() {
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
            const bool lower = set == CharSet::LowerUpper;
            QByteArray codes, expected;
            if (lower)
                expected.append(char(kToLowerUpper));
            for (int code = 0; code < 256; ++code) {
                if (!unicodeOf(std::uint8_t(code), set))
                    continue;
                codes.append(char(code));
                expected.append(char(keyboardCodeOf(code)));
                QCOMPARE(petsciiCodeOf(unicodeOf(std::uint8_t(code), set), set),
                         std::optional(keyboardCodeOf(code)));
            }
            QCOMPARE(codes.size(), 192);
            QVERIFY(writeFile(tree.at("codes.seq"), codes));
            const QString suffix = lower ? "=lower" : "";
            const Run text = textconvert({"--to-unicode" + suffix, tree.at("codes.seq")});
            QCOMPARE(text.status, 0);
            const Run back = textconvert({"--from-unicode" + suffix}, text.out);
            QCOMPARE(back.err, QByteArray());
            QCOMPARE(back.status, 0);
            QCOMPARE(back.out, expected);
            QCOMPARE(unicodeTextOf(back.out, set), text.out);
        }
    }

    // Letters in each set, line ends of every kind, and the byte order mark.
    void lettersAndLineEnds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QByteArray>("petscii");
        QTest::newRow("upper: small letters show as capitals")
            << QByteArray("Hello, World") << false << QByteArray("HELLO, WORLD");
        QTest::newRow("lower: both cases kept") << QByteArray("Hello, World") << true
                                                << QByteArray("\x0e\xc8"
                                                              "ELLO, \xd7"
                                                              "ORLD");
        QTest::newRow("LF, CR LF and a lone CR")
            << QByteArray("a\nb\r\nc\rd\r") << false << QByteArray("A\rB\rC\rD\r");
        QTest::newRow("CR LF LF is two lines")
            << QByteArray("\r\n\n") << false << QByteArray("\r\r");
        QTest::newRow("byte order mark at the start only") << QByteArray("\xef\xbb\xbf"
                                                                         "a")
                                                           << false << QByteArray("A");
        QTest::newRow("pound, arrows and pi")
            << QByteArray("\xc2\xa3\xe2\x86\x90\xe2\x86\x91\xcf\x80") << false
            << QByteArray("\x5c\x5f\x5e\xde");
        QTest::newRow("empty, lower") << QByteArray() << true << QByteArray("\x0e");
    }
    void lettersAndLineEnds() {
        QFETCH(QByteArray, text);
        QFETCH(bool, lower);
        QFETCH(QByteArray, petscii);
        const UnicodeReading reading{lower ? CharSet::LowerUpper : CharSet::UpperGraphics, {}};
        QCOMPARE(petsciiOf(text, reading), petscii);
        // A byte at a time gives the same: a character or a CR LF split between blocks.
        const auto rule = fromUnicodeRule(reading);
        QByteArray scratch, bytewise;
        for (const char c : text) {
            QByteArray block(1, c);
            bytewise.append(rule->convert(block, scratch).toByteArray());
        }
        bytewise.append(rule->finish(scratch).toByteArray());
        QVERIFY(rule->failure().isEmpty());
        QCOMPARE(bytewise, petscii);
    }

    // A character with no PETSCII form, or bytes that are no UTF-8, fail with the place of the
    // first one and the codes before it written; --replace writes its stand-in instead.
    void refusedOrReplaced_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("err");
        const QByteArray cafe = "Caf\xc3\xa9 costs \xc2\xa3"
                                "5 \xe2\x80\x93 na\xc3\xafve \xe2\x80\x9cquotes\xe2\x80\x9d\n";
        QTest::newRow("e acute refused")
            << QStringList{} << cafe << 1 << QByteArray("CAF")
            << "in.txt: line 1, column 4: \u201C\u00E9\u201D (U+00E9) has no PETSCII form";
        QTest::newRow("every one replaced")
            << QStringList{"--replace", "?"} << cafe << 0
            << QByteArray("CAF? COSTS \\5 ? NA?VE ?QUOTES?\r") << "";
        QTest::newRow("replaced by an arrow")
            << QStringList{"--replace", "\u2190"} << QByteArray("Go \xe2\x80\x94 now") << 0
            << QByteArray("GO _ NOW") << "";
        QTest::newRow("dash on line 3")
            << QStringList{} << QByteArray("one\r\ntwo\n\xe2\x80\x93") << 1
            << QByteArray("ONE\rTWO\r")
            << "in.txt: line 3, column 1: \u201C\u2013\u201D (U+2013) has no PETSCII form";
        QTest::newRow("a tab is named by its number")
            << QStringList{} << QByteArray("a\tb") << 1 << QByteArray("A")
            << "in.txt: line 1, column 2: U+0009 has no PETSCII form";
        QTest::newRow("a spade in the lower case set")
            << QStringList{"--from-unicode=lower"} << QByteArray("ab\xe2\x99\xa0") << 1
            << QByteArray("\x0e\x41\x42")
            << "in.txt: line 1, column 3: \u201C\u2660\u201D (U+2660) has no PETSCII form in the "
               "lower/upper case set (the upper case / graphics set has one)";
        QTest::newRow("Latin-1 byte")
            << QStringList{"--replace", "?"} << QByteArray("ab\xe9z") << 1 << QByteArray("AB")
            << "in.txt: line 1, column 3: the text is not UTF-8: a character is cut short";
        QTest::newRow("lone continuation byte")
            << QStringList{} << QByteArray("a\x80") << 1 << QByteArray("A")
            << "in.txt: line 1, column 2: the text is not UTF-8: byte $80 starts no character";
        QTest::newRow("overlong slash")
            << QStringList{} << QByteArray("\xe0\x80\xaf") << 1 << QByteArray()
            << "in.txt: line 1, column 1: the text is not UTF-8: no character is written so";
        QTest::newRow("ends inside a character")
            << QStringList{} << QByteArray("ab\xe2\x80") << 1 << QByteArray("AB")
            << "in.txt: line 1, column 3: the text is not UTF-8: it ends inside a character";
    }
    void refusedOrReplaced() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QString, err);
        QVERIFY(writeFile(tree.at("in.txt"), text));
        if (!options.contains("--from-unicode=lower"))
            options.prepend("--from-unicode");
        const Run run = textconvert(options << "in.txt", {}, tree.path());
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, out);
        QCOMPARE(QString::fromUtf8(run.err), err.isEmpty() ? err : "textconvert: " + err + "\n");
    }

    void replacementMustHaveAForm_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("err");
        QTest::newRow("no form") << QStringList{"--from-unicode", "--replace", "\u00E9"}
                                 << "--replace needs a character with a PETSCII form; "
                                    "\u201C\u00E9\u201D (U+00E9) has none";
        QTest::newRow("no form in the set chosen")
            << QStringList{"--from-unicode=lower", "--replace", "\u03C0"}
            << "--replace needs a character with a PETSCII form; \u201C\u03C0\u201D (U+03C0) has "
               "none";
        QTest::newRow("two characters") << QStringList{"--from-unicode", "--replace", "ab"}
                                        << "--replace needs one character, not 'ab'";
        QTest::newRow("another command") << QStringList{"--to-unicode", "--replace", "?"}
                                         << "--replace goes with --from-unicode or --make-document";
    }
    void replacementMustHaveAForm() {
        QFETCH(QStringList, words);
        QFETCH(QString, err);
        const Run run = textconvert(words, "x");
        QCOMPARE(run.status, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 "textconvert: " + err + "; try 'textconvert --help'\n");
    }

    // 255 prints as 126 and 222 do, the screen code 94: the pi of the upper case set, the
    // checkerboard of the other; in the text, on the screen and in the picture.
    void code255IsScreenCode94() {
        for (const CharSet set : {CharSet::UpperGraphics, CharSet::LowerUpper}) {
            const char32_t shown = set == CharSet::UpperGraphics ? U'\u03C0' : U'\U0001FB96';
            for (const std::uint8_t code : {0x7E, 0xDE, 0xFF})
                QCOMPARE(quint32(unicodeOf(code, set)), quint32(shown));
            QVERIFY(glyphOf(set, 0xFF) == glyphOf(set, 0x7E));
            CommodoreScreen screen(set);
            screen.print("\xff");
            QCOMPARE(screen.unicodeRows(), QString::fromUcs4(&shown, 1).toUtf8());
        }
        QCOMPARE(textconvert({"--to-unicode"}, "\xff").out, QByteArray("\xcf\x80"));
        QCOMPARE(textconvert({"--screen", "--set", "upper"}, "\xff").out, QByteArray("\xcf\x80\n"));
    }

    // The File menu's Open Unicode Text reads the file by the same rule, in the set that keeps
    // its small letters, each character with no form a question mark that a message names;
    // a file that is no UTF-8 is refused and changes nothing.
    void openUnicodeTextFromTheFileMenu() {
        frmTextConvert& main = mainWindow();
        QVERIFY(writeFile(tree.at("cafe.txt"), "Caf\xc3\xa9 costs \xc2\xa3"
                                               "5 \xe2\x80\x93 na\xc3\xafve "
                                               "\xe2\x80\x9cquotes\xe2\x80\x9d\r\n"
                                               "\xe2\x80\x93 \xe2\x86\x90\n"));
        QVERIFY(writeFile(tree.at("latin1.txt"), "Caf\xe9"));
        programSettings()->setValue("chooser/lastFolder", tree.path());
        // The file is chosen in the dialog; each box that follows is answered with OK, its text
        // and informative text kept.
        QString startedIn;
        QStringList boxes;
        auto open = [&](const QString& name) {
            ModalAnswerer answerer;
            answerer.onShown = [&] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                    startedIn = dialog->directory().absolutePath();
            };
            answerer.answerFile(tree.at(name));
            answerer.pressOk();
            main.mnuOpenUnicode->trigger();
            boxes.clear();
            for (const ModalAnswerer::Seen& seen : answerer.seen)
                if (seen.kind == "message")
                    boxes << seen.text + "|" + seen.details;
            return answerer.seen.value(0).kind + ": " + answerer.seen.value(0).details;
        };
        QCOMPARE(main.mnuOpenUnicode->text(), QString("Open &Unicode Text..."));
        QCOMPARE(open("cafe.txt"), "file: " + tree.at("cafe.txt"));
        QCOMPARE(startedIn, tree.path());
        QCOMPARE(main.txtRightPane->bytes(), QByteArray("\x0e\xc3"
                                                        "AF? COSTS \\5 ? NA?VE ?QUOTES?\r? _\r"));
        QCOMPARE(main.lblPETBytes->text(), QString(" 36 Bytes"));
        QCOMPARE(boxes, QStringList{"These characters have no PETSCII form and are shown as "
                                    "\u201C?\u201D (U+003F):\n"
                                    "\u201C\u00E9\u201D (U+00E9) at line 1, column 4\n"
                                    "\u201C\u2013\u201D (U+2013) at line 1, column 15 and 1 more "
                                    "times\n"
                                    "\u201C\u00EF\u201D (U+00EF) at line 1, column 19\n"
                                    "\u201C\u201C\u201D (U+201C) at line 1, column 23\n"
                                    "\u201C\u201D\u201D (U+201D) at line 1, column 30|"});

        QCOMPARE(open("latin1.txt"), "file: " + tree.at("latin1.txt"));
        QCOMPARE(boxes, QStringList{"There is an error!|" + asShown(tree.at("latin1.txt")) +
                                    ": line 1, column 4: the text is not UTF-8: it ends inside a "
                                    "character"});
        QCOMPARE(main.txtRightPane->byteLength(), 36);
    }

    // The still screen may be taller than a replay's; the picture stays where it is when the
    // scroll bar comes with it.
    void screenPictureStaysStillWithTheScrollBar() {
        mainWindow().txtRightPane->setBytes(QByteArray(40, '\r') + "HELLO");
        frmScreen* screen = openScreen();
        QVERIFY(screen);
        ScreenView* view = screen->picScreen;
        // The first pixel of paper on the second text row (the cursor blinks on the first),
        // from the left.
        auto paperStart = [&] {
            const QImage shown =
                view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int y = 44 * view->scale() + 1 - view->verticalScrollBar()->value();
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == (0xFF000000u | kC64Rgb[kBlue]))
                    return x;
            return -1;
        };
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        const int still = paperStart();
        const int stillScale = view->scale();
        QVERIFY(still > 0);
        screen->setClock([] { return qint64(0); });
        screen->play();
        QVERIFY(screen->isPlaying());
        QTRY_VERIFY(!view->verticalScrollBar()->isVisible());
        QCOMPARE(view->scale(), stillScale);
        QCOMPARE(paperStart(), still);
        screen->stopPlaying();
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        QCOMPARE(paperStart(), still);
    }

    // Save Picture starts in the folder of the file the right pane came from, through a drop or
    // the chooser; else in the chooser's remembered folder; else at home, never in the
    // program's working folder.
    void savePictureStartsWhereTheFileIs() {
        for (const char* folder : {"kept", "letters", "other"})
            QVERIFY(QDir().mkpath(tree.at(folder)));
        QVERIFY(writeFile(tree.at("letters/note.seq"), "NOTE"));
        QVERIFY(writeFile(tree.at("other/more.seq"), "MORE"));
        programSettings()->setValue("chooser/lastFolder", tree.at("kept"));
        frmTextConvert& main = mainWindow();
        main.txtRightPane->setBytes("TYPED");
        frmScreen* screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(savePictureFolder(screen), tree.at("kept"));

        main.openFromShell({tree.at("letters/note.seq")});
        QCOMPARE(main.txtRightPane->bytes(), QByteArray("NOTE"));
        QCOMPARE(savePictureFolder(screen), tree.at("letters"));

        frmFindSave* chooser = main.findSave();
        main.Command6->click();
        QVERIFY(chooser->Dir1->setPath(tree.at("other")));
        chooser->txtSave->setText("more.seq");
        chooser->cmdDone->click();
        QCOMPARE(main.txtRightPane->bytes(), QByteArray("MORE"));
        QCOMPARE(savePictureFolder(screen), tree.at("other"));

        // Bytes from no file: the chooser's folder, as the chooser keeps it.
        main.cmdToSEQ->click();
        QCOMPARE(savePictureFolder(screen), tree.at("other"));
        programSettings()->setValue("chooser/lastFolder", tree.at("gone"));
        QCOMPARE(savePictureFolder(screen), QDir::homePath());
    }

    // A disk image given with other files opens the chooser inside the image and the other
    // files in their panes; the image's bytes are never text.
    void shellStartWithAnImageAndAFile() {
        QVERIFY(writeFile(tree.at("hello"), "HELLO"));
        CC1541(tree.path(),
               {"-n", "DISK", "-i", "01", "-T", "SEQ", "-f", "hello", "-w", "hello", "disk.d64"});
        QVERIFY(writeFile(tree.at("notes.txt"), "Notes\r\n"));
        const QString startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(tree.path()));
        frmTextConvert& main = mainWindow();
        main.openFromShell({"disk.d64", "notes.txt"});
        QDir::setCurrent(startDir);
        QCOMPARE(main.txtLeftPane->bytes(), QByteArray("Notes\r\n"));
        QCOMPARE(main.txtRightPane->bytes(), QByteArray());
        frmFindSave* chooser = main.findSave();
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->mode(), ChooserMode::OpenSEQ);
        QCOMPARE(chooser->Dir1->path(), QDir::toNativeSeparators(tree.at("disk.d64")));
        QCOMPARE(chooser->File1->count(), 1);
        chooser->cmdCancel->click();
    }
};

QTEST_MAIN(NewcomerTest)
#include "tst_newcomer.moc"
