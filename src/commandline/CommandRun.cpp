#include "commandline/CommandRun.h"

#include "commandline/Commands.h"
#include "commandline/DocumentCommands.h"
#include "commandline/MessageBytes.h"
#include "commandline/OutputSink.h"
#include "commandline/PictureStep.h"
#include "convert/CaseCodes.h"
#include "convert/CommodoreScreen.h"
#include "convert/NamedCodes.h"
#include "convert/ScreenAnsi.h"
#include "convert/ScreenPlay.h"
#include "disk/CommodoreNames.h"
#include "disk/ContainerFormats.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/RawFiles.h"
#include "io/SaveBatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

// Large blocks keep a stream near the speed of a plain copy; memory stays at a few of them.
constexpr qsizetype kBlockSize = 1 << 20;

// The tallest screen --screen prints. A screen grows a row for each line it prints, and its
// text with colour escapes takes about a kilobyte a row: this holds both within a few hundred
// megabytes, above the tallest screen a picture can show.
constexpr int kTallestPrintedScreen = 1 << 17;
// A byte moves the cursor at most a row down, so printing this many at a time passes the
// tallest screen by at most as many rows.
constexpr qsizetype kScreenPiece = 4096;

const QString kStandardInput = QStringLiteral("standard input");

QString shownPath(const QString& path) {
    return path == QLatin1String("-") ? kStandardInput : path;
}

// Feeds an input, a file, standard input, a file in a disk image or an archive, or the file a
// PC64 file holds, to `take` in blocks. Gives the failure, if any; what was read before it has
// been taken. A file in an image is read from the image as the place carries it.
std::optional<FileRefusal> readInput(FileLayer& files, const QString& path, const Location& where,
                                     const std::function<bool(QByteArray&)>& take) {
    if (where.inDiskImage()) {
        auto inImage = readDocumentStart(files, where, kLargestArchiveBytes);
        if (!inImage)
            return inImage.error();
        take(inImage->bytes);
        return std::nullopt;
    }
    StreamInput input;
    if (auto opened = input.open(path); !opened)
        return FileRefusal{shownPath(path), opened.error()};
    // A PC64 file streams as any file once its header is read and found good; the header may
    // come in pieces from a pipe.
    QByteArray header;
    const qsizetype headerBytes =
        where.isPc64File() ? containerFormats::named(where.path())->headerBytes : 0;
    QByteArray buffer(kBlockSize, Qt::Uninitialized);
    for (;;) {
        const auto read = input.read(buffer.data(), buffer.size());
        if (!read)
            return FileRefusal{shownPath(path), read.error()};
        const qsizetype got = *read;
        if (got == 0)
            break;
        buffer.resize(got);
        if (header.size() < headerBytes) {
            const qsizetype part = std::min(headerBytes - header.size(), got);
            header.append(buffer.left(part));
            buffer.remove(0, part);
            if (header.size() == headerBytes)
                if (const QString fault = documentHeaderFault(path, header); !fault.isEmpty())
                    return FileRefusal{shownPath(path), fault};
        }
        if (!buffer.isEmpty() && !take(buffer))
            return std::nullopt; // the output failed; it says so itself
        buffer.resize(kBlockSize);
    }
    if (header.size() < headerBytes)
        return FileRefusal{shownPath(path), documentHeaderFault(path, header)};
    return std::nullopt;
}

// The file on disk a path stands for (the image, for a path into one), and the name in the
// image; for standard input the file it was opened on, when that is a regular file. Nothing for
// standard output, or a file that does not exist.
struct DiskFile {
    QString path;
    FileIdentity identity;
    QString nameInImage;
};
std::optional<DiskFile> diskFileOf(const QString& path, const Location& where) {
    if (path.isEmpty())
        return std::nullopt;
    if (path == QLatin1String("-")) {
        const auto identity = identityOf(STDIN_FILENO);
        if (!identity || !identity->regular)
            return std::nullopt;
        return DiskFile{kStandardInput, *identity, {}};
    }
    const auto identity = identityOf(where.path());
    if (!identity)
        return std::nullopt;
    return DiskFile{path, *identity,
                    where.inDiskImage() ? commodoreNames::listedFormOf(where.name()) : QString()};
}

bool isStandardOutput(const QString& output) {
    return output.isEmpty() || output == QLatin1String("-");
}

