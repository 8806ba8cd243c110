/*
 * Turns the program's arguments into a checked request for one command, or into a one-line usage
 * error, and builds the help text. Words pass through in stages: Qt's own options are dropped, the
 * rest are asked whether they draw a picture, which decides the application object to make, and
 * then they are parsed. Parsing and help build their options from the same command and option
 * tables, so both follow a change to a table row. The tables are also walked by index and pointed
 * into, so their order matters and they must outlive the requests made here.
 */
#include "commandline/CommandOptions.h"

#include "commandline/Commands.h"
#include "commandline/WideArguments.h"

#include <QCommandLineParser>
#include <QSet>

#include <algorithm>

namespace {

const QString kEndOfOptions = QStringLiteral("--");

QString dashed(const QString& name) {
    return QLatin1String("--") + name;
}

// "a", "a or b", "a, b or c".
QString orList(const QStringList& items) {
    // Nothing gives an empty string and one item gives itself. The line below needs at least two:
    // with one it would start with " or ", and with none constLast() has nothing to take.
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QLatin1String(", ")) + QLatin1String(" or ") +
           items.constLast();
}

// Commands in groups that share something (their suffix, the values they take of an option),
// in the order the groups first come.
template <typename Key>
std::vector<std::pair<Key, QStringList>> grouped(const std::vector<std::pair<Key, QString>>& all) {
    // A list searched from the front, not a map, so the groups keep the order of the table. For
    // example (x, --a), (y, --b), (x, --c) gives x with --a and --c, then y with --b.
    std::vector<std::pair<Key, QStringList>> groups;
    for (const auto& entry : all) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == entry.first; });
        if (group == groups.end())
            groups.push_back({entry.first, {entry.second}});
        else
            group->second << entry.second;
    }
    return groups;
}

// Answers from the command table, so the help and the error messages name the same commands for an
// option.
QStringList commandsTaking(const CommandOption& option) {
    QStringList names;
    for (const Command& command : commands())
        if (command.taking(option))
            names << dashed(command.name);
    return names;
}

// Said both when an option comes without any command and when it comes with a command that does
// not take it.
QString goesWith(const CommandOption& option) {
    return QStringLiteral("%1 goes with %2")
        .arg(dashed(option.name), orList(commandsTaking(option)));
}

// An option's help with the commands it goes with, and the values each takes where they differ.
QString helpOf(const CommandOption& option) {
    // Each command is keyed by the values it takes: its own list, or all the option's words when
    // it has none. Commands share a group only when their lists are equal, order included.
    std::vector<std::pair<QStringList, QString>> taking;
    for (const Command& command : commands())
        if (const TakenOption* taken = command.taking(option))
            taking.push_back({taken->values.isEmpty() ? option.wordNames() : taken->values,
                              dashed(command.name)});
    // An empty key means there are no words to show, as for a plain flag, so only the command
    // names are listed.
    QStringList groups;
    for (const auto& [values, names] : grouped(taking))
        groups << (values.isEmpty() ? orList(names)
                                    : orList(names) + QLatin1String(": ") + orList(values));
    return option.help + QLatin1String(" With ") + groups.join(QLatin1String("; ")) +
           QLatin1Char('.');
}

// Only commands of the stream kind are listed, told by the address of the kind, so a command has
// to point at that one object and not at a copy of it. An empty suffix means the input's own is
// kept.
QString directoryHelp() {
    std::vector<std::pair<QString, QString>> streams;
    for (const Command& command : commands())
        if (command.kind == &commandKinds::stream)
            streams.push_back({command.suffix, dashed(command.name)});
    QStringList groups;
    for (const auto& [suffix, names] : grouped(streams))
        groups << (suffix.isEmpty() ? QStringLiteral("kept") : suffix) + QLatin1String(" (") +
                      names.join(QLatin1String(", ")) + QLatin1Char(')');
    return QLatin1String("Write each FILE to DIR under its own name, its suffix replaced by ") +
           orList(groups) + QLatin1Char('.');
}

