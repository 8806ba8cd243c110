#include "commandline/CommandLine.h"

#include "commandline/CommandRun.h"
#include "platform/FileLayer.h"
#include "platform/RawFiles.h"

#include <QCoreApplication>

#include <unistd.h>

namespace {

void say(int fd, const QString& text) {
    QString ignored;
    writeAllTo(fd, text.toLocal8Bit(), &ignored);
}

} // namespace

int runCommandLine(int argc, char* argv[]) {
    // No GUI: the command line runs wherever there is no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("textconvert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXTCONVERT_VERSION));
    const ParsedCommand parsed = parseCommandLine(commandArgumentsOf(argc, argv));
    if (!parsed.request) {
        say(STDERR_FILENO,
            QStringLiteral("textconvert: %1; try 'textconvert --help'\n").arg(parsed.usageError));
        return 2;
    }
    switch (parsed.request->command) {
    case Command::Help:
        say(STDOUT_FILENO, commandLineHelp());
        return 0;
    case Command::Version:
        say(STDOUT_FILENO, QStringLiteral("textconvert %1\n").arg(TEXTCONVERT_VERSION));
        return 0;
    default:
        return runCommand(*parsed.request, FileLayer::system());
    }
}