const QString kNamesAnInput = QStringLiteral("It is one of the input files");
const QString kInputIsOutput = QStringLiteral("input file is output file");
const QString kNotWritten = QStringLiteral("Not written, because an input failed");

class Job : private RunRefusals {
public:
    Job(const CommandRequest& request, FileLayer& files)
        : RunRefusals(request), m_request(request), m_files(files) {}

    int run(const ClosedStreams& closed) {
        // Nothing is read or written when a stream the command needs is missing.
        if (closed.output && writesStandardOutput())
            return refuse(QStringLiteral("standard output is closed"));
        if (closed.input && readsStandardInput())
            return refuse(QStringLiteral("standard input is closed"));
        for (const QString& input : inputs())
            if (const auto file = inputFileOf(input))
                m_inputFiles.push_back(*file);
        // Output appended onto an input would be read again, without end.
        if (writesStandardOutput()) {
            const auto out = identityOf(STDOUT_FILENO);
            for (const DiskFile& in : m_inputFiles)
                if (out && out->regular && in.identity == *out)
                    fail({in.path, kInputIsOutput});
            if (failed())
                return 1;
        }
        switch (m_request.command->kind) {
        case CommandKind::Listing:
            list();
            break;
        case CommandKind::Screen:
            screen();
            break;
        case CommandKind::Document:
            return runDocuments(m_request, m_files) != 0 ? 1 : 0;
        case CommandKind::MakeDocument:
            return makeDocument(m_request, m_files) != 0 ? 1 : 0;
        case CommandKind::Stream:
            if (m_request.directory.isEmpty())
                joined();
            else
                eachToFolder();
        }
        return status();
    }

private:
    int refuse(const QString& reason) {
        reportLine(reason);
        return 1;
    }
    bool writesStandardOutput() const {
        switch (m_request.command->kind) {
        case CommandKind::Listing:
            return true;
        case CommandKind::Screen:
            return m_request.png.isEmpty() && isStandardOutput(m_request.output);
        case CommandKind::Stream:
        case CommandKind::Document:
        case CommandKind::MakeDocument:
            break;
        }
        return m_request.directory.isEmpty() && isStandardOutput(m_request.output);
    }
    bool readsStandardInput() const {
        return m_request.command->kind != CommandKind::Listing &&
               inputs().contains(QStringLiteral("-"));
    }

    // An output may not be one of the inputs: the same file, or the same file in the same
    // image. Writing into an image another file of it is read from is fine; inputs are read
    // first. A pipe or a device holds nothing that could be lost.
    bool namesAnInput(const QString& output) { return namesAnInput(outputFileOf(output)); }
    bool namesAnInput(const std::optional<DiskFile>& out) const {
        return out && out->identity.regular &&
               std::any_of(m_inputFiles.begin(), m_inputFiles.end(), [&](const DiskFile& in) {
                   return in.identity == out->identity &&
                          (out->nameInImage.isEmpty() || in.nameInImage.isEmpty() ||
                           in.nameInImage == out->nameInImage);
               });
    }
    std::optional<DiskFile> outputFileOf(const QString& output) {
        return isStandardOutput(output) ? std::nullopt : diskFileOf(output, placeOf(output));
    }
    // An input's file; many inputs in one image ask for the image's identity once.
    std::optional<DiskFile> inputFileOf(const QString& input) {
        const Location& where = placeOf(input);
        if (!where.inDiskImage())
            return diskFileOf(input, where);
        auto known = m_imageFiles.find(where.path());
        if (known == m_imageFiles.end())
            known = m_imageFiles.insert(where.path(), diskFileOf(input, where));
        if (!*known)
            return std::nullopt;
        return DiskFile{input, (*known)->identity, commodoreNames::listedFormOf(where.name())};
    }
    QStringList inputs() const {
        return m_request.files.isEmpty() ? QStringList{QStringLiteral("-")} : m_request.files;
    }

