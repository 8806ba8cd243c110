// Times the ">>>" and "<<<" commands against the floor they cannot go below: the same converted
// bytes set into the same pane as fast as QScintilla takes them, and one paint.
#include "io/FileLayer.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Lines of words of mixed case, with CR LF ends and now and then a PETSCII shifted letter.
QByteArray documentLikeBytes(qsizetype size) {
    // The fixed seed gives the same bytes for a given size on each run, so figures from different
    // runs compare.
    QRandomGenerator random(1234);
    QByteArray text;
    text.reserve(size);
    int column = 0;
    while (text.size() < size) {
        const int wordLength = 1 + random.bounded(9);
        for (int i = 0; i < wordLength && text.size() < size; ++i) {
            const int pick = random.bounded(100);
            char c = char('a' + random.bounded(26));
            // Out of 100 picks, 0 to 7 give a capital, 8 and 9 a byte from 193 to 218, and the
            // rest keep the small letter.
            if (pick < 8)
                c = char('A' + random.bounded(26));
            else if (pick < 10)
                c = char(193 + random.bounded(26));
            text.append(c);
        }
        // The count includes the space after the word. At column 60 a nine-letter word makes 70,
        // which is over 64, so CR LF takes the place of that space.
        column += wordLength + 1;
        if (column > 64) {
            text.append("\r\n");
            column = 0;
        } else {
            text.append(' ');
        }
    }
    // The separator is added without a size check and can run up to two bytes over; the cut may
    // also split a final CR LF.
    text.truncate(size);
    return text;
}

// Sorts its own copy and takes the middle element: index 15 of 31 samples, 5 of 11. The list must
// not be empty.
double medianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// With undo collection and wrapping off, the append neither records undo steps nor wraps lines as
// it goes. Both are switched on again at the end, so the wrapping falls into the paint that the
// caller times.
void setAsFastAsPossible(BytePane& pane, const QByteArray& bytes) {
    pane.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    pane.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    pane.SendScintilla(QsciScintillaBase::SCI_SETWRAPMODE, 0UL);
    pane.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                       bytes.constData());
    pane.SendScintilla(QsciScintillaBase::SCI_SETWRAPMODE, 1UL);
    pane.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
}

struct Figures {
    double command;
    double floor;
};

// The first click is not timed: it yields the converted bytes that the floor runs then set, so
// both figures cover the same content in the target pane.
Figures measure(frmTextConvert& window, BytePane& source, BytePane& target, QPushButton& button,
                QLabel& label, const QByteArray& sourceBytes, int runs) {
    source.setBytes(sourceBytes);
    button.click();
    const QByteArray converted = target.bytes();
    std::vector<double> commandRuns, floorRuns;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        target.clearBytes();
        label.clear();
        // Lets pending events from the clearing run before the timer starts.
        QApplication::processEvents();
        timer.start();
        button.click();
        // repaint() paints at once, where update() would leave the paint to the event loop,
        // outside the timing.
        target.viewport()->repaint();
        commandRuns.push_back(timer.nsecsElapsed() / 1e6);
        // The label was cleared before the click, so text in it shows that the command ran.
        if (label.text().isEmpty())
            qFatal("the command did not set its label");

        target.clearBytes();
        QApplication::processEvents();
        timer.start();
        setAsFastAsPossible(target, converted);
        target.viewport()->repaint();
        floorRuns.push_back(timer.nsecsElapsed() / 1e6);
    }
    Q_UNUSED(window);
    return {medianMs(commandRuns), medianMs(floorRuns)};
}
} // namespace

int main(int argc, char* argv[]) {
    // Must come before QApplication is made, which reads the variable; a platform already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FileLayer fileLayer;
    frmTextConvert window(fileLayer);
    window.show();
    QApplication::processEvents();

    std::printf("%-10s %-4s %12s %12s %8s\n", "size", "cmd", "command ms", "floor ms", "ratio");
    for (qsizetype size : {qsizetype(32767), qsizetype(1) << 20, qsizetype(16) << 20}) {
        // 1 MiB itself still gets 31 runs; only 16 MiB gets 11.
        const int runs = size > (1 << 20) ? 11 : 31;
        const QByteArray ascii = documentLikeBytes(size);
        const Figures to = measure(window, *window.txtLeftPane, *window.txtRightPane,
                                   *window.cmdToSEQ, *window.lblPETBytes, ascii, runs);
        std::printf("%-10lld %-4s %12.3f %12.3f %8.2f\n", static_cast<long long>(size), ">>>",
                    to.command, to.floor, to.command / to.floor);
        window.txtLeftPane->clearBytes();
        // The other direction starts from the same generated bytes, not from the output of the
        // first.
        const Figures from = measure(window, *window.txtRightPane, *window.txtLeftPane,
                                     *window.cmdFromSEQ, *window.lblASCIIBytes, ascii, runs);
        std::printf("%-10lld %-4s %12.3f %12.3f %8.2f\n", static_cast<long long>(size), "<<<",
                    from.command, from.floor, from.command / from.floor);
        window.txtLeftPane->clearBytes();
        window.txtRightPane->clearBytes();
    }
    return 0;
}
