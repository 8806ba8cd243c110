// The Commodore screen window's choices and its replay: the automatic set and what it chose,
// the background and border colours (in the picture, kept across runs), and Play, which draws
// the right pane's stream as it would arrive at a line's speed, by a clock the test moves.
#include "WindowDriver.h"
#include "convert/C64Colors.h"
#include "convert/ScreenAnsi.h"
#include "convert/ScreenPlay.h"
#include "io/FileLayer.h"
#include "render/ScreenPicture.h"
#include "workspace/BytePane.h"
#include "workspace/ScreenView.h"
#include "workspace/frmScreen.h"
#include "workspace/frmTextConvert.h"

#include "io/ProgramSettings.h"
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <QSettings>
#include <QTest>

#include <memory>

namespace {

QRgb c64(std::uint8_t color) {
    return 0xFF000000u | kC64Rgb[color];
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The colours of one character cell as the view shows it.
QSet<QRgb> shownCell(ScreenView* view, int row, int column) {
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int k = view->scale();
    const int left = view->pictureLeft();
    const QPoint origin(left + (32 + 8 * column) * k,
                        (36 + 8 * row) * k - view->verticalScrollBar()->value());
    QSet<QRgb> colors;
    for (int y = 0; y < 8 * k; ++y)
        for (int x = 0; x < 8 * k; ++x)
            colors << shown.pixel(origin + QPoint(x, y));
    return colors;
}

} // namespace

class ScreenPlayTest : public QObject {
    Q_OBJECT
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> window;
    qint64 now = 0; // the replay's clock, in milliseconds

