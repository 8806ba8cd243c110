#include "commandline/CommandLine.h"
#include "commandline/CommandOptions.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Arguments beyond Qt's own make the program a command that needs no display.
    if (!commandArgumentsOf(argc, argv).isEmpty())
        return runCommandLine(argc, argv);
    QApplication app(argc, argv);
    frmTextConvert window;
    window.show();
    return QApplication::exec();
}
