#include "commandline/CommandLine.h"
#include "commandline/CommandOptions.h"
#include "io/FileLayer.h"
#include "io/RawFiles.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Before Qt opens its own descriptors, so that none of them becomes a standard stream.
    const ClosedStreams closed = openClosedStandardStreams();
    // Arguments beyond Qt's own make the program a command that needs no display.
    if (!commandArgumentsOf(argc, argv).isEmpty())
        return runCommandLine(argc, argv, closed);
    QApplication app(argc, argv);
    frmTextConvert window(FileLayer::system());
    window.show();
    return QApplication::exec();
}
