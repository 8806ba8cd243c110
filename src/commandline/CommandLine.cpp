#include "commandline/CommandLine.h"

#include "commandline/CommandRun.h"
#include "commandline/MessageBytes.h"
#include "commandline/PictureStep.h"
#include "io/FileLayer.h"
#include "io/RawFiles.h"

#include <QCoreApplication>

#include <memory>

#include <unistd.h>

namespace {

void say(int fd, const QString& text) {
    // Nothing is left to tell a failure to.
    static_cast<void>(writeAllTo(fd, messageBytes(text)));
}

// The GUI classes a picture needs note things about their environment (no runtime folder, and
// the like) that would only be noise in a script's output; what the command says goes to its
// own streams.
void keepQtNotesQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        say(STDERR_FILENO, QStringLiteral("textconvert: %1\n").arg(message));
}

// Writes the text to standard output; the exit status, 1 with the reason when it was not taken.
int shown(const QString& text) {
    if (auto written = writeAllTo(STDOUT_FILENO, messageBytes(text)); !written) {
        reportFailure(QStringLiteral("standard output"), written.error());
        return 1;
    }
    return 0;
}

} // namespace

std::optional<QStringList> windowFilesOf(const QStringList& arguments) {
    QStringList files;
    bool inOptions = true;
    for (const QString& word : arguments) {
        if (inOptions && word == QLatin1String("--")) {
            inOptions = false;
            continue;
        }
        // An option, or "-" for the standard input, which only a command reads.
        if (inOptions && word.startsWith(QLatin1Char('-')))
            return std::nullopt;
        files << word;
    }
    return files;
}

int qtArgumentCount(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--") == 0)
            return i;
    return argc;
}

int runCommandLine(int argc, char* argv[], const ClosedStreams& closed) {
    // No GUI: the command line runs wherever there is no display. A picture needs Qt's GUI
    // classes for its glyphs; the picture module draws them on the offscreen platform, which
    // needs no display.
    QStringList arguments = commandArgumentsOf(argc, argv);
    // The application is given the program's name alone: the arguments are the command's, and
    // neither a Qt option among them nor a FILE after "--" named like one (-platform) may choose
    // another platform than the one the picture is drawn on.
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (drawsPicture(arguments)) {
        qInstallMessageHandler(keepQtNotesQuiet);
        QString failure;
        app = pictureStep::application(appArgc, appArgv, failure);
        if (!app) {
            reportLine(QStringLiteral("cannot draw a picture: %1").arg(failure));
            return 1;
        }
    } else {
        app = std::make_unique<QCoreApplication>(appArgc, appArgv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("textconvert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXTCONVERT_VERSION));
    const ParsedCommand parsed = parseCommandLine(arguments);
    // The request holds what the run needs of them (its FILEs share their text): a command of
    // many files holds their list once.
    arguments = QStringList();
    if (!parsed.request) {
        reportLine(QStringLiteral("%1; try 'textconvert --help'").arg(parsed.usageError));
        return 2;
    }
    using Asked = CommandRequest::Asked;
    const Asked asked = parsed.request->asked;
    if (asked != Asked::Command && closed.output) {
        reportLine(QStringLiteral("standard output is closed"));
        return 1;
    }
    switch (asked) {
    case Asked::Help:
        return shown(commandLineHelp());
    case Asked::Version:
        return shown(
            QStringLiteral("textconvert %1\n%2\n").arg(TEXTCONVERT_VERSION, TEXTCONVERT_NOTICE));
    case Asked::Command:
        break;
    }
    return runCommand(*parsed.request, FileLayer::system(), closed);
}
