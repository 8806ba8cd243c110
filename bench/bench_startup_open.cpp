// Start-up and opening, each beside the floor it stands on:
//  - the time from a process's start to its main window shown, and its peak memory, for the
//    program and for a bare window holding two QsciScintilla panes, each in fresh processes;
//  - the time to open a 32767-byte SEQ file through the chooser's Done, beside a bare read of
//    the same file with its bytes set into a pane and the status line set in a plain text box.
#include "BenchSupport.h"
#include "chooser/DirectoryList.h"
#include "chooser/StatusBox.h"
#include "chooser/frmFindSave.h"
#include "io/FileLayer.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::bestMs;
using bench::peakMemoryKiB;
using bench::waitUntilShown;
// The best of several runs: what the code costs when nothing else on the machine interferes.
double best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// A child process: start, show its window, say so with its peak memory, end.
int runChild(int argc, char* argv[], bool program) {
    QApplication app(argc, argv);
    if (program) {
        FileLayer fileLayer;
        frmTextConvert window(fileLayer);
        waitUntilShown(window);
    } else {
        QWidget window;
        window.resize(1016, 651);
        auto* left = new QsciScintilla(&window);
        auto* right = new QsciScintilla(&window);
        left->setGeometry(8, 40, 409, 497);
        right->setGeometry(520, 40, 473, 497);
        waitUntilShown(window);
    }
    std::printf("shown %ld\n", peakMemoryKiB());
    std::fflush(stdout);
    return 0;
}

struct StartFigures {
    double ms;
    double peakKiB;
};

StartFigures startChildren(const QString& self, const char* mode, int runs) {
    std::vector<double> times, peaks;
    for (int i = 0; i < runs; ++i) {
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
        times.push_back(ms);
        peaks.push_back(line.mid(6).trimmed().toDouble());
    }
    return {best(times), best(peaks)};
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
    // The offscreen platform warns at every raise(); the figures matter here.
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    if (argc > 1 && QByteArray(argv[1]) == "child-program")
        return runChild(argc, argv, true);
    if (argc > 1 && QByteArray(argv[1]) == "child-bare")
        return runChild(argc, argv, false);

    const QString self = QString::fromLocal8Bit(argv[0]);
    // Alternate the two, a run at a time, so that both meet the same state of the machine.
    startChildren(self, "child-program", 2);
    startChildren(self, "child-bare", 2);
    std::vector<double> programMs, programKiB, bareMs, bareKiB;
    for (int run = 0; run < 20; ++run) {
        const StartFigures p = startChildren(self, "child-program", 1);
        const StartFigures b = startChildren(self, "child-bare", 1);
        programMs.push_back(p.ms);
        programKiB.push_back(p.peakKiB);
        bareMs.push_back(b.ms);
        bareKiB.push_back(b.peakKiB);
    }
    const StartFigures program{best(programMs), best(programKiB)};
    const StartFigures bare{best(bareMs), best(bareKiB)};
    std::printf("start to window shown: program %8.2f ms, bare window %8.2f ms, ratio %5.2f\n",
                program.ms, bare.ms, program.ms / bare.ms);
    std::printf("peak memory:           program %8.0f KiB, bare window %8.0f KiB, ratio %5.2f\n",
                program.peakKiB, bare.peakKiB, program.peakKiB / bare.peakKiB);
    benchOpen(argc, argv);
    return 0;
}
