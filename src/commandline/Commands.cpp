/*
 * Holds the tables the command line is built from: options as constant rows with their help, a
 * reader and sometimes a check, and commands as rows that name a kind, the options taken and, for
 * the stream commands, a function that makes the conversion rule. A reader turns one value into
 * fields of the CommandRequest and returns a usage error, or an empty string when it took the
 * value. A check judges options against one another, so it needs the readers to have run first.
 * Rows refer to options by address, and lookups compare those addresses or the reader functions.
 */
#include "commandline/Commands.h"

#include "commandline/CommandOptions.h"
#include "commandline/DocumentForms.h"
#include "convert/BasicProgram.h"
#include "convert/C64ColorNames.h"
#include "convert/NamedCodes.h"
#include "convert/PetsciiOfUnicode.h"
#include "document/DocumentFormats.h"

#include <algorithm>
#include <limits>

namespace {

// Takes the three words whatever the command is; the narrower choices, such as cr alone for
// to-petscii, stand in the commands' rows. LineEnds::Kept has no word: it is what remains when
// --eol is not given.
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

using Reader = QString (*)(const QString& value, CommandRequest& request);

// The values the command asked for takes of the option read by `read`, as a usage error lists
// them.
QString valuesTaken(const CommandRequest& request, Reader read) {
    // The command has to be in the request before its options are read, or a reader's message has
    // no values to list.
    if (!request.command)
        return {};
    const auto& options = request.command->options;
    // The option is recognised by its reader, because the option constants are declared further
    // down and themselves need the readers. This works as long as no two options of one command
    // share a reader.
    const auto taken = std::find_if(options.begin(), options.end(),
                                    [&](const TakenOption& t) { return t.option->read == read; });
    // A command may take an option without listing values, as `{&kReplace, {}}` does; that gives
    // the same empty text as an option it does not take.
    if (taken == options.end() || taken->values.isEmpty())
        return {};
    const QStringList& values = taken->values;
    if (values.size() == 1)
        return values.constFirst();
    // For auto, upper and lower this gives "auto, upper or lower"; for two values the joined part
    // is just the first, as in "upper or lower".
    return values.mid(0, values.size() - 1).join(QLatin1String(", ")) + QLatin1String(" or ") +
           values.constLast();
}

// A whole number in `base` written with its digits alone (no sign, no spaces), up to `most`.
std::optional<qint64> numberOf(QStringView digits, int base, qint64 most) {
    // The largest qint64 has 19 decimal digits, so 20 characters leave room for any value that
    // fits. Longer input is refused even when it is only leading zeros.
    if (digits.isEmpty() || digits.size() > 20)
        return std::nullopt;
    // toLongLong alone would also take signs, surrounding spaces and a 0x prefix, so the
    // characters are checked first. QChar::isDigit is true for the digits of other scripts too,
    // hence the limit to ASCII.
    for (const QChar c : digits)
        if (!(c.isDigit() && c.unicode() < 0x80) &&
            !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, base);
    // A number too large for qint64 clears `ok`, and one that fits is held against `most`: with
    // 0xffff, "65535" passes and "65536" does not. No lower bound is needed, since a minus sign
    // has been refused already.
    if (!ok || value > most)
        return std::nullopt;
    return value;
}

QString readSet(const QString& value, CommandRequest& request) {
    const auto choice = setChoiceNamed(value.toUtf8());
    if (!choice)
        return QStringLiteral("unknown character set '%1' (%2)")
            .arg(value, valuesTaken(request, readSet));
    // Auto is stored like the other choices. A command that needs one definite set gets it through
    // fixedSetOf, which reads auto as upper.
    request.set = *choice;
    return {};
}

// Shared by --background and --border. `color` is written only when the name is known, so a
// refused value leaves the colour that stood there. The message lists the names of all 16 colours,
// 0 to 15.
QString readColor(const QString& value, std::uint8_t& color) {
    const auto named = colorNamed(value.toUtf8());
    if (!named) {
        QStringList names;
        for (std::uint8_t c = 0; c < 16; ++c)
            names << colorName(c);
        return QStringLiteral("unknown colour '%1' (0-15 or one of %2)")
            .arg(value, names.join(QLatin1String(", ")));
    }
    color = *named;
    return {};
}

QString readBackground(const QString& value, CommandRequest& request) {
    return readColor(value, request.background);
}

QString readBorder(const QString& value, CommandRequest& request) {
    // Kept apart from the colour itself: a --border that names the colour already standing as the
    // default must still frame the ANSI block, and the colour alone could not tell that it was
    // given.
    request.borderGiven = true;
    return readColor(value, request.border);
}

QString readAt(const QString& value, CommandRequest& request) {
    // The limit is the largest qsizetype, so the cast below loses nothing even where qsizetype is
    // narrower than qint64. Zero is a valid count: the optional then holds 0, which is different
    // from --at not being given.
    const auto count = numberOf(value, 10, std::numeric_limits<qsizetype>::max());
    if (!count)
        return QStringLiteral("--at needs a count of bytes, not '%1'").arg(value);
    request.at = qsizetype(*count);
    return {};
}

QString readDialect(const QString& value, CommandRequest& request) {
    if (value == QLatin1String("2"))
        request.dialect = BasicDialect::V2;
    else if (value == QLatin1String("4"))
        request.dialect = BasicDialect::Basic4;
    else
        return QStringLiteral("unknown BASIC version '%1' (2 or 4)").arg(value);
    return {};
}

QString readLoadAddress(const QString& value, CommandRequest& request) {
    // The prefix is cut off before numberOf, which refuses `$` and `x`. "$0801", "0x0801" and
    // "2049" all give 2049, while a lone "$" leaves no digits and ends in the usage error. The
    // limit of 0xffff in each branch is what makes the cast to 16 bits exact.
    std::optional<qint64> address;
    if (value.startsWith(QLatin1Char('$')))
        address = numberOf(QStringView(value).mid(1), 16, 0xffff);
    else if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        address = numberOf(QStringView(value).mid(2), 16, 0xffff);
    else
        address = numberOf(value, 10, 0xffff);
    if (!address)
        return QStringLiteral("--load-address needs 0-65535, in decimal, $hex or 0xhex, not '%1'")
            .arg(value);
    request.loadAddress = std::uint16_t(*address);
    return {};
}

// The set for commands that cannot choose one from the content. An empty optional compares unequal
// to Lower, so no --set, auto and upper all give UpperGraphics.
CharSet fixedSetOf(const CommandRequest& request) {
    return request.set == SetChoice::Lower ? CharSet::LowerUpper : CharSet::UpperGraphics;
}

QString readReplacement(const QString& value, CommandRequest& request) {
    // Counted in code points, not UTF-16 units: a character beyond U+FFFF is two QChars but still
    // one character here. A letter followed by a separate combining mark counts as two and is
    // refused, as is an empty value.
    const QList<uint> characters = value.toUcs4();
    if (characters.size() != 1)
        return QStringLiteral("--replace needs one character, not '%1'").arg(value);
    request.replacement = char32_t(characters.constFirst());
    return {};
}

// A check and not part of the reader, because whether the character has a code depends on the set,
// and --set may follow --replace on the command line.
QString checkReplacement(const CommandRequest& request) {
    // A document made checks it against what the document holds.
    if (!request.makeTarget.isEmpty())
        return {};
    if (request.replacement && !petsciiCodeOf(*request.replacement, fixedSetOf(request)))
        return QStringLiteral("--replace needs a character with a PETSCII form; %1 has none")
            .arg(shownCharacter(*request.replacement));
    return {};
}

// An option without a value still has to fit the Reader signature, so the value is left unnamed;
// that the option was given is all that counts.
QString readAnsi(const QString&, CommandRequest& request) {
    request.ansi = true;
    return {};
}

QString readPng(const QString& value, CommandRequest& request) {
    // An empty `png` in the request means that no picture was asked for, so an empty name taken
    // here would look like the option not being given.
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

QString readBare(const QString&, CommandRequest& request) {
    request.bare = true;
    return {};
}

// These rows are filled by position: name, placeholder of the value, help, reader, then check and
// the remaining fields, which keep their defaults when left out. A field inserted in the middle of
// CommandOption would shift the values of each row. An empty placeholder marks an option without a
// value, as in kAnsi, kBare and kDither.
const CommandOption kEol{
    QStringLiteral("eol"), QStringLiteral("cr|lf|crlf"),
    QStringLiteral("Line ends: cr turns CR LF and LF into CR before the rule; lf or crlf turns "
                   "each CR of the result into LF or CR LF (a listing's lines end in LF unless "
                   "crlf is given)."),
    readEnds};
const CommandOption kSet{
    QStringLiteral("set"), QStringLiteral("auto|upper|lower"),
    QStringLiteral("The character set to start in: upper (the machine's own), lower, or auto, "
                   "the set the screen was made for, as the screen window's Automatic chooses "
                   "it; auto unless given for --screen, upper for --to-unicode and "
                   "--from-unicode."),
    readSet};
const CommandOption kReplace{
    QStringLiteral("replace"), QStringLiteral("CHAR"),
    QStringLiteral("Put CHAR in place of each character the output cannot hold (with no "
                   "PETSCII form in the set, or none in the document made), instead of refusing "
                   "the text with its line and column; CHAR must be one it can hold."),
    readReplacement, checkReplacement};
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
const CommandOption kBackground{
    QStringLiteral("background"), QStringLiteral("COLOUR"),
    QStringLiteral("The screen's background, 0-15 or the colour's name in any case (light-blue, "
                   "\"light blue\"); blue unless given. Plain text has no colours to show it."),
    readBackground};
const CommandOption kBorder{
    QStringLiteral("border"), QStringLiteral("COLOUR"),
    QStringLiteral("The border around the screen, as --background; light blue unless given. "
                   "With --ansi it frames the block, 4 cells left and right and a row above and "
                   "below."),
    readBorder};
const CommandOption kAt{QStringLiteral("at"), QStringLiteral("N"),
                        QStringLiteral("The screen after the first N bytes of FILE (the whole "
                                       "of a shorter one), as a replay shows it then."),
                        readAt};
const CommandOption kBasic{QStringLiteral("basic"), QStringLiteral("2|4"),
                           QStringLiteral("The keywords known: BASIC V2's (2, unless given), or "
                                          "those and BASIC 4's disk commands (4)."),
                           readDialect};
const CommandOption kLoadAddress{
    QStringLiteral("load-address"), QStringLiteral("N"),
    QStringLiteral("Where the program loads when the listing has no '; load address' line: "
                   "0-65535 in decimal, $hex or 0xhex; 2049 ($0801) unless given."),
    readLoadAddress};
const CommandOption kBare{QStringLiteral("bare"),
                          {},
                          QStringLiteral("Only the files and the free blocks, without the "
                                         "header line, for scripts."),
                          readBare};

// Stores the word without judging it; the words to choose from are in the option's own row, filled
// by asWords(). readFormat and readGerman work the same way with theirs.
QString readAs(const QString& value, CommandRequest& request) {
    request.documentAs = value;
    return {};
}

QString readFormat(const QString& value, CommandRequest& request) {
    request.documentFormat = value;
    return {};
}

// The words of --format whose forms are drawn pages, which need the picture module.
QStringList drawnFormNames() {
    QStringList names;
    for (const DocumentForm& form : documentForms())
        if (form.drawn)
            names << form.name;
    return names;
}

QString readFonts(const QString& value, CommandRequest& request) {
    // As with --png, the empty string stands for the option not being given, so it cannot be a
    // value.
    if (value.isEmpty())
        return QStringLiteral("--fonts needs a folder or a disk image");
    request.fonts = value;
    return {};
}

QString readScale(const QString& value, CommandRequest& request) {
    const std::optional<qint64> scale = numberOf(value, 10, 8);
    // numberOf has already refused signs and anything above 8, so 0 is the one number left to turn
    // away here.
    if (!scale || *scale < 1)
        return QStringLiteral("--scale needs a whole number from 1 to 8, not '%1'").arg(value);
    request.pageScale = int(*scale);
    return {};
}

// Looks at the format and not at pageScale, so it is meant for a request in which --scale was
// given: run on any other, it would refuse each form that is not drawn, even at the default scale
// of 1.
QString checkScale(const CommandRequest& request) {
    if (!documentFormNamed(request.documentFormat).drawn)
        return QStringLiteral("--scale goes with --format %1")
            .arg(drawnFormNames().join(QLatin1String(" or ")));
    return {};
}

// A synonym is stored as it is handed over: "always" is not turned into "yes" here. wordNamed
// finds the word a synonym belongs to.
QString readGerman(const QString& value, CommandRequest& request) {
    request.german = value;
    return {};
}

QString checkGerman(const CommandRequest& request) {
    // SpeedScript has no German letters to place, nor has a picture.
    const DocumentFormat* made = documentFormats::named(request.makeTarget);
    // A null `made`, when the request names no known format to make, passes. So --german is
    // refused only for a target that is known and has no German letters.
    if (made && !made->germanLetters)
        return QStringLiteral("--german goes with --document or --make-document geowrite");
    return {};
}

// Not the reader of an option: the make-document row names it as readValue, for the value of the
// command itself.
QString readMakeTarget(const QString& value, CommandRequest& request) {
    request.makeTarget = value;
    return {};
}

QString readDither(const QString&, CommandRequest& request) {
    request.dither = true;
    return {};
}

// Only a picture is dithered: a document of a format made from a file's bytes.
QString checkDither(const CommandRequest& request) {
    const DocumentFormat* made = documentFormats::named(request.makeTarget);
    // Unlike checkGerman, a null `made` is refused here, so --dither needs a known target as well
    // as one made from bytes. request.dither is not looked at, so this check too is meant for a
    // request in which the option was given.
    if (made && made->makeOfBytes)
        return {};
    // Collected from the table of formats, so that the message names each format the test above
    // would accept.
    QStringList pictures;
    for (const DocumentFormat& format : documentFormats::all())
        if (format.makeOfBytes)
            pictures << format.as;
    return QStringLiteral("--dither goes with --make-document %1")
        .arg(pictures.join(QLatin1String(" or ")));
}

// The words of --format: the forms a document is written in, each a row of its own.
std::vector<OptionWord> formWords() {
    std::vector<OptionWord> words;
    for (const DocumentForm& form : documentForms())
        words.push_back({form.name});
    return words;
}

// "What the document is written as: plain text (unless given), ... or one HTML page ...".
QString formHelp() {
    QStringList said;
    for (const DocumentForm& form : documentForms())
        said << form.help;
    // takeLast needs at least one form in the table. Of the texts a, b and c it leaves a and b to
    // be joined, giving "a, b, or c."; a single text stands alone before the full stop.
    const QString last = said.takeLast();
    return QStringLiteral("What the document is written as: ") +
           (said.isEmpty() ? last
                           : said.join(QLatin1String(", ")) + QLatin1String(", or ") + last) +
           QLatin1Char('.');
}

// Makes the placeholder of an option from its words, as "yes|no|auto" for --german. Synonyms are
// left out, so the help shows one spelling for each choice.
QString wordsShown(const std::vector<OptionWord>& words) {
    QStringList names;
    for (const OptionWord& word : words)
        names << word.name;
    return names.join(QLatin1Char('|'));
}

// The words of --as: the --as names of the table of document formats, and auto.
std::vector<OptionWord> asWords() {
    std::vector<OptionWord> words;
    for (const QString& name : documentFormats::asNames())
        words.push_back({name});
    return words;
}

// asWords() runs while the program's static objects are being set up, so
// documentFormats::asNames() must already work before main. The order of set-up between source
// files is not fixed, so it cannot lean on a plain global table of another file.
const CommandOption kAs{QStringLiteral("as"),
                        QStringLiteral("FORMAT"),
                        QStringLiteral("The word processor the document is read as; auto "
                                       "(unless given) tells it from the file, generic reads "
                                       "it as plain text."),
                        readAs,
                        nullptr,
                        false,
                        asWords(),
                        QStringLiteral("word processor")};
// The placeholder, the help, the words and the names of the drawn forms all come from
// documentForms(), so a new form there shows up in each of them. The table is read before main,
// with the same condition as for kAs.
const CommandOption kFormat{QStringLiteral("format"),
                            wordsShown(formWords()),
                            formHelp(),
                            readFormat,
                            nullptr,
                            true,
                            formWords(),
                            QStringLiteral("output format"),
                            drawnFormNames()};
const CommandOption kFonts{
    QStringLiteral("fonts"), QStringLiteral("DIR"),
    QStringLiteral("Where the pages' GEOS fonts are looked for once the document's own disk or "
                   "folder lacks them: a folder of CVT files or a disk image."),
    readFonts};
const CommandOption kScale{QStringLiteral("scale"), QStringLiteral("N"),
                           QStringLiteral("Each pixel of a page N pixels square in PNG pages "
                                          "and the PDF's pictures, 1 to 8; 1 unless given."),
                           readScale, checkScale};
const CommandOption kDither{QStringLiteral("dither"),
                            {},
                            QStringLiteral("Spread each pixel's difference from the C64's "
                                           "colours over its neighbours, as dots, instead of "
                                           "giving each pixel its card's nearer colour."),
                            readDither,
                            checkDither};
// Has to stand above kGerman, which uses it twice: objects within one source file are set up in
// the order they are defined, so below it the list would still be empty when copied.
const std::vector<OptionWord> kGermanWords{{QStringLiteral("yes"), {QStringLiteral("always")}},
                                           {QStringLiteral("no"), {QStringLiteral("never")}},
                                           {QStringLiteral("auto"), {QStringLiteral("automatic")}}};

const CommandOption kGerman{
    QStringLiteral("german"),
    wordsShown(kGermanWords),
    QStringLiteral("Whether a geoWrite document's @ [ \\ ] { | } ~ are German GEOS's "
                   "\u00a7 \u00c4 \u00d6 \u00dc \u00e4 \u00f6 \u00fc \u00df: auto (unless "
                   "given) tells it from the text; a document made with yes writes those letters "
                   "there. The window's always, never and automatic are taken too."),
    readGerman,
    checkGerman,
    false,
    kGermanWords,
    QStringLiteral("choice of German letters")};

} // namespace

// Gives the main words alone; wordNamed accepts the synonyms as well.
QStringList CommandOption::wordNames() const {
    QStringList names;
    for (const OptionWord& word : words)
        names << word.name;
    return names;
}

// Matches exactly, upper and lower case being different: "never" gives the row of "no", "Never"
// gives null. An option without words gives null for any value. The result points into this
// option's own list and is valid only as long as that list is unchanged.
const OptionWord* CommandOption::wordNamed(const QString& value) const {
    const auto found = std::find_if(words.begin(), words.end(), [&](const OptionWord& word) {
        return word.name == value || word.synonyms.contains(value);
    });
    return found == words.end() ? nullptr : &*found;
}

// Compares addresses, so `option` must be the very constant the rows point to; a copy with the
// same name is not found. Null means that the command does not take the option.
const TakenOption* Command::taking(const CommandOption& option) const {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const TakenOption& t) { return t.option == &option; });
    return found == options.end() ? nullptr : &*found;
}

