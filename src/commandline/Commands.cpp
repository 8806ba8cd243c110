#include "commandline/Commands.h"

#include "commandline/CommandOptions.h"
#include "convert/NamedCodes.h"

#include <algorithm>

namespace {

QString readEnds(const QString& value, CommandRequest& request) {
    if (value == QLatin1String("cr"))
        request.ends = LineEnds::Cr;
    else if (value == QLatin1String("lf"))
        request.ends = LineEnds::Lf;
    else if (value == QLatin1String("crlf"))
        request.ends = LineEnds::CrLf;
    else
        return QStringLiteral("unknown line end '%1' (cr, lf or crlf)").arg(value);
    return {};
}

QString readSet(const QString& value, CommandRequest& request) {
    if (value == QLatin1String("upper"))
        request.set = CharSet::UpperGraphics;
    else if (value == QLatin1String("lower"))
        request.set = CharSet::LowerUpper;
    else
        return QStringLiteral("unknown character set '%1' (upper or lower)").arg(value);
    return {};
}

QString readAnsi(const QString&, CommandRequest& request) {
    request.ansi = true;
    return {};
}

QString readPng(const QString& value, CommandRequest& request) {
    if (value.isEmpty())
        return QStringLiteral("--png needs a file name");
    request.png = value;
    return {};
}

QString checkPng(const CommandRequest& request) {
    if (request.ansi || !request.output.isEmpty())
        return QStringLiteral("--png writes the picture; give no --ansi or -o with it");
    return {};
}

const CommandOption kEol{
    QStringLiteral("eol"), QStringLiteral("cr|lf|crlf"),
    QStringLiteral("Line ends: cr turns CR LF and LF into CR before the rule; lf or crlf turns "
                   "each CR of the result into LF or CR LF."),
    readEnds};
const CommandOption kSet{QStringLiteral("set"), QStringLiteral("upper|lower"),
                         QStringLiteral("The character set to start in."), readSet};
const CommandOption kAnsi{QStringLiteral("ansi"),
                          {},
                          QStringLiteral("Colour and reverse as SGR escapes, for a terminal."),
                          readAnsi};
const CommandOption kPng{QStringLiteral("png"),
                         QStringLiteral("OUT.png"),
                         QStringLiteral("The screen as a PNG picture in OUT.png (with no --ansi "
                                        "or -o)."),
                         readPng,
                         checkPng,
                         true};

} // namespace

const TakenOption* Command::taking(const CommandOption& option) const {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const TakenOption& t) { return t.option == &option; });
    return found == options.end() ? nullptr : &*found;
}

const std::vector<const CommandOption*>& commandOptions() {
    static const std::vector<const CommandOption*> all{&kEol, &kSet, &kAnsi, &kPng};
    return all;
}

const std::vector<Command>& commands() {
    const QString seq = QStringLiteral(".seq");
    const QString txt = QStringLiteral(".txt");
    const QStringList toPetsciiEnds{QStringLiteral("cr")};
    const QStringList fromPetsciiEnds{QStringLiteral("lf"), QStringLiteral("crlf")};
    static const std::vector<Command> all{
        {.name = QStringLiteral("to-petscii"),
         .help = QStringLiteral("ASCII to PETSCII, the \">>>\" rule."),
         .kind = CommandKind::Stream,
         .options = {{&kEol, toPetsciiEnds}},
         .suffix = seq,
         .rule = [](const CommandRequest& r) { return toPetsciiRule(r.ends); }},
        {.name = QStringLiteral("to-ascii"),
         .help = QStringLiteral("PETSCII to ASCII, the \"<<<\" rule."),
         .kind = CommandKind::Stream,
         .options = {{&kEol, fromPetsciiEnds}},
         .suffix = txt,
         .rule = [](const CommandRequest& r) { return toAsciiRule(r.ends); }},
        {.name = QStringLiteral("to-unicode"),
         .help = QStringLiteral("PETSCII to UTF-8 text; --to-unicode=lower starts in the "
                                "lower/upper case set."),
         .kind = CommandKind::Stream,
         .options = {{&kSet, {}}},
         .attached = &kSet,
         .suffix = txt,
         .rule = [](const CommandRequest& r) { return toUnicodeRule(r.set); }},
        {.name = QStringLiteral("to-text"),
         .help = QStringLiteral("PETSCII to text with control codes as {names}."),
         .kind = CommandKind::Stream,
         .options = {{&kEol, fromPetsciiEnds}},
         .suffix = txt,
         .rule =
             [](const CommandRequest& r) {
                 // The text has line ends of its own: LF unless CR LF is asked for.
                 return toNamedTextRule(r.ends == LineEnds::CrLf ? LineEnds::CrLf : LineEnds::Lf);
             }},
        {.name = QStringLiteral("from-text"),
         .help = QStringLiteral("Text with {names} back to PETSCII."),
         .kind = CommandKind::Stream,
         .suffix = seq,
         .rule = [](const CommandRequest&) { return fromNamedTextRule(); }},
        {.name = QStringLiteral("screen"),
         .help = QStringLiteral("The Commodore screen FILE prints, as text."),
         .kind = CommandKind::Screen,
         .options = {{&kAnsi, {}}, {&kPng, {}}, {&kSet, {}}}},
        {.name = QStringLiteral("ww5"),
         .help = QStringLiteral("The Word Writer 5 byte filter."),
         .kind = CommandKind::Stream,
         .suffix = txt,
         .rule = [](const CommandRequest&) { return ww5Rule(); }},
        {.name = QStringLiteral("copy"),
         .help = QStringLiteral("The bytes unchanged."),
         .kind = CommandKind::Stream,
         .rule = [](const CommandRequest&) { return copyRule(); }},
        {.name = QStringLiteral("list"),
         .help = QStringLiteral("The files in the disk image IMAGE."),
         .kind = CommandKind::Listing},
    };
    return all;
}