    // Converts one input into the output, with a rule of its own, as if it were alone; false
    // when the input could not be read or converted.
    bool convertInto(const QString& input, OutputSink& sink) {
        Q_ASSERT(m_request.command->rule); // every stream command names its rule
        const auto rule = m_request.command->rule(m_request);
        QByteArray scratch;
        auto take = [&](QByteArray& block) {
            return sink.write(rule->convert(block, scratch)) && rule->failure().isEmpty();
        };
        QByteArray nothing;
        if (!take(nothing))
            return true; // the output failed; it says so when it finishes
        if (const auto refused = readInputOf(input, take)) {
            fail(*refused);
            return false;
        }
        if (rule->failure().isEmpty())
            sink.write(rule->finish(scratch));
        if (!rule->failure().isEmpty()) {
            fail({shownPath(input), rule->failure()});
            return false;
        }
        // Said, and the input still done: what the rule wrote is whole.
        for (QString warning : rule->warnings()) {
            if (warning.endsWith(QLatin1Char('.')))
                warning.chop(1);
            reportFailure(shownPath(input), QLatin1String("warning: ") + warning);
        }
        return true;
    }

    // All inputs into one output. A file is written only when every input was read and
    // converted whole; after a failure the rest are still read, each failure said, into nothing.
    // A stream has taken what came before.
    void joined() {
        const QStringList all = inputs();
        if (namesAnInput(m_request.output))
            return fail({m_request.output, kNamesAnInput});
        auto sink = outputTo(m_request.output);
        std::optional<std::optional<FileRefusal>> dropped;
        for (const QString& input : all) {
            if (!convertInto(input, *sink) && sink->canDrop()) {
                dropped = sink->drop();
                sink = OutputSink::discarding();
            }
        }
        if (dropped)
            return fail(dropped->value_or(FileRefusal{m_request.output, kNotWritten}));
        failIf(sink->finish());
    }

    QString outputNameOf(const QString& input) {
        const Location& where = placeOf(input);
        const QString name = where.inDiskImage() ? where.name() : QFileInfo(input).fileName();
        const QString& suffix = m_request.command->suffix;
        if (suffix.isEmpty())
            return name;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return (dot > 0 ? name.left(dot) : name) + suffix;
    }

    void eachToFolder() {
        // The outputs written so far, by the place they name: the input each came from, and
        // the output as written.
        QHash<QString, std::pair<QString, QString>> written;
        SaveBatch batch;
        for (const QString& input : m_request.files) {
            const QString output = joinPath(m_request.directory, outputNameOf(input));
            const auto outputFile = outputFileOf(output);
            if (namesAnInput(outputFile)) {
                fail({output, kNamesAnInput});
                continue;
            }
            // Two inputs of one name (a.seq and old/a.seq, a.seq and a.usr) would give one
            // output, the later replacing the earlier: the later is left out, as cp leaves it.
            const QString place = outputKeyOf(output);
            if (const auto earlier = written.constFind(place); earlier != written.cend()) {
                fail(
                    {shownPath(input), QStringLiteral("Not written: %1 is already the output of %2")
                                           .arg(earlier->second, shownPath(earlier->first))});
                continue;
            }
            // A file that cannot be converted leaves no output, or the old one as it was.
            // A path that names nothing or a regular file is no pipe or device.
            const auto sink = outputTo(output, &batch, outputFile && !outputFile->identity.regular);
            if (convertInto(input, *sink) && failIf(sink->finish()))
                written.insert(place, {input, output});
        }
        // Every file is whole beside its target; one sync makes them last, then they replace
        // their targets.
        for (const FileRefusal& refusal : batch.commitAll())
            fail(refusal);
    }

