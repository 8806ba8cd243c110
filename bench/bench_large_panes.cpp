// Large panes and big folders, each beside its floor in the same run:
//  - right after loading 16 MiB into a pane, Ctrl+End, a run of PgDn from the start, a run of
//    PgUp from the end and the scroll bar dragged to the end, each to its repaint, beside the
//    same once every line of the pane is laid out; for lines that fit the pane and for lines
//    that wrap; goal 50 ms, reached without laying out the whole text;
//  - a key typed at the start, middle and end of a wrapped 16 MiB pane, to its repaint, beside
//    the same key in a bare QsciScintilla holding the same bytes unwrapped; goal one 16.7 ms
//    frame;
//  - peak memory with both panes at 16 MiB, wrapped and laid out to their ends, beside two bare
//    QsciScintilla panes, in fresh processes; goal 5 bytes per pane byte;
//  - pasting 4 MiB beside setting the same bytes with wrapping deferred; goal 3x;
//  - the chooser entering a folder of 100,000 files (and one of 100,000 folders) beside
//    QDir::entryList of it; goal 1.5x.
#include "BenchSupport.h"
#include "chooser/DirectoryList.h"
#include "chooser/FileList.h"
#include "chooser/frmFindSave.h"
#include "io/FileLayer.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::bestMs;
using bench::peakMemoryKiB;
using bench::waitUntilShown;

constexpr qsizetype kSixteenMiB = 16 << 20;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lines of 64 letters and CR LF, as a long text document has.
QByteArray document(qsizetype size) {
    QByteArray line;
    for (int i = 0; i < 64; ++i)
        line.append(char('a' + i % 26));
    line.append("\r\n");
    QByteArray text = line.repeated(size / line.size() + 1);
    text.truncate(size);
    return text;
}

// Paragraphs of words, each some 300 bytes and CR LF: every line wraps in a pane.
QByteArray paragraphs(qsizetype size) {
    static const char* const words[] = {"commodore",  "screen", "petscii", "the",      "of",
                                        "conversion", "a",      "letters", "graphics", "disk"};
    QByteArray text;
    text.reserve(size + 400);
    for (int i = 0; text.size() < size; ++i) {
        QByteArray line;
        for (int w = i; line.size() < 300; w = w * 7 + 3)
            line += QByteArray(words[unsigned(w) % 10]) + ' ';
        text += line + "\r\n";
    }
    text.truncate(size);
    return text;
}

void press(QWidget* pane, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(pane, &event);
}

// Whether the pane shows its last byte, and whether its lines are wrapped all through: a line
// in the middle of the text that wraps takes more than one line of the screen once laid out.
bool showsEnd(BytePane* pane) {
    const long y = pane->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                       long(pane->byteLength()));
    const long height = pane->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    const long lines = pane->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    return y >= 0 && y + height <= lines * height;
}

bool middleLaidOut(BytePane* pane) {
    const unsigned long middle =
        (unsigned long)pane->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) / 2;
    const long shown = pane->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, middle + 1) -
                       pane->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, middle);
    return shown == pane->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, middle);
}

// The bytes loaded and shown once, as opening a file leaves them; laid out, every line wrapped
// first, as the program's idle time leaves them in the end. Gives what laying out took, in ms.
double load(BytePane* pane, const QByteArray& text, bool laidOut) {
    pane->setBytes(text);
    pane->viewport()->repaint();
    if (!laidOut)
        return 0;
    // Scintilla's own command to the end lays out every line before it moves: what Ctrl+End
    // cost before the pane made its caret keys.
    const double took = ms([&] {
        pane->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        pane->viewport()->repaint();
    });
    pane->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
    pane->viewport()->repaint();
    return took;
}

struct Action {
    const char* name;
    bool toTheEnd; // the action ends with the text's end shown
    // What it costs, and the longest single step of it, in ms.
    std::function<std::pair<double, double>(BytePane*)> run;
};

std::pair<double, double> once(const std::function<void()>& step) {
    const double t = ms(step);
    return {t, t};
}

std::pair<double, double> steps(int count, const std::function<void()>& step) {
    double total = 0, longest = 0;
    for (int i = 0; i < count; ++i) {
        const double t = ms(step);
        total += t;
        longest = std::max(longest, t);
    }
    return {total, longest};
}

