#include "commandline/CommandOptions.h"

#include <QCommandLineParser>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

struct Options {
    QCommandLineOption toPetscii{"to-petscii", "ASCII to PETSCII, the \">>>\" rule."};
    QCommandLineOption toAscii{"to-ascii", "PETSCII to ASCII, the \"<<<\" rule."};
    QCommandLineOption toUnicode{
        "to-unicode",
        "PETSCII to UTF-8 text; --to-unicode=lower starts in the lower/upper case set."};
    QCommandLineOption toText{"to-text", "PETSCII to text with control codes as {names}."};
    QCommandLineOption fromText{"from-text", "Text with {names} back to PETSCII."};
    QCommandLineOption screen{"screen", "The Commodore screen FILE prints, as text."};
    QCommandLineOption ansi{"ansi", "With --screen: colour and reverse as SGR escapes."};
    QCommandLineOption png{"png", "With --screen: the screen as a PNG picture in OUT.png.",
                           "OUT.png"};
    QCommandLineOption set{"set", "The character set to start in: upper or lower.", "upper|lower"};
    QCommandLineOption ww5{"ww5", "The Word Writer 5 byte filter."};
    QCommandLineOption copy{"copy", "The bytes unchanged."};
    QCommandLineOption list{"list", "The files in the disk image IMAGE."};
    QCommandLineOption eol{"eol", "Line ends: cr before --to-petscii; lf or crlf after --to-ascii.",
                           "cr|lf|crlf"};
    QCommandLineOption output{{"o", "output"}, "Write to OUT (joined, as cat joins).", "OUT"};
    QCommandLineOption directory{
        {"d", "directory"},
        "Write each FILE to DIR under its own name, with .seq (--to-petscii) or .txt.",
        "DIR"};
    QCommandLineOption help{{"h", "help"}, "Displays help on commandline options."};
    QCommandLineOption version{{"v", "version"}, "Displays version information."};

    void addTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(
            "Converts text between Commodore PETSCII and ASCII, on files, standard input and\n"
            "paths into D64, D71 and D81 disk images (games.d64/hello.seq).\n\n"
            "  textconvert --to-petscii [--eol cr] [-o OUT | -d DIR] [FILE ...]\n"
            "  textconvert --to-ascii [--eol lf|crlf] [-o OUT | -d DIR] [FILE ...]\n"
            "  textconvert --to-unicode[=upper|lower] [-o OUT | -d DIR] [FILE ...]\n"
            "  textconvert --to-text [--eol lf|crlf] [-o OUT | -d DIR] [FILE ...]\n"
            "  textconvert --from-text [-o OUT | -d DIR] [FILE ...]\n"
            "  textconvert --screen [--ansi] [--set upper|lower] [FILE]\n"
            "  textconvert --screen --png OUT.png [--set upper|lower] [FILE]\n"
            "  textconvert --ww5 [-o OUT | -d DIR] [FILE ...]\n"
            "  textconvert --copy [-o OUT | -d DIR] [FILE ...]\n"
            "  textconvert --list IMAGE\n\n"
            "No FILE, or -, reads standard input; no -o writes standard output.\n"
            "Exit status: 0 when every file was done, 1 when any failed, 2 for a usage error.");
        parser.addOptions({toPetscii, toAscii, toUnicode, toText, fromText, screen, ansi, png, set,
                           ww5, copy, list, eol, output, directory, help, version});
        parser.addPositionalArgument("FILE", "Files to read; none, or -, reads standard input.",
                                     "[FILE ...]");
    }
};

std::optional<CharSet> setNamed(const QString& name) {
    if (name == QLatin1String("upper"))
        return CharSet::UpperGraphics;
    if (name == QLatin1String("lower"))
        return CharSet::LowerUpper;
    return std::nullopt;
}

ParsedCommand usage(const QString& error) {
    return ParsedCommand{std::nullopt, error};
}

} // namespace

