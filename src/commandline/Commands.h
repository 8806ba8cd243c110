#pragma once

#include "convert/StreamRules.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct CommandRequest;

// What a command writes, which also says what it reads and where its output may go.
enum class CommandKind {
    Stream,       // a rule over bytes: FILEs or standard input, to -o, -d or standard output
    Screen,       // one FILE printed on the Commodore screen, to -o or standard output
    Listing,      // the files in one disk image, to standard output
    Document,     // word-processor documents as UTF-8 text, Markdown or HTML
    MakeDocument, // UTF-8 text as a word-processor document
};

// An option that only some commands take; the commands that take it name it in their rows, and
// every other command refuses it.
struct CommandOption {
    QString name;      // without the dashes
    QString valueName; // the value as the help shows it; empty for a flag
    QString help;      // what it does; the help adds the commands it goes with
    // Reads the option's value (empty for a flag) into the request; says what is wrong with the
    // value, if anything.
    QString (*read)(const QString& value, CommandRequest& request) = nullptr;
    // Once every option is read: what is wrong with the request as a whole, if anything.
    QString (*check)(const CommandRequest& request) = nullptr;
    bool drawsPicture = false;   // the command then needs Qt's GUI classes
    QStringList drawingValues{}; // when not empty, only these values of it draw one
};

// A command-specific option as one command takes it.
struct TakenOption {
    const CommandOption* option = nullptr;
    QStringList values{}; // the values this command takes; empty for all the option reads
};

// One command of the command line: all that the parser, the help text and the runner know of
// it.
struct Command {
    QString name{}; // the option that asks for it, without the dashes
    QString help{};
    CommandKind kind = CommandKind::Stream;
    std::vector<TakenOption> options{};
    // An option also given as --NAME=VALUE (--to-unicode=lower); one of `options`.
    const CommandOption* attached = nullptr;
    // A value the command itself takes, as its next word or after an equals sign
    // (--make-document geowrite): the values it takes and how it is read; none when empty.
    QStringList values{};
    QString (*readValue)(const QString& value, CommandRequest& request) = nullptr;
    // A stream's output name under -d: the input's name with this suffix in place of its own;
    // empty keeps the input's name as it is.
    QString suffix{};
    // A stream's rule, made afresh for each input.
    std::unique_ptr<StreamRule> (*rule)(const CommandRequest& request) = nullptr;

    // How this command takes `option`; null when it does not take it.
    const TakenOption* taking(const CommandOption& option) const;
};

// Every command, in the order the help shows them.
const std::vector<Command>& commands();
// Every command-specific option, in the order the help shows them.
const std::vector<const CommandOption*>& commandOptions();