// A synopsis line broken before a bracket where it would pass 79 columns, each further line
// indented under the command's options.
QString wrapped(const QString& line) {
    // The line is cut into pieces that each start at " [". A piece joins the current line if the
    // total stays within 79: 70 columns and a piece of 9 stay together, while 70 and 12 break.
    constexpr qsizetype kWidth = 79;
    const QString indent(QStringLiteral("      "));
    QString out;
    qsizetype lineStart = 0;
    qsizetype from = 0;
    while (from < line.size()) {
        // Searching from one past the piece's start finds the next bracket and not the piece's
        // own, which also moves the loop forward each time.
        qsizetype next = line.indexOf(QLatin1String(" ["), from + 1);
        if (next < 0)
            next = line.size();
        // The first piece is never broken off, since nothing stands before it. A piece wider than
        // the limit still goes out whole on its own line.
        if (out.size() - lineStart + (next - from) > kWidth && from > 0) {
            out += QLatin1Char('\n') + indent;
            // The indent counts towards the new line's width, so the line starts before it and
            // after the line break. The piece then drops its leading space, as the indent replaces
            // it.
            lineStart = out.size() - indent.size();
            out += QStringView(line).mid(from + 1, next - from - 1);
        } else {
            out += QStringView(line).mid(from, next - from);
        }
        from = next;
    }
    return out;
}

// The attached option is written in a pass of its own, before the others, because its "[=" has to
// touch the command. Having no space before the bracket, it is also no place for wrapped() to
// break.
QString synopsisOf(const Command& command) {
    QString line = QLatin1String("  textconvert ") + dashed(command.name);
    if (!command.values.isEmpty())
        line += QLatin1Char(' ') + command.values.join(QLatin1Char('|'));
    // The words a command takes of an option, where it takes words.
    auto valuesOf = [](const TakenOption& taken) {
        // The narrowest list wins: what this command takes, then all the option's words, then the
        // placeholder name for a value that is free text.
        const QStringList& words =
            taken.values.isEmpty() ? taken.option->wordNames() : taken.values;
        return words.isEmpty() ? taken.option->valueName : words.join(QLatin1Char('|'));
    };
    for (const TakenOption& taken : command.options) {
        if (taken.option == command.attached)
            line += QLatin1String("[=") + valuesOf(taken) + QLatin1Char(']');
    }
    for (const TakenOption& taken : command.options) {
        if (taken.option == command.attached)
            continue;
        line += QLatin1String(" [") + dashed(taken.option->name);
        if (!taken.option->valueName.isEmpty())
            line += QLatin1Char(' ') + valuesOf(taken);
        line += QLatin1Char(']');
    }
    line += command.kind->synopsis;
    return wrapped(line);
}

// The parser's options: one for each command, one for each command-specific option, and those
// every command shares.
struct Options {
    // parseCommandLine() uses one index for this list and commands(), and one for the next list
    // and commandOptions(). Leaving out or reordering an entry here would tie a flag to the wrong
    // row.
    std::vector<QCommandLineOption> commandFlags; // in the order of commands()
    std::vector<QCommandLineOption> specific;     // in the order of commandOptions()
    QCommandLineOption output{{"o", "output"}, "Write to OUT (joined, as cat joins).", "OUT"};
    QCommandLineOption directory{{"d", "directory"}, directoryHelp(), "DIR"};
    QCommandLineOption help{{"h", "help"}, "Displays help on commandline options."};
    QCommandLineOption version{{"v", "version"}, "Displays version information."};

    Options() {
        for (const Command& command : commands())
            commandFlags.emplace_back(command.name, command.help);
        for (const CommandOption* option : commandOptions()) {
            // Without a value name the parser takes the option as a flag. With one, it reads the
            // following word as the option's value.
            if (option->valueName.isEmpty())
                specific.emplace_back(option->name, helpOf(*option));
            else
                specific.emplace_back(option->name, helpOf(*option), option->valueName);
        }
    }

    // Used for the help and for the parsing alike, so the help shows the options that are
    // accepted. The parser refuses a name it already has, and that result is not looked at here,
    // so the names in both tables and the four shared ones must all differ.
    void addTo(QCommandLineParser& parser) const {
        QString description = QStringLiteral(
            "Converts text between Commodore PETSCII and ASCII, on files, standard input,\n"
            "paths into disk images (D64, D71, D81, D80, D82, G64, the CMD disks D1M, D2M\n"
            "and D4M, and DNP), tapes (T64, TAP, C2N), archives (Lynx, ARC, SDA, Arkive)\n"
            "and ZipCode disk sets (games.d64/hello.seq), and PC64 files (note.s00).\n\n");
        for (const Command& command : commands())
            description += synopsisOf(command) + QLatin1Char('\n');
        description += QStringLiteral(
            "\nNo FILE, or -, reads standard input; no -o writes standard output.\n"
            "-- ends the options: every word after it is a FILE, even one that starts with -.\n"
            "Exit status: 0 when every file was done, 1 when any failed, 2 for a usage error.");
        parser.setApplicationDescription(description);
        for (const QCommandLineOption& option : commandFlags)
            parser.addOption(option);
        for (const QCommandLineOption& option : specific)
            parser.addOption(option);
        parser.addOptions({output, directory, help, version});
        parser.addPositionalArgument("FILE", "Files to read; none, or -, reads standard input.",
                                     "[FILE ...]");
    }
};