// Written by hand: a new option constant is not in this list until it is named here, and a command
// takes it only when its own row lists it too. The constants live as long as the program, so the
// pointers can be kept.
const std::vector<const CommandOption*>& commandOptions() {
    static const std::vector<const CommandOption*> all{
        &kEol,    &kSet,    &kReplace, &kAnsi,        &kPng,   &kBackground,
        &kBorder, &kAt,     &kBasic,   &kLoadAddress, &kBare,  &kAs,
        &kFormat, &kGerman, &kFonts,   &kScale,       &kDither};
    return all;
}

// The table is made at the first call and not changed afterwards, so a pointer to a row, such as
// CommandRequest::command, stays valid for the rest of the run.
const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        const QString seq = QStringLiteral(".seq");
        const QString txt = QStringLiteral(".txt");
        // Line ends by direction: commands that make PETSCII take cr, those that make text take lf
        // or crlf.
        const QStringList toPetsciiEnds{QStringLiteral("cr")};
        const QStringList fromPetsciiEnds{QStringLiteral("lf"), QStringLiteral("crlf")};
        // Without auto, since to-unicode and from-unicode need a definite set before the first
        // character; only the screen command lists auto.
        const QStringList fixedSets{QStringLiteral("upper"), QStringLiteral("lower")};
        const QStringList screenSets{QStringLiteral("auto"), QStringLiteral("upper"),
                                     QStringLiteral("lower")};
        // Named fields must follow the order in which Command declares them, and those left out
        // keep their defaults. The list beside an option holds the values this command takes of
        // it, as yes and no without auto for make-document's --german; it is empty where the row
        // sets no limit of its own.
        return std::vector<Command>{
            {.name = QStringLiteral("to-petscii"),
             .help = QStringLiteral("ASCII to PETSCII, the \">>>\" rule."),
             .kind = &commandKinds::stream,
             .options = {{&kEol, toPetsciiEnds}},
             .suffix = seq,
             .rule = [](const CommandRequest& r) { return toPetsciiRule(r.ends); }},
            {.name = QStringLiteral("to-ascii"),
             .help = QStringLiteral("PETSCII to ASCII, the \"<<<\" rule."),
             .kind = &commandKinds::stream,
             .options = {{&kEol, fromPetsciiEnds}},
             .suffix = txt,
             .rule = [](const CommandRequest& r) { return toAsciiRule(r.ends); }},
            {.name = QStringLiteral("to-unicode"),
             .help = QStringLiteral("PETSCII to UTF-8 text; --to-unicode=lower starts in the "
                                    "lower/upper case set."),
             .kind = &commandKinds::stream,
             .options = {{&kSet, fixedSets}},
             .attached = &kSet,
             .suffix = txt,
             .rule = [](const CommandRequest& r) { return toUnicodeRule(fixedSetOf(r)); }},
            {.name = QStringLiteral("from-unicode"),
             .help = QStringLiteral("UTF-8 text to PETSCII, the inverse of --to-unicode: "
                                    "--from-unicode=lower writes code 14 first and the text in "
                                    "the lower/upper case set. A character with no PETSCII form "
                                    "is refused with its line and column, unless --replace "
                                    "gives its stand-in."),
             .kind = &commandKinds::stream,
             .options = {{&kSet, fixedSets}, {&kReplace, {}}},
             .attached = &kSet,
             .suffix = seq,
             .rule =
                 [](const CommandRequest& r) {
                     const CharSet set = fixedSetOf(r);
                     std::optional<std::uint8_t> code;
                     if (r.replacement)
                         code = petsciiCodeOf(*r.replacement, set);
                     return fromUnicodeRule({set, code});
                 }},
            {.name = QStringLiteral("to-text"),
             .help = QStringLiteral("PETSCII to text with control codes as {names}."),
             .kind = &commandKinds::stream,
             .options = {{&kEol, fromPetsciiEnds}},
             .suffix = txt,
             .rule =
                 [](const CommandRequest& r) {
                     // The text has line ends of its own: LF unless CR LF is asked for.
                     return toNamedTextRule(r.ends == LineEnds::CrLf ? LineEnds::CrLf
                                                                     : LineEnds::Lf);
                 }},
            {.name = QStringLiteral("from-text"),
             .help = QStringLiteral("Text with {names} back to PETSCII."),
             .kind = &commandKinds::stream,
             .suffix = seq,
             .rule = [](const CommandRequest&) { return fromNamedTextRule(); }},
            {.name = QStringLiteral("list-basic"),
             .help = QStringLiteral("A BASIC program (PRG) as its listing, {names} in it; what the "
                                    "listing cannot keep is said as a warning."),
             .kind = &commandKinds::stream,
             .options = {{&kEol, fromPetsciiEnds}, {&kBasic, {}}},
             .suffix = txt,
             .rule =
                 [](const CommandRequest& r) {
                     // Anything but CR LF becomes LF, including Kept, the value when --eol is not
                     // given.
                     return basicListingRule(
                         {.dialect = r.dialect,
                          .ends = r.ends == LineEnds::CrLf ? LineEnds::CrLf : LineEnds::Lf});
                 }},
            {.name = QStringLiteral("make-basic"),
             .help = QStringLiteral("A listing back to its BASIC program (PRG)."),
             .kind = &commandKinds::stream,
             .options = {{&kLoadAddress, {}}, {&kBasic, {}}},
             .suffix = QStringLiteral(".prg"),
             .rule =
                 [](const CommandRequest& r) {
                     // The address is handed over whether or not --load-address was given; without
                     // it, it is kBasicStart from the request's defaults.
                     return basicProgramRule({.dialect = r.dialect, .loadAddress = r.loadAddress});
                 }},
            {.name = QStringLiteral("screen"),
             .help = QStringLiteral("The Commodore screen FILE prints, as text."),
             .kind = &commandKinds::screen,
             .options = {{&kAnsi, {}},
                         {&kPng, {}},
                         {&kSet, screenSets},
                         {&kBackground, {}},
                         {&kBorder, {}},
                         {&kAt, {}}}},
            {.name = QStringLiteral("ww5"),
             .help = QStringLiteral("The Word Writer 5 byte filter."),
             .kind = &commandKinds::stream,
             .suffix = txt,
             .rule = [](const CommandRequest&) { return ww5Rule(); }},
            {.name = QStringLiteral("copy"),
             .help = QStringLiteral("The bytes unchanged; a whole disk image, tape or archive "
                                    "to -o of another kind (a G64 to a D64, a D64 to a ZipCode "
                                    "set named by a part, 1!NAME, and back, a tape's or "
                                    "archive's files to a new D64 or D81)."),
             .kind = &commandKinds::stream,
             .rule = [](const CommandRequest&) { return copyRule(); },
             .convertsImages = true},
            {.name = QStringLiteral("document"),
             .help = QStringLiteral("A word processor's document (geoWrite, SpeedScript, Word "
                                    "Writer, EasyScript, PaperClip, Bank Street Writer) as UTF-8 "
                                    "text, Markdown or HTML; what it cannot show is said as a "
                                    "warning. A geoPaint picture is a page that holds the "
                                    "picture."),
             .kind = &commandKinds::document,
             .options = {{&kAs, {}}, {&kFormat, {}}, {&kGerman, {}}, {&kFonts, {}}, {&kScale, {}}}},
            {.name = QStringLiteral("make-document"),
             .help = QStringLiteral("UTF-8 text (Markdown's bold, italic and underline in a .md "
                                    "FILE) as a geoWrite V2.1 document, a CVT file or, into a "
                                    "disk image, the GEOS file; or as a SpeedScript PRG; or a "
                                    "PNG picture of up to 640 × 720 pixels as a geoPaint "
                                    "picture, two of the C64's colours a card."),
             .kind = &commandKinds::makeDocument,
             .options = {{&kReplace, {}},
                         {&kGerman, {QStringLiteral("yes"), QStringLiteral("no")}},
                         {&kDither, {}}},
             .values = documentFormats::makeNames(),
             .readValue = readMakeTarget},
            {.name = QStringLiteral("list"),
             .help = QStringLiteral("The files in the disk image IMAGE, after its header line "
                                    "(the disk's name, ID and DOS type, or a tape's name)."),
             .kind = &commandKinds::listing,
             .options = {{&kBare, {}}}},
        };
    }();
    return all;
}