QString commandLineHelp() {
    QCommandLineParser parser;
    Options().addTo(parser);
    // The parser names the program by the path it was started with; the help names it plainly.
    QString text = parser.helpText();
    const qsizetype options = text.indexOf(QLatin1String(" [options]"));
    if (text.startsWith(QLatin1String("Usage: ")) && options > 0)
        text.replace(7, options - 7, QStringLiteral("textconvert"));
    if (!text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
    return text;
}

ParsedCommand parseCommandLine(const QStringList& arguments) {
    // --to-unicode takes its set after an equals sign, or none; the parser wants a plain flag.
    QStringList words{QStringLiteral("textconvert")};
    std::optional<QString> unicodeSet;
    for (const QString& word : arguments) {
        if (word.startsWith(QLatin1String("--to-unicode="))) {
            unicodeSet = word.mid(13);
            words << QStringLiteral("--to-unicode");
        } else {
            words << word;
        }
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const Options o;
    o.addTo(parser);
    if (!parser.parse(words)) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        return usage(error);
    }

    CommandRequest request;
    if (parser.isSet(o.help))
        return {request, {}};
    if (parser.isSet(o.version)) {
        request.command = Command::Version;
        return {request, {}};
    }
    const std::pair<const QCommandLineOption*, Command> commands[] = {
        {&o.toPetscii, Command::ToPetscii},
        {&o.toAscii, Command::ToAscii},
        {&o.toUnicode, Command::ToUnicode},
        {&o.toText, Command::ToText},
        {&o.fromText, Command::FromText},
        {&o.screen, Command::Screen},
        {&o.ww5, Command::WW5},
        {&o.copy, Command::Copy},
        {&o.list, Command::List}};
    int given = 0;
    for (const auto& [option, command] : commands) {
        if (parser.isSet(*option)) {
            request.command = command;
            ++given;
        }
    }
    if (given == 0)
        return usage(QStringLiteral("no command given"));
    if (given > 1)
        return usage(QStringLiteral("give one command at a time"));
    const Command command = request.command;
    request.files = parser.positionalArguments();
    request.output = parser.value(o.output);
    request.directory = parser.value(o.directory);
    request.ansi = parser.isSet(o.ansi);
    request.png = parser.value(o.png);

    if (parser.isSet(o.output) && request.output.isEmpty())
        return usage(QStringLiteral("-o needs a file name"));
    if (parser.isSet(o.directory) && request.directory.isEmpty())
        return usage(QStringLiteral("-d needs a folder name"));
    if (parser.isSet(o.output) && parser.isSet(o.directory))
        return usage(QStringLiteral("give -o or -d, not both"));
    if (request.ansi && command != Command::Screen)
        return usage(QStringLiteral("--ansi goes with --screen"));
    if (parser.isSet(o.png)) {
        if (command != Command::Screen)
            return usage(QStringLiteral("--png goes with --screen"));
        if (request.png.isEmpty())
            return usage(QStringLiteral("--png needs a file name"));
        if (request.ansi || !request.output.isEmpty())
            return usage(QStringLiteral("--png writes the picture; give no --ansi or -o with it"));
    }

    if (unicodeSet || parser.isSet(o.set)) {
        if (command != Command::Screen && command != Command::ToUnicode)
            return usage(QStringLiteral("a character set goes with --screen or --to-unicode"));
        const QString name = unicodeSet ? *unicodeSet : parser.value(o.set);
        const auto set = setNamed(name);
        if (!set)
            return usage(QStringLiteral("unknown character set '%1' (upper or lower)").arg(name));
        request.set = *set;
    }

    if (parser.isSet(o.eol)) {
        const QString ends = parser.value(o.eol);
        if (command == Command::ToPetscii && ends == QLatin1String("cr"))
            request.ends = LineEnds::Cr;
        else if ((command == Command::ToAscii || command == Command::ToText) &&
                 ends == QLatin1String("lf"))
            request.ends = LineEnds::Lf;
        else if ((command == Command::ToAscii || command == Command::ToText) &&
                 ends == QLatin1String("crlf"))
            request.ends = LineEnds::CrLf;
        else
            return usage(QStringLiteral("--eol %1 does not go with this command").arg(ends));
    }

    if (command == Command::List) {
        if (request.files.size() != 1)
            return usage(QStringLiteral("--list takes one disk image"));
        if (!request.output.isEmpty() || !request.directory.isEmpty())
            return usage(QStringLiteral("--list writes to standard output only"));
    }
    if (command == Command::Screen) {
        if (request.files.size() > 1)
            return usage(QStringLiteral("--screen takes one file"));
        if (!request.directory.isEmpty())
            return usage(QStringLiteral("--screen writes one screen; give -o, not -d"));
    }
    if (!request.directory.isEmpty()) {
        if (request.files.isEmpty() || request.files.contains(QStringLiteral("-")))
            return usage(QStringLiteral("-d needs FILE names, not standard input"));
    }
    return {request, {}};
}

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
    static const QSet<QByteArray> flags = {"reverse", "widgetcount", "nograb",
                                           "dograb",  "sync",        "testability"};
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QByteArray word(argv[i]);
        if (word.startsWith('-') && word != "-" && word != "--") {
            word.remove(0, word.startsWith("--") ? 2 : 1);
            const qsizetype equals = word.indexOf('=');
            const QByteArray name = equals < 0 ? word : word.left(equals);
            if (withValue.contains(name)) {
                if (equals < 0)
                    ++i;
                continue;
            }
            if (flags.contains(name))
                continue;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

bool drawsPicture(const QStringList& arguments) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& a) { return a.startsWith(QLatin1String("--png")); });
}