// The absent request is what marks a usage error for the caller, which adds a hint about --help
// and exits with 2.
ParsedCommand usage(const QString& error) {
    return ParsedCommand{std::nullopt, error};
}

} // namespace

QString commandLineHelp() {
    QCommandLineParser parser;
    Options().addTo(parser);
    // The parser names the program by the path it was started with; the help names it plainly.
    QString text = parser.helpText();
    // The program's name lies between "Usage: ", 7 characters, and " [options]". With "Usage:
    // /usr/bin/textconvert [options]" the second is found at 27, so the 20 characters from 7 on
    // are replaced. A text of another form is left as it is.
    const qsizetype options = text.indexOf(QLatin1String(" [options]"));
    if (text.startsWith(QLatin1String("Usage: ")) && options > 0)
        text.replace(7, options - 7, QStringLiteral("textconvert"));
    if (!text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
    return text;
}

// Works in two steps: the words are first rewritten into the plain flags the parser knows, then
// its answer is checked, and the first fault found is the one returned. Help and version come
// before the checks on commands, but after the parser's own errors, so an unknown option beside
// --help is still an error.
ParsedCommand parseCommandLine(const QStringList& arguments) {
    // An option a command also takes after an equals sign (--to-unicode=lower) is read as if
    // given on its own; the parser wants the command as a plain flag.
    QStringList words{QStringLiteral("textconvert")};
    // Null means no value was attached. An equals sign with nothing after it still sets this, with
    // an empty value, so it is checked like a given one.
    const CommandOption* attached = nullptr;
    QString attachedValue;
    // Unset when the command had no value, which differs from the empty value of an equals sign
    // with nothing after it.
    std::optional<QString> commandValue; // the value of a command that takes one
    bool valueWanted = false;
    bool inOptions = true;
    for (const QString& word : arguments) {
        if (word == kEndOfOptions)
            inOptions = false;
        if (valueWanted) {
            // The word after a command that takes a value is that value.
            valueWanted = false;
            // A word that looks like an option is not swallowed as the value. It goes on to be
            // read as usual, and the value left unset becomes the "needs" error further down.
            if (word != kEndOfOptions && !word.startsWith(QLatin1Char('-'))) {
                commandValue = word;
                continue;
            }
        }
        if (inOptions) {
            // The name has to match whole or up to the equals sign, so a command whose name merely
            // begins like another's is not taken for it. After "--" nothing is looked up, as the
            // words are files.
            const auto valued =
                std::find_if(commands().begin(), commands().end(), [&](const Command& c) {
                    return !c.values.isEmpty() &&
                           (word == dashed(c.name) ||
                            word.startsWith(dashed(c.name) + QLatin1Char('=')));
                });
            if (valued != commands().end()) {
                if (word == dashed(valued->name))
                    valueWanted = true;
                else
                    commandValue = word.mid(valued->name.size() + 3);
                words << dashed(valued->name);
                continue;
            }
        }
        const auto command =
            !inOptions
                ? commands().end()
                : std::find_if(commands().begin(), commands().end(), [&](const Command& c) {
                      return c.attached && word.startsWith(dashed(c.name) + QLatin1Char('='));
                  });
        if (command == commands().end()) {
            // Passed on untouched, "--" included, which the parser itself reads as the end of the
            // options.
            words << word;
            continue;
        }
        attached = command->attached;
        // The 3 stands for the two dashes and the equals sign: in --to-unicode=lower the name has
        // 10 letters, so the value starts at 13.
        attachedValue = word.mid(command->name.size() + 3);
        words << dashed(command->name);
    }
    QCommandLineParser parser;
    // Lets a short option carry its value without a space: -oOUT is -o with OUT.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const Options o;
    o.addTo(parser);
    // parse() hands an error back, where process() would print it and end the program itself.
    if (!parser.parse(words)) {
        QString error = parser.errorText();
        // The caller goes on with "; try 'textconvert --help'", so the full stop has to go.
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        return usage(error);
    }

    CommandRequest request;
    // The request goes back just as it was made, so the default of its `asked` has to stand for
    // help.
    if (parser.isSet(o.help))
        return {request, {}};
    if (parser.isSet(o.version)) {
        request.asked = CommandRequest::Asked::Version;
        return {request, {}};
    }
    // Counts different commands: the same one given twice is set once and passes.
    int given = 0;
    for (size_t i = 0; i < commands().size(); ++i) {
        if (parser.isSet(o.commandFlags[i])) {
            // A pointer into the table, not a copy of the row.
            request.command = &commands()[i];
            ++given;
        }
    }
    if (given == 0) {
        // An option that belongs to some command gives a better hint than "no command given". When
        // several were given, the first in the table's order is named.
        for (size_t i = 0; i < commandOptions().size(); ++i)
            if (parser.isSet(o.specific[i]))
                return usage(goesWith(*commandOptions()[i]));
        return usage(QStringLiteral("no command given"));
    }
    if (given > 1)
        return usage(QStringLiteral("give one command at a time"));
    const Command& command = *request.command;
    request.asked = CommandRequest::Asked::Command;
    request.files = parser.positionalArguments();
    // value() gives the last one when the option is repeated, and an empty string when it is
    // absent.
    request.output = parser.value(o.output);
    request.directory = parser.value(o.directory);
    if (!command.values.isEmpty()) {
        // Only one command is left by now, so the value kept from the rewriting is this command's
        // own. readValue() is called only with a value from the list, and a command that lists
        // values must have it set.
        if (!commandValue || !command.values.contains(*commandValue))
            return usage(
                QStringLiteral("%1 needs %2").arg(dashed(command.name), orList(command.values)));
        if (const QString wrong = command.readValue(*commandValue, request); !wrong.isEmpty())
            return usage(wrong);
    }

    // isSet() tells an output given as an empty word from one not given, which the empty string
    // alone cannot.
    if (parser.isSet(o.output) && request.output.isEmpty())
        return usage(QStringLiteral("-o needs a file name"));
    if (parser.isSet(o.directory) && request.directory.isEmpty())
        return usage(QStringLiteral("-d needs a folder name"));
    if (parser.isSet(o.output) && parser.isSet(o.directory))
        return usage(QStringLiteral("give -o or -d, not both"));

    // Each command-specific option given: taken by this command, with a value it takes.
    std::vector<const CommandOption*> takenOptions;
    for (size_t i = 0; i < commandOptions().size(); ++i) {
        const CommandOption& option = *commandOptions()[i];
        // Unset means the option was not given. A flag that was given holds an empty string, so it
        // still goes through the checks below.
        std::optional<QString> value;
        if (&option == attached)
            value = attachedValue;
        else if (parser.isSet(o.specific[i]))
            value = option.valueName.isEmpty() ? QString() : parser.value(o.specific[i]);
        if (!value)
            continue;
        const TakenOption* taken = command.taking(option);
        if (!taken)
            return usage(goesWith(option));
        // A word of a list is read as itself, a synonym as the word it means.
        QString word = *value;
        // An option without a word list takes free text, which goes to read() as typed.
        if (!option.words.empty()) {
            const OptionWord* named = option.wordNamed(*value);
            if (!named)
                return usage(
                    QStringLiteral("unknown %1 '%2' (%3)")
                        .arg(option.wordsAre, *value,
                             orList(taken->values.isEmpty() ? option.wordNames() : taken->values)));
            word = named->name;
        }
        // read() stores into the request before the command's own list is checked. That does no
        // harm on a fault, since usage() returns without the request.
        if (const QString wrong = option.read(word, request); !wrong.isEmpty())
            return usage(wrong);
        // The option may know a word this command does not take. The comparison uses the word a
        // synonym stands for, while the message shows what was typed.
        if (!taken->values.isEmpty() && !taken->values.contains(word)) {
            const QString shown = &option == attached
                                      ? dashed(command.name) + QLatin1Char('=') + *value
                                      : dashed(option.name) + QLatin1Char(' ') + *value;
            return usage(QStringLiteral("%1 does not go with this command").arg(shown));
        }
        takenOptions.push_back(&option);
    }
    // Checked only after every option has been read: a check gets the whole request, so it may
    // depend on an option that comes later in the table.
    for (const CommandOption* option : takenOptions)
        if (option->check)
            if (const QString wrong = option->check(request); !wrong.isEmpty())
                return usage(wrong);

    // The kind's check comes after the files, the outputs and the options are filled in, as it
    // judges them together.
    if (command.kind->usageFault)
        if (const QString wrong = command.kind->usageFault(dashed(command.name), request);
            !wrong.isEmpty())
            return usage(wrong);
    // Outputs in a folder are named after their inputs, and standard input has no name to use. A
    // "-" after "--" counts as standard input here too.
    if (!request.directory.isEmpty()) {
        if (request.files.isEmpty() || request.files.contains(QStringLiteral("-")))
            return usage(QStringLiteral("-d needs FILE names, not standard input"));
    }
    return {request, {}};
}

// Leaves out the program's name and Qt's options, with their values, and keeps the other words in
// order. From "--" on every word is kept, so a file named -style stays a file.
QStringList commandArgumentsOf(int argc, char* argv[]) {
    // Qt's own options, as its application classes read them, with or without a second dash.
    static const QSet<QByteArray> withValue = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "qwindowicon",
                                               "qwindowtitle",
                                               "session",
                                               "display",
                                               "geometry",
                                               "style",
                                               "stylesheet",
                                               "name",
                                               "title",
                                               "visual",
                                               "fn",
                                               "font",
                                               "bg",
                                               "background",
                                               "fg",
                                               "foreground",
                                               "btn",
                                               "button",
                                               "ncols",
                                               "cmap",
                                               "inputstyle",
                                               "im",
                                               "qmljsdebugger"};
    // These are dropped with one dash or two, with no exception for a command's own option, so no
    // option in the table may have one of these names.
    static const QSet<QByteArray> flags = {"reverse", "widgetcount", "nograb",
                                           "dograb",  "sync",        "testability"};
    // Either empty or matched to argv index by index, as the loop below reads both with the same
    // i.
    const QStringList wide = wideArguments(argc);
    QStringList arguments;
    bool inOptions = true;
    for (int i = 1; i < argc; ++i) {
        QByteArray word(argv[i]);
        if (word == "--")
            inOptions = false;
        // A lone "-" stands for standard input and has to reach the command.
        if (inOptions && word.startsWith('-') && word != "-" && word != "--") {
            const bool twoDashes = word.startsWith("--");
            word.remove(0, twoDashes ? 2 : 1);
            const qsizetype equals = word.indexOf('=');
            const QByteArray name = equals < 0 ? word : word.left(equals);
            // A command's own option of the same name (--background) is the command's when
            // written with two dashes.
            const bool ours =
                twoDashes && std::any_of(commandOptions().begin(), commandOptions().end(),
                                         [&](const CommandOption* option) {
                                             return option->name.toLatin1() == name;
                                         });
            if (withValue.contains(name) && !ours) {
                // The value is the next word, so it is skipped as well: "-platform offscreen"
                // drops two words, "-platform=offscreen" one. If no word follows, the loop just
                // ends.
                if (equals < 0)
                    ++i;
                continue;
            }
            if (flags.contains(name))
                continue;
        }
        // `word` may have lost its dashes above, so the argument is taken afresh from its source.
        arguments << (wide.isEmpty() ? QString::fromLocal8Bit(argv[i]) : wide.at(i));
    }
    return arguments;
}

// Asked before the real parsing, because the application object has to be made first. It matches
// by the start of a word, so an option with its value after an equals sign is found too, and so is
// any longer name that starts alike.
bool drawsPicture(const QStringList& arguments) {
    const auto end = std::find(arguments.begin(), arguments.end(), kEndOfOptions);
    for (auto word = arguments.begin(); word != end; ++word)
        for (const CommandOption* option : commandOptions()) {
            if (!option->drawsPicture || !word->startsWith(dashed(option->name)))
                continue;
            // An option that lists no drawing values draws whatever its value is.
            if (option->drawingValues.isEmpty())
                return true;
            // Only some of its values draw: given after an equals sign, or as the next word.
            const qsizetype equals = word->indexOf(QLatin1Char('='));
            // The next word counts only if it comes before "--" or the end of the list. Otherwise
            // the value is empty, and nothing past the end is read.
            const QString value = equals >= 0      ? word->mid(equals + 1)
                                  : word + 1 < end ? *(word + 1)
                                                   : QString();
            if (option->drawingValues.contains(value))
                return true;
        }
    return false;
}
