// The Commodore screen window: opened from the File menu, it follows the right pane, draws each
// cell in its colours at a whole-pixel scale and copies the screen's text as Unicode.
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "WindowDriver.h"
#include "convert/C64Colors.h"
#include "convert/PalettePng.h"
#include "io/FileLayer.h"
#include "render/ScreenPicture.h"
#include "workspace/BytePane.h"
#include "workspace/ScreenView.h"
#include "workspace/frmScreen.h"
#include "workspace/frmTextConvert.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

namespace {

QRgb c64(std::uint8_t color) {
    return 0xFF000000u | kC64Rgb[color];
}

struct Run {
    int status = -1;
    QByteArray errors;
};

// The program itself, with no display.
Run runProgram(const QStringList& arguments) {
    QProcess command;
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    bare.remove("DISPLAY");
    bare.remove("QT_QPA_PLATFORM");
    command.setProcessEnvironment(bare);
    command.start(TEXTCONVERT_BIN, arguments);
    if (!command.waitForFinished(60000) || command.exitStatus() != QProcess::NormalExit)
        return {};
    return {command.exitCode(), command.readAllStandardError()};
}

// Returns that make a screen of `rows` rows: every one after the first 25 adds a row.
QByteArray screenOfRows(int rows) {
    return QByteArray(rows - 1, '\r');
}

} // namespace

class CommodoreScreenTest : public QObject {
    Q_OBJECT
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> window;