    frmScreen* openScreen() {
        window->mnuScreen->trigger();
        frmScreen* screen = window->screenWindow();
        if (!screen || !QTest::qWaitForWindowExposed(screen))
            return nullptr;
        screen->setClock([this] { return now; });
        return screen;
    }
    // The window's screen as text and colours, to compare with the screen printed alone.
    static QByteArray shown(frmScreen* screen) {
        return ansiRowsOf(screen->picScreen->screen(), true);
    }

private slots:
    void init() {
        programSettings()->clear();
        now = 0;
        window = std::make_unique<frmTextConvert>(fileLayer);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    // "Automatic" is the first choice; the keyboard walks every control, one stop for the
    // three options.
    void controlsAndTheirOrder() {
        frmScreen* screen = openScreen();
        QVERIFY(screen->optAuto->isChecked());
        QCOMPARE(QApplication::focusWidget(), screen->optAuto);
        QCOMPARE(drive::tabWalk(9),
                 (QStringList{"cboBackground", "cboBorder", "cboSpeed", "cmdPlay", "cmdCopyUnicode",
                              "cmdCopyPicture", "cmdSavePicture", "picScreen", "optAuto"}));
        QStringList speeds;
        for (int i = 0; i < screen->cboSpeed->count(); ++i)
            speeds << screen->cboSpeed->itemText(i);
        QCOMPARE(speeds, (QStringList{"300 baud", "1200 baud", "2400 baud", "9600 baud",
                                      "As fast as drawn"}));
        QCOMPARE(screen->cboBackground->currentIndex(), int(kBlue));
        QCOMPARE(screen->cboBorder->currentIndex(), int(kLightBlue));
        // Each colour's swatch is the colour as the screen shows it.
        for (int color = 0; color < 16; ++color)
            QCOMPARE(screen->cboBorder->itemIcon(color).pixmap(16, 12).toImage().pixel(8, 6),
                     c64(std::uint8_t(color)));
    }

    // The window says which set "Automatic" chose, and shows the screen in it.
    void automaticSetIsShown_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("copied");
        QTest::newRow("mixed case")
            << QByteArray("\xc8\x45\x4c\x4c\x4f THERE") << "lower / upper case"
            << "Hello there";
        QTest::newRow("capitals") << QByteArray("HELLO") << "upper case / graphics"
                                  << "HELLO";
        QTest::newRow("code 14 first") << QByteArray("\x0eHI") << "lower / upper case"
                                       << "hi";
    }
    void automaticSetIsShown() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, option);
        QFETCH(QString, copied);
        window->txtRightPane->setBytes(bytes);
        frmScreen* screen = openScreen();
        QCOMPARE(screen->optAuto->text(), "Automatic: " + option);
        QCOMPARE(QString::fromUtf8(screen->picScreen->screen().unicodeRows()), copied);
        drive::click(screen, "optUpper");
        QCOMPARE(screen->optAuto->text(), QString("Automatic"));
        QCOMPARE(screen->startSet(), CharSet::UpperGraphics);
    }

    // The colours chosen show in the window and the picture, and the next window starts with
    // them.
    void backgroundAndBorderColors() {
        window->txtRightPane->setBytes("\x05"
                                       "A");
        frmScreen* screen = openScreen();
        screen->cboBackground->setCurrentIndex(kBlack);
        screen->cboBorder->setCurrentIndex(kRed);
        const QImage picture = screen->picture().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.pixel(0, 0), c64(kRed));
        QCOMPARE(picture.pixel(383, 271), c64(kRed));
        QCOMPARE(picture.pixel(32 + 8 + 3, 36 + 3), c64(kBlack));
        QCOMPARE(shownCell(screen->picScreen, 0, 0), (QSet<QRgb>{c64(kWhite), c64(kBlack)}));
        QCOMPARE(shownCell(screen->picScreen, 2, 2), QSet<QRgb>{c64(kBlack)});
        const QImage view =
            screen->picScreen->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(view.pixel(1, 1), c64(kRed));

        screen->close();
        screen = openScreen();
        QCOMPARE(screen->cboBackground->currentIndex(), int(kBlack));
        QCOMPARE(screen->cboBorder->currentIndex(), int(kRed));
        QCOMPARE(screen->picScreen->screen().background(), kBlack);
        QCOMPARE(screen->picScreen->screen().border(), kRed);
    }

    // At 2400 baud, t seconds into the replay the screen is the first 240 t bytes printed, a
    // clear screen clearing it and cursor codes moving on; the cursor blinks where the
    // machine's is; Stop shows the whole screen again.
    void playsAtTheLinesSpeed() {
        QByteArray stream;
        for (int i = 0; i < 8; ++i)
            stream += "\x93\x1c" + QByteArray(300, char('A' + i)) + "\x13\x11\x11\x05HOME " +
                      QByteArray::number(i) + "\x12 \x92";
        window->txtRightPane->setBytes(stream);
        frmScreen* screen = openScreen();
        const QByteArray whole = shown(screen);
        screen->cboSpeed->setCurrentIndex(int(PlaySpeed::Baud2400));
        now = 5000;
        drive::click(screen, "cmdPlay");
        QVERIFY(screen->isPlaying());
        QCOMPARE(screen->cmdPlay->text(), QString("&Stop"));
        const ScreenLook look = screen->look();
        for (const double seconds : {0.0, 0.3, 1.0, 1.25, 2.5, 4.0, 7.77}) {
            now = 5000 + qint64(seconds * 1000);
            screen->playFrame();
            const qsizetype arrived = qsizetype(240 * seconds + 1e-9);
            QCOMPARE(shown(screen), ansiRowsOf(screenAfter(stream, arrived, look), true));
            const CommodoreScreen expected = screenAfter(stream, arrived, look);
            QCOMPARE(screen->picScreen->screen().cursorRow(), expected.cursorRow());
            QCOMPARE(screen->picScreen->screen().cursorColumn(), expected.cursorColumn());
        }
        // The cursor blinks on the blank cell ahead of the red letters, in red.
        for (const auto& [ms, cell] : {std::pair{8000, QSet<QRgb>{c64(kRed)}},
                                       {8400, QSet<QRgb>{c64(kBlue)}},
                                       {8700, QSet<QRgb>{c64(kRed)}}}) {
            now = 5000 + ms;
            screen->playFrame();
            const CommodoreScreen& played = screen->picScreen->screen();
            QVERIFY(played.cell(played.cursorRow(), played.cursorColumn()).isBlank());
            QCOMPARE(shownCell(screen->picScreen, played.cursorRow(), played.cursorColumn()), cell);
        }

        drive::click(screen, "cmdPlay");
        QVERIFY(!screen->isPlaying());
        QCOMPARE(screen->cmdPlay->text(), QString("Pla&y"));
        QVERIFY(!screen->picScreen->cursorShown());
        QCOMPARE(shown(screen), whole);
    }

    // The replay ends by itself with the whole screen; changing a choice while it plays stops it.
    void endsWithTheWholeScreen() {
        window->txtRightPane->setBytes("\x93HELLO\x93WORLD");
        frmScreen* screen = openScreen();
        screen->cboSpeed->setCurrentIndex(int(PlaySpeed::Baud300));
        drive::click(screen, "cmdPlay");
        now = 6 * 1000 / 30 + 1;
        screen->playFrame();
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("HELLO"));
        now = 8 * 1000 / 30 + 1;
        screen->playFrame();
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("W"));
        now = 12 * 1000 / 30 + 1;
        screen->playFrame();
        QVERIFY(!screen->isPlaying());
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("WORLD"));

        drive::click(screen, "cmdPlay");
        QVERIFY(screen->isPlaying());
        drive::click(screen, "optLower");
        QVERIFY(!screen->isPlaying());
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("world"));
    }

    // As fast as drawn a long stream paints at most once a frame, and the view follows the
    // cursor down the growing screen.
    void onePaintAFrame() {
        QByteArray stream;
        for (int row = 0; row < 1000; ++row)
            stream += QByteArray::number(row).rightJustified(39, '.') + '\r';
        window->txtRightPane->setBytes(stream);
        frmScreen* screen = openScreen();
        screen->cboSpeed->setCurrentIndex(int(PlaySpeed::AsFastAsDrawn));
        drive::click(screen, "cmdPlay");
        QCoreApplication::processEvents();
        PaintCounter counter;
        ScreenView* view = screen->picScreen;
        view->viewport()->installEventFilter(&counter);
        for (int frame = 1; screen->isPlaying(); ++frame) {
            QVERIFY2(frame <= 60 * 600, "the replay had not ended after ten minutes of frames");
            counter.paints = 0;
            now = frame * 1000 / 60;
            screen->playFrame();
            QCoreApplication::processEvents();
            QVERIFY(counter.paints <= 1);
            if (screen->isPlaying() && frame % 10 == 0) {
                const int cursorY = (36 + 8 * view->screen().cursorRow()) * view->scale();
                QVERIFY(cursorY >= view->verticalScrollBar()->value());
                QVERIFY(cursorY < view->verticalScrollBar()->value() + view->viewport()->height());
            }
        }
    }

    // While the screen plays the main window takes typing; the replay keeps the bytes it
    // started with, also once the follow delay has passed, and stopping it shows the pane as it
    // is now.
    void mainWindowTypesWhilePlaying() {
        window->txtRightPane->setBytes(QByteArray(3000, 'X'));
        frmScreen* screen = openScreen();
        screen->cboSpeed->setCurrentIndex(int(PlaySpeed::Baud300));
        drive::click(screen, "cmdPlay");
        window->activateWindow();
        window->txtRightPane->setFocus();
        window->txtRightPane->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
        QTest::keyClicks(window->txtRightPane, "NEW");
        QCOMPARE(window->txtRightPane->byteView().first(3), QByteArrayView("NEW"));
        now = 1000;
        screen->followIfDue();
        screen->playFrame();
        QVERIFY(screen->isPlaying());
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray(30, 'X'));
        drive::click(screen, "cmdPlay");
        QVERIFY(screen->picScreen->screen().unicodeRows().startsWith("NEWXXX"));
    }

    // A change reaches the screen when the follow delay has passed by the window's clock since
    // the pane told it (when it next updates), not before; later changes join the first and do
    // not put it off.
    void followsAfterItsDelay() {
        window->txtRightPane->setBytes("OLD");
        frmScreen* screen = openScreen();
        QCoreApplication::processEvents();
        screen->refresh();
        now = 100;
        window->txtRightPane->insertBytes("N");
        QCoreApplication::processEvents();
        now = 100 + frmScreen::kFollowDelayMs - 1;
        window->txtRightPane->insertBytes("E");
        QCoreApplication::processEvents();
        screen->followIfDue();
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("OLD"));
        now = 100 + frmScreen::kFollowDelayMs;
        screen->followIfDue();
        QCOMPARE(screen->picScreen->screen().unicodeRows(), QByteArray("NEOLD"));
    }
};

QTEST_MAIN(ScreenPlayTest)
#include "tst_screen_play.moc"
