#pragma once

#include "convert/BasicProgram.h"
#include "convert/CommodoreScreen.h"
#include "convert/ScreenCharSet.h"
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
    std::optional<SetChoice> set; // --set; each command has its own start when it is not given
    std::optional<char32_t> replacement; // --replace: for a character with no PETSCII form
    bool ansi = false;
    QString png; // --png: the screen as a picture in this file
    std::uint8_t background = CommodoreScreen::kBackground;
    std::uint8_t border = CommodoreScreen::kBorder;
    bool borderGiven = false;    // --border: the ANSI block is then framed in it
    std::optional<qsizetype> at; // --at: the screen after this many bytes
    BasicDialect dialect = BasicDialect::V2;
    std::uint16_t loadAddress = kBasicStart; // --load-address
    bool bare = false;                       // --bare: a listing without its header line
    bool dither = false;                     // --dither: a geoPaint picture made dithered
    // The document commands: --as (a reader, or "auto"), --format, --german, and
    // what --make-document makes.
    QString documentAs = QStringLiteral("auto");
    QString documentFormat = QStringLiteral("text");
    QString german = QStringLiteral("auto");
    QString makeTarget;
    QString fonts;     // --fonts: where a document's fonts are looked for after its own place
    int pageScale = 1; // --scale: pixels a document pixel in drawn pages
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
// when any remain, the program runs as a command. The words after "--" are all kept, and so is
// a command's option that Qt also reads when it is written with two dashes (--background is the
// screen's, -background Qt's).
QStringList commandArgumentsOf(int argc, char* argv[]);
// Whether the command draws a picture, which needs the GUI classes (on no display).
bool drawsPicture(const QStringList& arguments);