void benchJumps(BytePane* pane) {
    const std::vector<Action> actions = {
        {"Ctrl+End", true,
         [](BytePane* p) {
             return once([&] {
                 press(p, Qt::Key_End, Qt::ControlModifier);
                 p->viewport()->repaint();
             });
         }},
        {"100 PgDn from the start", false,
         [](BytePane* p) {
             return steps(100, [&] {
                 press(p, Qt::Key_PageDown);
                 p->viewport()->repaint();
             });
         }},
        {"Ctrl+End, 100 PgUp", false,
         [](BytePane* p) {
             press(p, Qt::Key_End, Qt::ControlModifier);
             p->viewport()->repaint();
             return steps(100, [&] {
                 press(p, Qt::Key_PageUp);
                 p->viewport()->repaint();
             });
         }},
        {"Ctrl+End, 20 Up, Home, Left", false,
         [](BytePane* p) {
             press(p, Qt::Key_End, Qt::ControlModifier);
             p->viewport()->repaint();
             return steps(22, [&, i = 0]() mutable {
                 press(p, i < 20 ? Qt::Key_Up : i == 20 ? Qt::Key_Home : Qt::Key_Left);
                 ++i;
                 p->viewport()->repaint();
             });
         }},
        {"scroll bar dragged to the end", true,
         [](BytePane* p) {
             return once([&] {
                 QScrollBar* bar = p->verticalScrollBar();
                 bar->setSliderDown(true);
                 bar->setSliderPosition(bar->maximum());
                 bar->setSliderDown(false);
                 // The pane's answer to the move, not the idle time's wrapping.
                 QCoreApplication::sendPostedEvents();
                 p->viewport()->repaint();
             });
         }},
    };
    const std::pair<const char*, QByteArray> texts[] = {
        {"lines that fit", document(kSixteenMiB)}, {"lines that wrap", paragraphs(kSixteenMiB)}};
    std::printf("right after loading 16 MiB, to the repaint, ms: beside the same once every line "
                "is laid out; goal 50 ms a step, the whole text not laid out first\n");
    std::printf("%-16s %-30s %10s %10s %10s %7s  %-4s %s\n", "text", "action", "after load",
                "longest", "laid out", "ratio", "goal", "end shown, text laid out first");
    for (const auto& [textName, text] : texts) {
        // Only a text whose lines wrap tells a line laid out from one that is not.
        const bool wraps = &text == &texts[1].second;
        for (const Action& action : actions) {
            load(pane, text, false);
            const auto [after, longest] = action.run(pane);
            const char* shown = !action.toTheEnd ? "-" : showsEnd(pane) ? "yes" : "NO";
            const char* laidOutFirst = !wraps ? "-" : middleLaidOut(pane) ? "YES" : "no";
            const double layout = load(pane, text, true);
            const double floor = action.run(pane).first;
            std::printf("%-16s %-30s %10.2f %10.2f %10.2f %7.2f  %-4s %s, %s\n", textName,
                        action.name, after, longest, floor, after / floor,
                        longest <= 50 ? "met" : "NOT", shown, laidOutFirst);
            if (&action == &actions.front())
                std::printf("%-16s %-30s %10.2f  (Scintilla's own: every line laid out first)\n",
                            textName, "Ctrl+End before", layout);
            std::fflush(stdout);
        }
    }
    pane->clearBytes();
    std::printf("\n");
}

void typeKey(QsciScintilla* pane) {
    bench::typeLetter(pane);
    pane->viewport()->repaint();
}

// Median of keys typed at a position (the caret placed there first, not timed).
double keysAt(QsciScintilla* pane, long position) {
    pane->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(position));
    QCoreApplication::processEvents();
    pane->viewport()->repaint();
    std::vector<double> times;
    for (int i = 0; i < 15; ++i)
        times.push_back(ms([&] { typeKey(pane); }));
    return median(times);
}

int memoryChild(bool program) {
    const QByteArray text = document(kSixteenMiB);
    std::vector<QsciScintilla*> panes;
    QWidget bare;
    FileLayer fileLayer;
    frmTextConvert window(fileLayer);
    if (program) {
        waitUntilShown(window);
        window.txtLeftPane->setBytes(text);
        window.txtRightPane->setBytes(text);
        panes = {window.txtLeftPane, window.txtRightPane};
    } else {
        bare.resize(1016, 651);
        for (int i = 0; i < 2; ++i) {
            auto* pane = new QsciScintilla(&bare);
            pane->setGeometry(8 + 512 * i, 40, 470, 497);
            pane->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                                static_cast<unsigned long>(text.size()), text.constData());
            panes.push_back(pane);
        }
        waitUntilShown(bare);
    }
    for (QsciScintilla* pane : panes) {
        pane->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        pane->viewport()->repaint();
    }
    QCoreApplication::processEvents();
    std::printf("%ld\n", peakMemoryKiB());
    return 0;
}

