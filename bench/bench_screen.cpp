// The Commodore screen, beside the 16.7 ms of one frame at 60 Hz:
//  - printing a stream into the screen and painting the window's view of it, for a full 40x25
//    screen and a 40x1000 one (the view paints the rows it shows; the whole 40x1000 picture is
//    drawn too, as a copy of the picture would, and its PNG file made, as a save would);
//  - typing in a 32 KiB right pane with the screen window closed and open, and the cost of the
//    screen following the pane once (print and paint).
#include "BenchSupport.h"
#include "convert/CommodoreScreen.h"
#include "convert/ScreenPlay.h"
#include "io/FileLayer.h"
#include "render/ScreenPicture.h"
#include "workspace/BytePane.h"
#include "workspace/ScreenView.h"
#include "workspace/frmScreen.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::bestMs;
using bench::peakMemoryKiB;
using bench::waitUntilShown;

constexpr double kFrameMs = 1000.0 / 60.0;

// Rows of printable codes in changing colours and reverse, 40 to a row, no returns.
QByteArray screenful(int rows) {
    QRandomGenerator random(64);
    const char colors[] = {5, 28, char(159), char(156), 30, char(158), char(129), char(153)};
    QByteArray bytes;
    for (int i = 0; i < rows * 40; ++i) {
        if (i % 7 == 0)
            bytes.append(colors[random.bounded(8)]);
        if (i % 11 == 0)
            bytes.append(random.bounded(2) ? char(18) : char(146));
        const int code = random.bounded(192);
        bytes.append(char(code < 96 ? 32 + code : 160 + code - 96));
    }
    return bytes;
}

void typeKey(QWidget* pane) {
    bench::typeLetter(pane);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    FileLayer fileLayer;
    frmTextConvert window(fileLayer);
    waitUntilShown(window);
    window.mnuScreen->trigger();
    frmScreen* screen = window.screenWindow();
    waitUntilShown(*screen);
    ScreenView* view = screen->picScreen;
    std::printf("screen view %dx%d pixels, %d pixels per screen pixel; a frame is %.1f ms\n",
                view->viewport()->width(), view->viewport()->height(), view->scale(), kFrameMs);

    std::printf("\n%-10s %12s %12s %14s %16s %10s\n", "screen", "print ms", "paint ms",
                "print+paint", "whole picture", "PNG ms");
    for (const int rows : {25, 1000}) {
        const QByteArray bytes = screenful(rows);
        CommodoreScreen printed;
        const double print = bestMs(20, [&] {
            printed = CommodoreScreen();
            printed.print(bytes);
        });
        view->setScreen(printed);
        const double paint = bestMs(20, [&] { view->viewport()->repaint(); });
        const double whole = bestMs(5, [&] { screenPicture::whole(printed, view->scale()); });
        const double png = bestMs(5, [&] { screenPicture::pngOf(printed); });
        std::printf("40x%-7d %12.3f %12.3f %14.3f %16.3f %10.3f\n", rows, print, paint,
                    print + paint, whole, png);
    }

    // Typing at the end of a 32 KiB right pane of 40-column lines.
    BytePane* pane = window.txtRightPane;
    QByteArray lines;
    const QByteArray many = screenful(820);
    for (qsizetype at = 0; lines.size() < 32 * 1024; at += 40)
        lines += many.mid(at, 40) + '\r';
    pane->setBytes(lines.left(32 * 1024));
    pane->setFocus();
    pane->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    const int keys = 200;
    screen->hide();
    const double closed = bestMs(keys, [&] { typeKey(pane); });
    screen->show();
    QCoreApplication::processEvents();
    const double open = bestMs(keys, [&] { typeKey(pane); });
    const double follow = bestMs(50, [&] {
        screen->refresh();
        view->viewport()->repaint();
    });
    std::printf("\ntyping in a 32 KiB right pane, ms per key (best of %d):\n", keys);
    std::printf("  screen closed %.3f, screen open %.3f (the screen follows %d ms later)\n", closed,
                open, frmScreen::kFollowDelayMs);
    std::printf(
        "  the screen following once (print 32 KiB and paint): %.3f ms, %.0f%% of a frame\n",
        follow, 100 * follow / kFrameMs);

    // A replay as fast as drawn, by a clock that moves one 60 Hz frame at each step.
    pane->setBytes(screenful(1000));
    screen->cboSpeed->setCurrentIndex(int(PlaySpeed::AsFastAsDrawn));
    qint64 now = 0;
    screen->setClock([&now] { return now; });
    screen->play();
    std::vector<double> frames;
    for (int frame = 1; screen->isPlaying(); ++frame) {
        now = frame * 1000 / 60;
        QElapsedTimer timer;
        timer.start();
        screen->playFrame();
        view->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("\nplaying 40x1000 as fast as drawn, %zu frames, ms per frame: median %.3f, "
                "worst %.3f (%.0f%% of a frame)\n",
                frames.size(), frames[frames.size() / 2], frames.back(),
                100 * frames.back() / kFrameMs);
    return 0;
}