    frmScreen* openScreen() {
        window->mnuScreen->trigger();
        frmScreen* screen = window->screenWindow();
        return screen && QTest::qWaitForWindowExposed(screen) ? screen : nullptr;
    }

private slots:
    void init() {
        window = std::make_unique<frmTextConvert>(fileLayer);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void fileMenuOpensOneScreenWindow() {
        QTest::keyClick(window.get(), Qt::Key_F5);
        frmScreen* screen = window->screenWindow();
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->objectName(), QString("frmScreen"));
        QCOMPARE(screen->windowTitle(), QString("Commodore Screen"));
        QCOMPARE(screen->parentWidget(), window.get());
        QVERIFY(screen->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(openScreen(), screen);
        QCOMPARE(window->findChildren<frmScreen*>().size(), 1);

        screen->close();
        QCOMPARE(window->screenWindow(), nullptr);
        frmScreen* again = openScreen();
        QVERIFY(again && again != screen);
        // The checked option stands for both in the focus chain.
        QCOMPARE(QApplication::focusWidget(), again->optAuto);
        QCOMPARE(drive::tabWalk(9),
                 (QStringList{"cboBackground", "cboBorder", "cboSpeed", "cmdPlay", "cmdCopyUnicode",
                              "cmdCopyPicture", "cmdSavePicture", "picScreen", "optAuto"}));
    }

    // Escape, Ctrl+W and F5 close the screen from the keyboard alone, wherever its focus is.
    void keysCloseTheScreen_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
    }
    void keysCloseTheScreen() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        for (const char* focus : {"optAuto", "cmdPlay", "picScreen"}) {
            frmScreen* screen = openScreen();
            QWidget* control = screen->findChild<QWidget*>(focus);
            QVERIFY(QTest::qWaitForWindowActive(screen));
            control->setFocus();
            QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QTRY_COMPARE(window->screenWindow(), nullptr);
        }
        // F5 in the main window opens it again.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(window->screenWindow() && window->screenWindow()->isVisible());
    }

    // However narrow the window is made, every control shows whole.
    void narrowWindowKeepsItsControlsWhole() {
        frmScreen* screen = openScreen();
        screen->resize(120, 120);
        QApplication::processEvents();
        QVERIFY(screen->width() >= screen->minimumSizeHint().width());
        for (QWidget* control : screen->findChildren<QWidget*>()) {
            if (!control->isVisible() || control == screen->picScreen ||
                control->parentWidget() != screen)
                continue;
            QVERIFY2(control->width() >= control->sizeHint().width(),
                     qPrintable(control->objectName()));
            QVERIFY2(screen->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
    }

    // Changes to the right pane reach the screen once, shortly after by the window's clock; the
    // left pane's do not.
    void followsTheRightPane() {
        window->txtRightPane->setBytes("OLD");
        frmScreen* screen = openScreen();
        qint64 now = 0;
        screen->setClock([&now] { return now; });
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("OLD"));
        for (const char* key : {"N", "E", "W"})
            window->txtRightPane->insertBytes(key);
        window->txtLeftPane->setBytes("LEFT");
        // The panes tell their changes when they next update.
        QApplication::processEvents();
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("OLD"));
        now = frmScreen::kFollowDelayMs;
        screen->followIfDue();
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("NEWOLD"));

        // Hidden it does not follow; shown again it catches up.
        screen->hide();
        window->txtRightPane->setBytes("LATER");
        screen->show();
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("LATER"));
    }

    void startSetAndUnicodeCopy_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("copied");
        const QByteArray text("HELLO  \rX\x12\xc1 \x92  \r\r\x11");
        QTest::newRow("upper") << text << false << QString("HELLO\nX\u2660");
        QTest::newRow("lower") << text << true << QString("hello\nxA");
        QTest::newRow("switch in text") << QByteArray("\x0eHI\xc9") << false << QString("hiI");
        QTest::newRow("empty") << QByteArray() << false << QString();
    }
    void startSetAndUnicodeCopy() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, lower);
        QFETCH(QString, copied);
        window->txtRightPane->setBytes(bytes);
        frmScreen* screen = openScreen();
        if (lower)
            drive::click(screen, "optLower");
        QCOMPARE(screen->startSet(), lower ? CharSet::LowerUpper : CharSet::UpperGraphics);
        QGuiApplication::clipboard()->setText("before");
        drive::click(screen, "cmdCopyUnicode");
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // A coloured cell, a reversed cell, the paper and the border, each at its place.
    void drawsCellsInTheirColors() {
        window->txtRightPane->setBytes("\x1c"
                                       "A\x12\x1e \x92\x05"
                                       "B");
        frmScreen* screen = openScreen();
        ScreenView* view = screen->picScreen;
        const int k = view->scale();
        const QImage shown =
            view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int left = view->pictureLeft();
        auto cellColors = [&](int row, int column) {
            QSet<QRgb> colors;
            const QPoint origin(left + (32 + 8 * column) * k, (36 + 8 * row) * k);
            for (int y = 0; y < 8 * k; ++y)
                for (int x = 0; x < 8 * k; ++x)
                    colors << shown.pixel(origin + QPoint(x, y));
            return colors;
        };
        QCOMPARE(cellColors(0, 0), (QSet<QRgb>{c64(kRed), c64(kBlue)}));
        QCOMPARE(cellColors(0, 1), (QSet<QRgb>{c64(kGreen)}));
        QCOMPARE(cellColors(0, 2), (QSet<QRgb>{c64(kWhite), c64(kBlue)}));
        QCOMPARE(cellColors(3, 5), (QSet<QRgb>{c64(kBlue)}));
        QCOMPARE(shown.pixel(left + 2, 2), c64(kLightBlue));
        QCOMPARE(shown.pixel(shown.width() - 1, shown.height() - 1), c64(kLightBlue));
    }

    // The picture: one pixel per screen pixel with the border, as tall as the screen; a reversed
    // and a coloured cell in their colours at their place; the clipboard's copy and the command
    // line's PNG are the same picture.
    void picturesOfTheScreen() {
        const QByteArray bytes = QByteArray("\x1c"
                                            "A\x12\x1e \x92") +
                                 QByteArray(30, '\r');
        window->txtRightPane->setBytes(bytes);
        frmScreen* screen = openScreen();
        const QImage picture = screen->picture().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(40 * 8 + 2 * 32, 31 * 8 + 2 * 36));
        QSet<QRgb> letter, reversed;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                letter << picture.pixel(32 + x, 36 + y);
                reversed << picture.pixel(40 + x, 36 + y);
            }
        QCOMPARE(letter, (QSet<QRgb>{c64(kRed), c64(kBlue)}));
        QCOMPARE(reversed, QSet<QRgb>{c64(kGreen)});
        QCOMPARE(picture.pixel(0, 0), c64(kLightBlue));
        QCOMPARE(picture.pixel(383, 36 + 31 * 8), c64(kLightBlue));
        QCOMPARE(picture.pixel(48, 36 + 30 * 8 + 7), c64(kBlue));

        drive::click(screen, "cmdCopyPicture");
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 picture);

        // The same pixels as the window's view paints.
        QImage painted(picture.size(), QImage::Format_RGB32);
        screenPicture::drawBand(screen->picScreen->screen(), 1, 0, painted);
        QCOMPARE(picture, painted);

        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("screen.seq"), bytes));
        const Run run = runProgram(
            {"--screen", "--png", folder.filePath("screen.png"), folder.filePath("screen.seq")});
        QCOMPARE(run.status, 0);
        QCOMPARE(QImage(folder.filePath("screen.png")).convertToFormat(QImage::Format_RGB32),
                 picture);
    }

    // The PNG writer: rows of colour numbers come back as the palette's colours, at odd widths,
    // and over many compressed chunks; a file short of its rows, or given too many, is no file.
    void palettePngHoldsItsRows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("one pixel") << 1 << 1;
        QTest::newRow("odd width") << 7 << 3;
        QTest::newRow("noise over many chunks") << 301 << 1200;
    }
    void palettePngHoldsItsRows() {
        QFETCH(int, width);
        QFETCH(int, height);
        const QList<QRgb> palette(kC64Rgb.begin(), kC64Rgb.end());
        QList<QRgb> opaque;
        for (const QRgb rgb : palette)
            opaque << (0xFF000000u | rgb);
        QRandomGenerator random(width);
        QByteArray colors(qsizetype(width) * height, Qt::Uninitialized);
        for (char& c : colors)
            c = char(random.bounded(16));
        const auto* rows = reinterpret_cast<const std::uint8_t*>(colors.constData());

        PalettePng png(width, height, opaque);
        QVERIFY(png.addRows(rows, height - 1, width));
        QVERIFY(png.addRows(rows + qsizetype(width) * (height - 1), 1, width));
        const QByteArray file = png.finish();
        QVERIFY2(png.failure().isEmpty(), qPrintable(png.failure()));
        const QImage read = QImage::fromData(file, "PNG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(read.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(read.pixel(x, y), opaque[colors[qsizetype(y) * width + x]]);

        PalettePng shortOfRows(width, height, opaque);
        QVERIFY(shortOfRows.addRows(rows, height - 1, width));
        QVERIFY(shortOfRows.finish().isEmpty());
        QVERIFY(!shortOfRows.failure().isEmpty());
        PalettePng tooManyRows(width, height, opaque);
        QVERIFY(!tooManyRows.addRows(rows, height + 1, width));
        QVERIFY(tooManyRows.finish().isEmpty());
        QVERIFY(!tooManyRows.failure().isEmpty());
    }

    // The tallest screen a PNG holds is written; one row more is refused with the reason and
    // leaves the old file as it was.
    void commandLineRefusesAScreenTooTallForAPicture_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("written");
        QTest::newRow("tallest") << screenPicture::kTallestScreen << true;
        QTest::newRow("one row more") << screenPicture::kTallestScreen + 1 << false;
    }
    void commandLineRefusesAScreenTooTallForAPicture() {
        QFETCH(int, rows);
        QFETCH(bool, written);
        QTemporaryDir folder;
        const QString input = folder.filePath("tall.seq");
        const QString old = folder.filePath("old.png");
        QVERIFY(writeFile(input, screenOfRows(rows)));
        QVERIFY(writeFile(old, "old picture"));
        const Run run = runProgram({"--screen", "--png", old, input});
        if (written) {
            QCOMPARE(run.status, 0);
            QCOMPARE(QImageReader(old).size(), QSize(384, rows * 8 + 72));
        } else {
            QCOMPARE(run.status, 1);
            QCOMPARE(readFile(old), QByteArray("old picture"));
            QVERIFY2(run.errors.contains(old.toLocal8Bit() + ": The screen is too tall for a "
                                                             "picture: its 124992 rows"),
                     run.errors.constData());
            QVERIFY(run.errors.contains("up to 1000000 pixels (124991 rows)"));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{"old.png", "tall.seq"}));
    }

    // The window refuses the same screen with the same reason: nothing is copied, no name is
    // asked for and no file is written.
    void windowRefusesAScreenTooTallForAPicture() {
        window->txtRightPane->setBytes(screenOfRows(screenPicture::kTallestScreen + 1));
        frmScreen* screen = openScreen();
        QCOMPARE(screen->picScreen->screen().rows(), screenPicture::kTallestScreen + 1);
        const auto refusal = screenPicture::refusalOf(screen->picScreen->screen());
        QVERIFY(refusal);
        const QString reason = *refusal;
        QVERIFY(reason.startsWith("The screen is too tall for a picture: its 124992 rows"));
        QGuiApplication::clipboard()->setText("before");
        // The refusal is the one box: no dialog asks for a name.
        for (const char* button : {"cmdCopyPicture", "cmdSavePicture"}) {
            ModalAnswerer answerer;
            answerer.pressOk();
            drive::click(screen, button);
            QCOMPARE(answerer.seen.size(), 1);
            QCOMPARE(answerer.seen[0].kind, QString("message"));
            QCOMPARE(answerer.seen[0].details, reason);
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    }

    // Save Picture writes a PNG through the standard save dialog; a target that cannot take it
    // is refused with the reason and stays as it was.
    void savesThePicture() {
#ifdef _WIN32
        QSKIP("Windows has no named pipes in the file system (mkfifo)");
#else
        window->txtRightPane->setBytes("\x05HELLO");
        frmScreen* screen = openScreen();
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath("old.png"), "old"));
        QVERIFY(mkfifo(QFile::encodeName(folder.filePath("pipe.png")).constData(), 0644) == 0);
        // The dialog gets the name and Save, the question whether to replace the file Yes, and
        // any box after it OK: what each showed, by kind, with the file the dialog gave or the
        // box's informative text.
        auto saveAs = [&](const QString& name) {
            ModalAnswerer answerer;
            answerer.answerFile(name);
            answerer.pressOk();
            answerer.pressOk();
            drive::click(screen, "cmdSavePicture");
            QStringList shown;
            for (const ModalAnswerer::Seen& seen : answerer.seen)
                shown << seen.kind + ": " + seen.details;
            return shown;
        };
        QCOMPARE(saveAs(folder.filePath("old")),
                 (QStringList{"file: " + folder.filePath("old.png"), "message: "}));
        QCOMPARE(QImage(folder.filePath("old.png")).convertToFormat(QImage::Format_RGB32),
                 screen->picture().convertToFormat(QImage::Format_RGB32));

        QCOMPARE(saveAs(folder.filePath("pipe.png")),
                 (QStringList{"file: " + folder.filePath("pipe.png"), "message: ",
                              "message: " + folder.filePath("pipe.png") +
                                  ": It is not a regular file"}));
        QVERIFY(QFileInfo(folder.filePath("pipe.png")).exists());
        QVERIFY(!QFileInfo(folder.filePath("pipe.png")).isFile());
#endif
    }

    // The widest whole scale that fits; a screen taller than the view scrolls.
    void scalesByWholePixelsAndScrolls() {
        window->txtRightPane->setBytes(QByteArray(999, '\r'));
        frmScreen* screen = openScreen();
        ScreenView* view = screen->picScreen;
        const int chrome = screen->width() - view->viewport()->width();
        for (const auto& [width, scale] : {std::pair{384 * 3 + 5, 3}, {384 * 2, 2}, {700, 1}}) {
#ifdef Q_OS_WIN
            // With the bundled C-64 face among its faces, Wine's offscreen platform resolves the
            // window's face to a wide one that keeps the row of buttons wider than these views;
            // Windows' own platform gives its system face.
            if (width + chrome < screen->minimumSizeHint().width())
                continue;
#endif
            screen->resize(width + chrome, 600);
            QTRY_COMPARE(view->viewport()->width(), width);
            QCOMPARE(view->scale(), scale);
            QCOMPARE(view->verticalScrollBar()->maximum(),
                     (1000 * 8 + 72) * scale - view->viewport()->height());
        }
    }
};

QTEST_MAIN(CommodoreScreenTest)
#include "tst_commodore_screen.moc"
