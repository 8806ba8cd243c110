#include "commandline/CommandLine.h"
#include "commandline/CommandOptions.h"
#include "io/FileLayer.h"
#include "io/RawFiles.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    // Before Qt opens its own descriptors, so that none of them becomes a standard stream.
    const ClosedStreams closed = openClosedStandardStreams();
    // An option beyond Qt's own makes the program a command that needs no display; files alone
    // open in the window.
    const std::optional<QStringList> files = windowFilesOf(commandArgumentsOf(argc, argv));
    if (!files)
        return runCommandLine(argc, argv, closed);
    int qtArgc = qtArgumentCount(argc, argv);
    QApplication app(qtArgc, argv);
    frmTextConvert window(FileLayer::system());
    window.show();
    // The files open once the window is up, so that it paints as soon as it would without them
    // and any refusal is told over it.
    if (!files->isEmpty())
        QTimer::singleShot(0, &window, [&window, paths = *files] { window.openFromShell(paths); });
    return QApplication::exec();
}
