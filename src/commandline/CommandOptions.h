#pragma once

#include "convert/CommodoreText.h"
#include "convert/StreamRules.h"

#include <QString>
#include <QStringList>
#include <optional>

struct Command;

// What the command line asks for.
struct CommandRequest {
    enum class Asked { Command, Help, Version };
    Asked asked = Asked::Help;
    const Command* command = nullptr; // the row of the command asked for, when one is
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

// Reads the arguments after the program's name. "--" ends the options: every word after it is
// a FILE.
ParsedCommand parseCommandLine(const QStringList& arguments);
// The help text, in QCommandLineParser's layout.
QString commandLineHelp();

// The arguments after the program's name without Qt's own options (-platform offscreen, ...);
// when any remain, the program runs as a command. The words after "--" are all kept.
QStringList commandArgumentsOf(int argc, char* argv[]);
// Whether the command draws a picture, which needs the GUI classes (on no display).
bool drawsPicture(const QStringList& arguments);