long memoryOf(const QString& self, const char* mode) {
    QProcess child;
    child.start(self, {QStringLiteral("--memory"), QString::fromLatin1(mode)});
    child.waitForFinished(600000);
    return child.readAllStandardOutput().trimmed().toLong();
}

// A folder of that many empty files or subfolders.
void fill(const QString& folder, int count, bool folders) {
    for (int i = 0; i < count; ++i) {
        const QByteArray name =
            QFile::encodeName(folder) + "/entry" + QByteArray::number(i) + (folders ? "" : ".seq");
        if (folders)
            ::mkdir(name.constData(), 0755);
        else
            ::close(::open(name.constData(), O_CREAT | O_WRONLY, 0644));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    bench::dropOffscreenPlatformWarnings();
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return memoryChild(QByteArray(argv[2]) == "program");
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--no-memory";

    FileLayer fileLayer;

    frmTextConvert window(fileLayer);
    waitUntilShown(window);

    benchJumps(window.txtLeftPane);

    // Typing.
    const QByteArray text = document(kSixteenMiB);
    window.txtLeftPane->setBytes(text);
    QWidget bareWindow;
    bareWindow.resize(480, 500);
    auto* bare = new QsciScintilla(&bareWindow);
    bare->setGeometry(0, 0, 470, 497);
    bare->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()),
                        text.constData());
    waitUntilShown(bareWindow);
    window.txtLeftPane->viewport()->repaint();
    std::printf("a key to its repaint, 16 MiB pane, ms (median of 15):\n");
    std::printf("%-8s %12s %12s\n", "caret", "program", "bare");
    for (const auto& [name, share] : {std::pair{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}}) {
        const long at = long(double(text.size()) * share);
        const double program = keysAt(window.txtLeftPane, at);
        const double floor = keysAt(bare, at);
        std::printf("%-8s %12.3f %12.3f\n", name, program, floor);
        std::fflush(stdout);
    }
    window.txtLeftPane->clearBytes();
    delete bare;

    // Paste beside the deferred set.
    const QByteArray four = document(4 << 20);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(BytePane::kByteMimeType), four);
    QGuiApplication::clipboard()->setMimeData(mime);
    std::vector<double> pastes, sets;
    for (int i = 0; i < 3; ++i) {
        window.txtLeftPane->clearBytes();
        pastes.push_back(ms([&] {
            window.txtLeftPane->paste();
            window.txtLeftPane->viewport()->repaint();
        }));
        window.txtLeftPane->clearBytes();
        sets.push_back(ms([&] {
            window.txtLeftPane->setBytes(four);
            window.txtLeftPane->viewport()->repaint();
        }));
    }
    window.txtLeftPane->clearBytes();
    std::printf("\npaste 4 MiB %.1f ms, deferred set %.1f ms, ratio %.2f\n", median(pastes),
                median(sets), median(pastes) / median(sets));
    std::fflush(stdout);

    // Big folders.
    window.Command6->click();
    frmFindSave* chooser = window.findSave();
    QCoreApplication::processEvents();
    for (const bool folders : {false, true}) {
        QTemporaryDir big;
        fill(big.path(), 100000, folders);
        std::vector<double> enter, scan;
        for (int i = 0; i < 3; ++i) {
            (void)chooser->Dir1->setPath(QDir::tempPath());
            QCoreApplication::processEvents();
            enter.push_back(ms([&] {
                (void)chooser->Dir1->setPath(big.path());
                QCoreApplication::processEvents();
            }));
            scan.push_back(ms([&] {
                QDir(big.path())
                    .entryList(folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files);
            }));
        }
        std::printf("enter a folder of 100,000 %s: %.0f ms, QDir::entryList %.0f ms, ratio %.2f\n",
                    folders ? "folders" : "files", median(enter), median(scan),
                    median(enter) / median(scan));
        std::fflush(stdout);
    }
    chooser->hide();

    if (!quick) {
        const long program = memoryOf(QCoreApplication::applicationFilePath(), "program");
        const long bareMemory = memoryOf(QCoreApplication::applicationFilePath(), "bare");
        const double paneBytes = 2.0 * kSixteenMiB / 1024;
        std::printf("\npeak memory, both panes at 16 MiB laid out to the end: program %ld KiB "
                    "(%.1f bytes per pane byte), bare %ld KiB (%.1f)\n",
                    program, program / paneBytes, bareMemory, bareMemory / paneBytes);
    }
    return 0;
}
