// --make-document: the FILEs' UTF-8 text, joined, as one geoWrite document (a CVT file, or the
// GEOS file itself when OUT is in a disk image) or a SpeedScript PRG; or one FILE's bytes as a
// document of a format made of no text (a PNG file's picture as a geoPaint picture), by the
// writer of its row in the table of document formats.
#include "commandline/CommandDoor.h"
#include "commandline/CommandKinds.h"
#include "commandline/CommandOptions.h"
#include "convert/Utf8Reader.h"
#include "disk/CommodoreNames.h"
#include "disk/CvtFile.h"
#include "document/DocumentFormats.h"
#include "document/DocumentKind.h"
#include "document/MadeDocument.h"
#include "io/DocumentFiles.h"
#include "io/GeosPlaces.h"

#include <QDateTime>
#include <QFileInfo>

#include <optional>

namespace {

bool isMarkdownName(const QString& path) {
    return path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".markdown"), Qt::CaseInsensitive);
}

// The output's name without its suffix: "notes" for notes.cvt.
QString stemOf(const QString& output) {
    const QString name = QFileInfo(output).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

void writeTo(CommandDoor& door, const QString& output, const QByteArray& bytes) {
    const auto sink = door.outputTo(output);
    sink->write(bytes);
    door.failIf(sink->finish());
}

// What the request asks of the document, and the GEOS file's name and date: the entry's name in
// an image, else the output's name without its suffix, each as far as it is a GEOS name. Nothing
// once the request's --replace was refused.
std::optional<MakeOptions> optionsOf(CommandDoor& door, bool markdown, const Location& out) {
    const CommandRequest& request = door.request();
    MakeOptions options;
    options.markdown = markdown;
    options.germanLetters = request.german == QLatin1String("yes");
    options.dither = request.dither;
    if (request.replacement) {
        if (*request.replacement > 0xFFFF) {
            door.fail({QStringLiteral("--replace"),
                       QStringLiteral("A document cannot hold %1")
                           .arg(QString::fromUcs4(&*request.replacement, 1))});
            return std::nullopt;
        }
        options.replacement = QChar(char16_t(*request.replacement));
    }
    const QDateTime now = QDateTime::currentDateTime();
    options.date = {now.date().year() % 100, now.date().month(), now.date().day(),
                    now.time().hour(), now.time().minute()};
    if (out.kind() != Location::Kind::Standard) {
        const QString base = out.inDiskImage() ? out.name() : stemOf(request.output);
        if (auto name = commodoreNames::geosNameOf(base.left(16)))
            options.name = *name;
    }
    return options;
}

// Where a SpeedScript document goes: SpeedScript saves its documents as programs, so in an image
// a name that gives no type and names no entry there is the PRG's, not the SEQ file a bare
// name makes, which a reading would take the load address of as text.
QString programOutput(CommandDoor& door, const Location& out) {
    const QString& output = door.request().output;
    if (!out.inDiskImage() || commodoreNames::splitType(out.name()).first != out.name())
        return output;
    // A name that lists an entry, or several with their types, writes or is refused as ever.
    const auto listing = openImage(door.files(), out.imagePlace());
    if (!listing || (*listing)->entryNamed(out.name()) ||
        !commodoreNames::entriesWithType(out.name(), (*listing)->entries()).isEmpty())
        return output;
    return output + QStringLiteral(".prg");
}

// A document of no text, made by its row's writer from the one input's bytes; a format of GEOS
// files gives its CVT file, which an image takes as the GEOS file it holds.
void makeOfBytes(CommandDoor& door, const DocumentFormat& format, const QString& input,
                 const Location& out) {
    const QString& output = door.request().output;
    auto bytes = door.whole(input);
    if (!door.failIf(bytes))
        return;
    const auto options = optionsOf(door, false, out);
    if (!options)
        return;
    auto made = format.makeOfBytes(*bytes, *options);
    if (!made)
        return door.fail({CommandDoor::shownPath(input), made.error().text()});
    if (!format.geosFiles || !out.inDiskImage())
        return writeTo(door, output, *made);
    const auto file = cvt::read(*made);
    if (!file)
        return door.fail({output, file.error()});
    door.failIf(writeGeosFile(door.files(), out, file->file));
}

void run(CommandDoor& door) {
    const CommandRequest& request = door.request();
    const QString& output = request.output;
    if (!door.failIf(door.mayWrite(output)))
        return;
    const QStringList inputs = door.inputs();
    const bool toStream = CommandDoor::isStandardOutput(output);
    const Location out = toStream ? Location::standardStream() : door.placeOf(output);

    // A format made of no text takes one file as it is, never files joined.
    if (const DocumentFormat* format = documentFormats::named(request.makeTarget);
        format && format->makeOfBytes) {
        if (inputs.size() == 1)
            return makeOfBytes(door, *format, inputs.constFirst(), out);
        QString kind = documentKindName({format, format->assumedVersion});
        kind[0] = kind[0].toUpper();
        return door.fail({inputs.join(QLatin1String(", ")),
                          QStringLiteral("%1 is made from one file, not from several").arg(kind)});
    }

    QByteArray utf8;
    bool markdown = false;
    for (const QString& input : inputs) {
        auto bytes = door.whole(input);
        if (!door.failIf(bytes))
            return;
        if (utf8.isEmpty())
            utf8 = std::move(*bytes);
        else
            utf8 += *bytes;
        markdown = markdown || isMarkdownName(input);
    }
    // The text's failures name the inputs it was joined from.
    const QString where = inputs.size() == 1 ? CommandDoor::shownPath(inputs.constFirst())
                                             : inputs.join(QLatin1String(", "));
    // One UTF-8 reader for this and --from-unicode: a byte order mark skipped, a byte that is no
    // UTF-8 named with its line and column.
    auto read = documentTextOf(utf8);
    if (!read)
        return door.fail({where, read.error().text()});
    utf8 = QByteArray();
    QString* text = &read->text;
    const auto options = optionsOf(door, markdown, out);
    if (!options)
        return;

    if (request.makeTarget == QLatin1String("speedscript")) {
        MadeNotes notes;
        auto made = makeSpeedScript(*text, *options, &notes);
        if (!made)
            return door.fail({where, read->named(made.error().text())});
        *text = QString();
        if (notes.plainRuns > 0)
            door.warn(where, QStringLiteral("%1 of bold or italic written as plain text: "
                                            "SpeedScript has neither")
                                 .arg(notes.plainRuns == 1
                                          ? QStringLiteral("1 run")
                                          : QStringLiteral("%1 runs").arg(notes.plainRuns)));
        const QString program = programOutput(door, out);
        if (program != output && !door.failIf(door.mayWrite(program)))
            return;
        return writeTo(door, program, *made);
    }
    auto made = makeGeoWrite(*text, *options);
    if (!made)
        return door.fail({where, read->named(made.error().text())});
    if (out.inDiskImage()) {
        door.failIf(writeGeosFile(door.files(), out, *made));
        return;
    }
    writeTo(door, output, cvt::build(*made));
}

QString usageFault(const QString& name, const CommandRequest& request) {
    if (!request.directory.isEmpty())
        return QStringLiteral("%1 writes one document; give -o, not -d").arg(name);
    return {};
}

} // namespace

const CommandKind commandKinds::makeDocument{
    .synopsis = QStringLiteral(" [-o OUT] [FILE ...]"),
    .usageFault = usageFault,
    .run = run,
};