    // What an output path names, the same for two paths that name one file: the folder's real
    // path and the name, or the image's and the name as its entries are looked up (any case, a
    // name with no type suffix being the SEQ file's).
    QString outputKeyOf(const QString& output) {
        const Location& where = placeOf(output);
        if (where.inDiskImage())
            return realPathOf(where.path()) + QLatin1Char('\n') +
                   commodoreNames::listedFormOf(where.name());
        const QFileInfo file(output);
        const QString folder = realPathOf(file.path());
        return (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') +
               file.fileName();
    }
    // A path's real path, found once for all the outputs in one folder or image; empty when it
    // does not exist.
    const QString& realPathOf(const QString& path) {
        auto known = m_realPaths.find(path);
        if (known == m_realPaths.end())
            known = m_realPaths.insert(path, QFileInfo(path).canonicalFilePath());
        return *known;
    }

    void screen() {
        const QString input = inputs().constFirst();
        const QString& output = m_request.png.isEmpty() ? m_request.output : m_request.png;
        if (namesAnInput(output))
            return fail({output, kNamesAnInput});
        const ScreenLook look{m_request.set.value_or(SetChoice::Automatic), m_request.background,
                              m_request.border};
        const qsizetype wanted = m_request.at.value_or(std::numeric_limits<qsizetype>::max());
        // The bytes print as they come, and reading stops once the bytes wanted are printed. An
        // automatic set is settled by the letters up to the first case code, weighed as they
        // pass, so that reading goes on to that code, holding nothing; no code prints
        // differently in either set, so the screen is given its start set at the end, unless a
        // case code it printed has put it in one.
        const bool automatic = look.set == SetChoice::Automatic;
        CommodoreScreen printed = startScreenOf({}, look);
        SetSuggestion suggestion;
        bool caseCodePrinted = false;
        qsizetype printedBytes = 0;
        bool tooTall = false;
        auto printSome = [&](QByteArrayView bytes) {
            bytes = bytes.first(std::min(bytes.size(), wanted - printedBytes));
            caseCodePrinted = caseCodePrinted || bytes.contains(char(kToLowerUpper)) ||
                              bytes.contains(char(kToUpperGraphics));
            for (qsizetype at = 0; at < bytes.size() && !tooTall; at += kScreenPiece) {
                printed.print(bytes.sliced(at, std::min(kScreenPiece, bytes.size() - at)));
                tooTall = printed.rows() > kTallestPrintedScreen;
            }
            printedBytes += bytes.size();
        };
        const auto refused = readInputOf(input, [&](QByteArray& block) {
            if (automatic)
                suggestion.add(block);
            printSome(block);
            // A screen too tall is refused whatever its set.
            return !tooTall && (printedBytes < wanted || (automatic && !suggestion.settled()));
        });
        if (refused)
            return fail(*refused);
        if (automatic && !caseCodePrinted)
            printed.setCharSet(suggestion.automaticStart());
        if (tooTall) {
            const QString why = m_request.png.isEmpty()
                                    ? QStringLiteral("The screen is too tall: it grows past %1 "
                                                     "rows, the most this program prints")
                                    : QStringLiteral("The screen is too tall for a picture: it "
                                                     "grows past %1 rows, more than a PNG "
                                                     "picture holds");
            return fail({m_request.png.isEmpty() ? shownPath(input) : m_request.png,
                         why.arg(kTallestPrintedScreen)});
        }
        if (!m_request.png.isEmpty()) {
            // Only a whole picture is written: a refusal or a failure leaves the old file.
            const pictureStep::Png png = pictureStep::pngOf(printed);
            if (!png.failure.isEmpty())
                return fail({m_request.png, png.failure});
            // The one output layer: a file through the safe save, a pipe or device straight.
            const auto sink = outputTo(m_request.png);
            sink->write(png.bytes);
            failIf(sink->finish());
            return;
        }
        QByteArray text =
            m_request.ansi ? ansiRowsOf(printed, m_request.borderGiven) : printed.unicodeRows();
        if (!text.isEmpty())
            text.append('\n');
        const auto sink = outputTo(m_request.output);
        sink->write(text);
        failIf(sink->finish());
    }

    void list() {
        const QString image = m_request.files.constFirst();
        const auto listing = listImage(m_files, image);
        if (!listing)
            return fail({image, listing.error()});
        QByteArray text;
        // The header line first, as the machine prints a directory; --bare leaves it out.
        if (const auto header = (*listing)->container->header(); header && !m_request.bare)
            text += headerLine(*header).toUtf8() + '\n';
        // What the listing leaves out of the whole container, said once.
        if (const QString notice = (*listing)->container->notice(); !notice.isEmpty())
            reportFailure(shownPath(image), QLatin1String("warning: ") + notice);
        for (const Container::Entry& entry : (*listing)->entries()) {
            text += QByteArray::number(entry.blocks) + ' ' + entry.listedName.toUtf8();
            // A GEOS file's class after a TAB, which no listed name holds: "geoWrite document
            // V2.1".
            if ((entry.flags & Container::Geos) && !entry.geosClass.isEmpty())
                text += '\t' + entry.geosClass.toUtf8();
            text += '\n';
            warnOf(shownPath(joinPath(image, entry.listedName)), entry);
        }
        // The blocks a write can use; the disk's own count beside them when it differs. An
        // archive has no free blocks: it grows with what is put in.
        if (const auto space = spaceOf(**listing)) {
            text += QByteArray::number(space->free) + " blocks free";
            if (space->counted != space->free)
                text += " (the disk's own count says " + QByteArray::number(space->counted) + ')';
            text += ".\n";
        }
        const auto sink = OutputSink::to(m_files, QString());
        sink->write(text);
        failIf(sink->finish());
    }

    // A path's place, made once however often the command asks: each making looks at the file.
    const Location& placeOf(const QString& path) {
        auto known = m_places.find(path);
        if (known == m_places.end())
            known = m_places.insert(path, Location::ofPath(path, m_files, m_imageIsFile));
        return *known;
    }
    // Reads an input as readInput() does; a file in an image from the image as read once for
    // every input in it.
    std::optional<FileRefusal> readInputOf(const QString& input,
                                           const std::function<bool(QByteArray&)>& take) {
        const Location& where = placeOf(input);
        if (!where.inDiskImage())
            return readInput(m_files, input, where, take);
        auto opened = m_images.find(where.path());
        if (opened == m_images.end()) {
            auto image = openImage(m_files, where.path());
            opened = m_images.insert(where.path(), image ? OpenedImage{*image, QString()}
                                                         : OpenedImage{nullptr, image.error()});
        }
        if (!opened->listing)
            return FileRefusal{where.path(), opened->fault};
        const Location listed = Location::inListing(opened->listing, where.name());
        auto refused = readInput(m_files, input, listed, take);
        if (const auto& entry = listed.entry(); entry && !refused)
            warnOf(shownPath(input), *entry);
        return refused;
    }
    // What an entry's read took on trust, said as a warning: the input is still done.
    static void warnOf(const QString& path, const Container::Entry& entry) {
        if (!entry.warning.isEmpty())
            reportFailure(path, QLatin1String("warning: ") + entry.warning);
    }
    std::unique_ptr<OutputSink> outputTo(const QString& path, SaveBatch* batch = nullptr,
                                         bool mayBeStream = true) {
        if (isStandardOutput(path))
            return OutputSink::to(m_files, path);
        return OutputSink::to(m_files, path, placeOf(path), batch, mayBeStream);
    }

    const CommandRequest& m_request;
    FileLayer& m_files;
    std::vector<DiskFile> m_inputFiles; // read once, for every output's check
    QHash<QString, Location> m_places;
    QHash<QString, bool> m_imageIsFile; // by an image's path, for the places in it
    // By an image's path, the file the inputs in it are read from.
    QHash<QString, std::optional<DiskFile>> m_imageFiles;
    QHash<QString, QString> m_realPaths;
    // The images inputs are read from, by path: each read once, or why it could not be.
    struct OpenedImage {
        std::shared_ptr<const ImageListing> listing;
        QString fault;
    };
    QHash<QString, OpenedImage> m_images;
};

} // namespace

