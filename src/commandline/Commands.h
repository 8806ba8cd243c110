#pragma once

#include "commandline/CommandKinds.h"
#include "convert/StreamRules.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct CommandRequest;

// A word an option takes from a list, and the other words that mean the same (the window's
// own, for one).
struct OptionWord {
    QString name;
    QStringList synonyms{};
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
    bool drawsPicture = false; // the command then needs Qt's GUI classes
    // The words it takes, for an option that takes one of a list: a synonym is read as its
    // word, and any other value is refused as no `wordsAre` ("unknown output format 'pdf'
    // (text, markdown or html)"). Empty for an option whose reader judges its value itself.
    std::vector<OptionWord> words{};
    QString wordsAre{};
    // For an option that draws: when not empty, only these of its words draw (--format png).
    QStringList drawingValues{};

    // The words by their names, in their order.
    QStringList wordNames() const;
    // The word a value names, itself or as a synonym; null for none.
    const OptionWord* wordNamed(const QString& value) const;
};

// A command-specific option as one command takes it.
struct TakenOption {
    const CommandOption* option = nullptr;
    QStringList values{}; // the values this command takes; empty for all the option takes
};

// One command of the command line: all that the parser, the help text and the runner know of
// it.
struct Command {
    QString name{}; // the option that asks for it, without the dashes
    QString help{};
    const CommandKind* kind = &commandKinds::stream;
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
    // Whether one FILE that is a whole disk image, tape or archive, written to -o as a file of
    // another such kind, is converted to that kind (ImageConversion.h) rather than copied.
    bool convertsImages = false;

    // How this command takes `option`; null when it does not take it.
    const TakenOption* taking(const CommandOption& option) const;
};

// Every command, in the order the help shows them.
const std::vector<Command>& commands();
// Every command-specific option, in the order the help shows them.
const std::vector<const CommandOption*>& commandOptions();
