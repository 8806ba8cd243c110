#include "WindowModule.h"
#include "commandline/CommandLine.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "commandline/ProgramModule.h"
#include "io/RawFiles.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char* argv[]) {
    // Before Qt opens its own descriptors, so that none of them becomes a standard stream.
    const ClosedStreams closed = openClosedStandardStreams();
    // An option beyond Qt's own makes the program a command that needs no display; files alone
    // open in the window.
    const std::optional<QStringList> files = windowFilesOf(commandArgumentsOf(argc, argv));
    if (!files)
        return runCommandLine(argc, argv, closed);
    QString failure;
    const auto runWindow = reinterpret_cast<windowModule::RunFunction>(programModuleFunction(
        QStringLiteral(TEXTCONVERT_WINDOW_MODULE), windowModule::kRunFunction, failure));
    if (!runWindow) {
        reportLine(QStringLiteral("cannot open the window: %1").arg(failure));
        return 1;
    }
#ifdef _WIN32
    // The window lets go of the console a Command Prompt started it from: closing that console
    // would end it too. Only once the window can open, so that the reason it cannot still
    // reaches that console.
    FreeConsole();
#endif
    int qtArgc = qtArgumentCount(argc, argv);
    return runWindow(&qtArgc, argv, &*files);
}