void reportLine(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == '\n')
            shown += QLatin1String("\\n");
        else if (code == '\r')
            shown += QLatin1String("\\r");
        else if (code == '\t')
            shown += QLatin1String("\\t");
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0))
            shown += QStringLiteral("\\x%1").arg(unsigned(code), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    // Nothing is left to tell a failure to.
    static_cast<void>(writeAllTo(STDERR_FILENO, "textconvert: " + messageBytes(shown) + '\n'));
}

void reportFailure(const QString& path, const QString& reason) {
    reportLine(path + QLatin1String(": ") + reason);
}

void reportRefusal(const FileRefusal& refusal, const CommandRequest& request) {
    const QString& path = refusal.path;
    QStringList typed = request.files;
    typed << request.output << request.png << request.directory;
    for (const QString& argument : typed) {
        const QString composed = QDir::fromNativeSeparators(argument);
        if (argument.isEmpty())
            continue;
        if (path == composed || path.startsWith(composed + QLatin1Char('/')))
            return reportFailure(argument + path.mid(composed.size()), refusal.reason);
        if (composed.startsWith(path + QLatin1Char('/')))
            return reportFailure(argument.left(path.size()), refusal.reason);
    }
    reportFailure(path, refusal.reason);
}

int runCommand(const CommandRequest& request, FileLayer& files, const ClosedStreams& closed) {
    return Job(request, files).run(closed);
}
