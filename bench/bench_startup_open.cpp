// Start-up and opening, each beside the floor it stands on:
//  - the time from a process's start to its main window's first paint, and its peak memory,
//    for the program and for a plain Qt program whose window has a menu bar, a label and a text
//    box, each in fresh processes, the two in turn and compared pair by pair (the median of the
//    pairs' ratios), first all on one processor, then on any: this machine's speed drifts from
//    one run to the next and from one processor to another by more than the difference
//    measured;
//  - the time to open a 32767-byte SEQ file through the chooser's Done, beside a bare read of
//    the same file with its bytes set into a pane and the status line set in a plain text box.
#include "BenchSupport.h"
#include "chooser/DirectoryList.h"
#include "chooser/StatusBox.h"
#include "chooser/frmFindSave.h"
#include "io/FileLayer.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <vector>

namespace {

using bench::bestMs;
using bench::peakMemoryKiB;
using bench::waitUntilShown;
// The best of several runs: what the code costs when nothing else on the machine interferes.
double best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Notes a widget's first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        painted = painted || event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

// Shows the window and runs the event loop until it has painted once.
void waitUntilPainted(QWidget& window) {
    FirstPaint first;
    window.installEventFilter(&first);
    window.show();
    while (!first.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    window.removeEventFilter(&first);
}

// A child process: start, show its window until it first paints, say so with its peak memory
// and the processor time it has used, end.
int runChild(int argc, char* argv[], bool program) {
    QApplication app(argc, argv);
    if (program) {
        FileLayer fileLayer;
        frmTextConvert window(fileLayer);
        waitUntilPainted(window);
    } else {
        QMainWindow window;
        window.resize(1016, 651);
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        auto* client = new QWidget(&window);
        window.setCentralWidget(client);
        auto* label = new QLabel(QStringLiteral("ASCII"), client);
        label->setGeometry(8, 16, 81, 25);
        auto* text = new QPlainTextEdit(client);
        text->setGeometry(8, 40, 409, 497);
        waitUntilPainted(window);
    }
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    std::printf("shown %ld %.3f\n", peakMemoryKiB(), used.tv_sec * 1e3 + used.tv_nsec / 1e6);
    std::fflush(stdout);
    return 0;
}

struct StartFigures {
    double ms;
    double peakKiB;
    double processorMs;
};

StartFigures startChild(const QString& self, const char* mode) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(self, {QString::fromLatin1(mode)});
    child.waitForReadyRead(30000);
    const double ms = timer.nsecsElapsed() / 1e6;
    const QByteArray line = child.readAllStandardOutput();
    child.waitForFinished(30000);
    if (!line.startsWith("shown "))
        qFatal("child %s said: %s", mode, line.constData());
    const QList<QByteArray> figures = line.mid(6).trimmed().split(' ');
    return {ms, figures.value(0).toDouble(), figures.value(1).toDouble()};
}

// The program and the bare window in turn, a run at a time, so that each pair meets the same
// state of the machine; printed as the median of each figure and of the pairs' ratios.
void compareStarts(const QString& self, const char* where, int pairs) {
    startChild(self, "child-program");
    startChild(self, "child-bare");
    std::vector<double> programMs, bareMs, wallRatios, processorRatios, programKiB, bareKiB;
    for (int run = 0; run < pairs; ++run) {
        const StartFigures p = startChild(self, "child-program");
        const StartFigures b = startChild(self, "child-bare");
        programMs.push_back(p.ms);
        bareMs.push_back(b.ms);
        wallRatios.push_back(p.ms / b.ms);
        processorRatios.push_back(p.processorMs / b.processorMs);
        programKiB.push_back(p.peakKiB);
        bareKiB.push_back(b.peakKiB);
    }
    std::printf("start to first paint, %s: program %6.2f ms, plain window %6.2f ms, ratio %5.2f "
                "(processor time %5.2f)\n",
                where, median(programMs), median(bareMs), median(wallRatios),
                median(processorRatios));
    std::printf(
        "peak memory, %s:          program %6.0f KiB, plain window %6.0f KiB, ratio %5.2f\n", where,
        median(programKiB), median(bareKiB), median(programKiB) / median(bareKiB));
}

void benchOpen(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.seq"));
    QByteArray bytes(32767, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = (i % 70 == 69) ? '\r' : char(65 + (i * 7) % 60);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
    file.close();

    FileLayer fileLayer;

    frmTextConvert window(fileLayer);
    waitUntilShown(window);
    frmFindSave& chooser = *window.findSave();
    std::vector<double> done, floor;
    QElapsedTimer timer;
    // The floor's status line: one text set into a plain text box, as the chooser's status box
    // takes its text.
    QPlainTextEdit status;
    status.setGeometry(chooser.txtTmp->geometry());
    for (int run = 0; run < 201; ++run) {
        window.Command6->click();
        (void)chooser.Dir1->setPath(dir.path());
        chooser.txtSave->setText(QStringLiteral("letter.seq"));
        window.txtRightPane->clearBytes();
        QCoreApplication::processEvents();
        timer.start();
        chooser.cmdDone->click();
        done.push_back(timer.nsecsElapsed() / 1e6);
        if (window.txtRightPane->byteLength() != bytes.size())
            qFatal("Done did not open the file");

        window.txtRightPane->clearBytes();
        QCoreApplication::processEvents();
        timer.start();
        QFile bare(path);
        bare.open(QIODevice::ReadOnly);
        const QByteArray read = bare.read(32767);
        bare.close();
        window.txtRightPane->setBytes(read);
        status.setPlainText(path + QStringLiteral("  1"));
        floor.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double d = best(done), f = best(floor);
    std::printf("open 32767-byte SEQ through Done  %8.3f ms\n", d);
    std::printf("bare read, pane set, status text   %8.3f ms\n", f);
    std::printf("ratio                             %8.2f\n", d / f);
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::dropOffscreenPlatformWarnings();
    if (argc > 1 && QByteArray(argv[1]) == "child-program")
        return runChild(argc, argv, true);
    if (argc > 1 && QByteArray(argv[1]) == "child-bare")
        return runChild(argc, argv, false);

    const QString self = QString::fromLocal8Bit(argv[0]);
    cpu_set_t any;
    sched_getaffinity(0, sizeof(any), &any);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(sched_getcpu(), 0), &one);
    // The children inherit the processors they may run on.
    if (sched_setaffinity(0, sizeof(one), &one) == 0)
        compareStarts(self, "one processor", 30);
    sched_setaffinity(0, sizeof(any), &any);
    compareStarts(self, "any processor", 30);
    benchOpen(argc, argv);
    return 0;
}
