#pragma once

#include "convert/CommodoreText.h"
#include "convert/StreamRules.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for.
enum class Command {
    ToPetscii,
    ToAscii,
    ToUnicode,
    ToText,
    FromText,
    Screen,
    WW5,
    Copy,
    List,
    Help,
    Version
};

struct CommandRequest {
    Command command = Command::Help;
    LineEnds ends = LineEnds::Kept;
    CharSet set = CharSet::UpperGraphics;
    bool ansi = false;
    QString png;       // --png: the screen as a picture in this file
    QString output;    // -o: one file for everything; empty for standard output
    QString directory; // -d: one file per input in this folder
    QStringList files; // the inputs; none reads standard input
};

struct ParsedCommand {
    std::optional<CommandRequest> request;
    QString usageError; // what is wrong, when there is no request
};

// Reads the arguments after the program's name.
ParsedCommand parseCommandLine(const QStringList& arguments);
// The help text, in QCommandLineParser's layout.
QString commandLineHelp();

// The arguments after the program's name without Qt's own options (-platform offscreen, ...);
// when any remain, the program runs as a command.
QStringList commandArgumentsOf(int argc, char* argv[]);
// Whether the command draws a picture, which needs the GUI classes (on no display).
bool drawsPicture(const QStringList& arguments);
