#include "commandline/CommandDoor.h"

#include "commandline/CommandKinds.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "commandline/Commands.h"
#include "disk/CommodoreNames.h"
#include "disk/ContainerFormats.h"
#include "document/DocumentKind.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace {

// Large blocks keep a stream near the speed of a plain copy; memory stays at a few of them.
constexpr qsizetype kBlockSize = 1 << 20;

const QString kStandardInput = QStringLiteral("standard input");
const QString kNamesAnInput = QStringLiteral("It is one of the input files");
const QString kInputIsOutput = QStringLiteral("input file is output file");

FileRefusal tooLarge(const QString& path) {
    return {CommandDoor::shownPath(path),
            QStringLiteral("It is larger than the %1 MiB this program reads of a document")
                .arg(kLargestArchiveBytes >> 20)};
}

// A file, standard input or the file a PC64 file holds, fed to `take` in blocks. A PC64 file
// streams as any file once its header is read and found good; the header may come in pieces
// from a pipe.
Expected<void, FileRefusal> streamFile(const QString& path, const Location& where,
                                       const CommandDoor::Take& take) {
    const QString shown = CommandDoor::shownPath(path);
    StreamInput input;
    if (auto opened = input.open(path); !opened)
        return unexpected(FileRefusal{shown, opened.error()});
    QByteArray header;
    const qsizetype headerBytes =
        where.isPc64File() ? containerFormats::named(where.path())->headerBytes : 0;
    QByteArray buffer(kBlockSize, Qt::Uninitialized);
    for (;;) {
        const auto read = input.read(buffer.data(), buffer.size());
        if (!read)
            return unexpected(FileRefusal{shown, read.error()});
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
                    return unexpected(FileRefusal{shown, fault});
        }
        if (!buffer.isEmpty() && !take(buffer))
            return {}; // the taker failed; it says so itself
        buffer.resize(kBlockSize);
    }
    if (header.size() < headerBytes)
        return unexpected(FileRefusal{shown, documentHeaderFault(path, header)});
    return {};
}

// The path a symbolic link leads to, through every link on the way; the path itself when it
// is none.
QString linksFollowed(QString path) {
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymbolicLink())
            break;
        path = info.symLinkTarget();
    }
    return path;
}

QString identityText(const FileIdentity& identity) {
    return QString::number(identity.device) + QLatin1Char(':') + QString::number(identity.node);
}

} // namespace

CommandDoor::CommandDoor(const CommandRequest& request, FileLayer& files)
    : m_request(request), m_files(files) {}

CommandDoor::~CommandDoor() = default;

QString CommandDoor::shownPath(const QString& path) {
    return path == QLatin1String("-") ? kStandardInput : path;
}

bool CommandDoor::isStandardOutput(const QString& output) {
    return output.isEmpty() || output == QLatin1String("-");
}

QStringList CommandDoor::inputs() const {
    return m_request.files.isEmpty() ? QStringList{QStringLiteral("-")} : m_request.files;
}

const QString& CommandDoor::output() const {
    return m_request.png.isEmpty() ? m_request.output : m_request.png;
}

bool CommandDoor::opens(const ClosedStreams& closed) {
    // Nothing is read or written when a stream the command needs is missing.
    const bool writesStandardOutput = m_request.directory.isEmpty() && isStandardOutput(output());
    if (closed.output && writesStandardOutput) {
        fail({{}, QStringLiteral("standard output is closed")});
        return false;
    }
    const bool readsStandardInput =
        !m_request.command->kind->listsImage && inputs().contains(QStringLiteral("-"));
    if (closed.input && readsStandardInput) {
        fail({{}, QStringLiteral("standard input is closed")});
        return false;
    }
    for (const QString& input : inputs())
        if (auto file = inputFileOf(input))
            m_inputFiles.push_back(std::move(*file));
    // Output appended onto an input would be read again, without end.
    if (writesStandardOutput) {
        const auto out = identityOf(STDOUT_FILENO);
        for (const DiskFile& in : m_inputFiles)
            if (out && out->regular && in.identity == *out)
                fail({in.shown, kInputIsOutput});
    }
    return !failed();
}

const Location& CommandDoor::placeOf(const QString& path) {
    auto known = m_places.find(path);
    if (known == m_places.end())
        known = m_places.insert(path, Location::ofPath(path, m_files, m_imageIsFile));
    return *known;
}

std::optional<CommandDoor::DiskFile> CommandDoor::diskFileOf(const QString& path,
                                                             const Location& where) {
    if (path.isEmpty())
        return std::nullopt;
    if (path == QLatin1String("-")) {
        const auto identity = identityOf(STDIN_FILENO);
        if (!identity || !identity->regular)
            return std::nullopt;
        return DiskFile{kStandardInput, *identity, {}, {}, {}};
    }
    const auto identity = identityOf(where.path());
    if (!identity)
        return std::nullopt;
    if (!where.inDiskImage())
        return DiskFile{path, *identity, {}, {}, {}};
    return DiskFile{path, *identity, where.path(), where.folder(), where.name()};
}

std::optional<CommandDoor::DiskFile> CommandDoor::inputFileOf(const QString& input) {
    const Location& where = placeOf(input);
    if (!where.inDiskImage())
        return diskFileOf(input, where);
    // Many inputs in one image ask for the image's identity once.
    auto known = m_imageFiles.find(where.path());
    if (known == m_imageFiles.end())
        known = m_imageFiles.insert(where.path(), diskFileOf(input, where));
    if (!*known)
        return std::nullopt;
    return DiskFile{input, (*known)->identity, where.path(), where.folder(), where.name()};
}

const CommandDoor::OpenedImage& CommandDoor::openedImage(const QString& image,
                                                         const QString& folder) {
    const QString place = folder.isEmpty() ? image : joinPath(image, folder);
    auto opened = m_images.find(place);
    if (opened != m_images.end())
        return *opened;
    OpenedImage read;
    if (folder.isEmpty()) {
        auto whole = openImage(m_files, image);
        read = whole ? OpenedImage{*whole, QString()} : OpenedImage{nullptr, whole.error()};
    } else if (const OpenedImage& top = openedImage(image); !top.listing) {
        read = top;
    } else {
        // A folder is entered from the image as it was read once for every path into it.
        auto inner = enterFolder(top.listing, folder);
        read = inner ? OpenedImage{*inner, QString()} : OpenedImage{nullptr, inner.error()};
    }
    return *m_images.insert(place, read);
}

Expected<Location, FileRefusal> CommandDoor::listedPlaceOf(const Location& where) {
    const OpenedImage& opened = openedImage(where.path(), where.folder());
    if (!opened.listing)
        return unexpected(FileRefusal{where.folder().isEmpty() ? where.path() : where.imagePlace(),
                                      opened.fault});
    return Location::inListing(opened.listing, where.name());
}

bool CommandDoor::sameEntry(const QString& image, const QString& folder, const QString& one,
                            const QString& other) {
    const OpenedImage& opened = openedImage(image, folder);
    if (opened.listing && opened.listing->container->listingFault().isEmpty()) {
        const auto& container = *opened.listing->container;
        const auto first = container.find(one);
        const auto second = container.find(other);
        if (first && second)
            return first->index == second->index;
        // A name the directory does not hold is a new entry, unless both name none alike.
        if (first || second)
            return false;
    }
    return commodoreNames::listedFormOf(one) == commodoreNames::listedFormOf(other);
}

Expected<void, FileRefusal> CommandDoor::stream(const QString& input, const Take& take) {
    const Location& where = placeOf(input);
    if (!where.inDiskImage())
        return streamFile(input, where, take);
    // A file in an image is read from the image as it was read once for every input in it.
    auto listed = listedPlaceOf(where);
    if (!listed)
        return unexpected(listed.error());
    auto read = readDocumentStart(m_files, *listed, kLargestArchiveBytes);
    if (!read)
        return unexpected(read.error());
    take(read->bytes);
    warnOfEntry(input, *listed);
    return {};
}

Expected<QByteArray, FileRefusal> CommandDoor::whole(const QString& input) {
    const Location& where = placeOf(input);
    if (where.inDiskImage() || where.isPc64File()) {
        Location place = where;
        if (where.inDiskImage()) {
            auto listed = listedPlaceOf(where);
            if (!listed)
                return unexpected(listed.error());
            place = std::move(*listed);
        }
        auto read = readDocumentStart(m_files, place, kLargestArchiveBytes);
        if (!read)
            return unexpected(read.error());
        if (read->length > kLargestArchiveBytes)
            return unexpected(tooLarge(input));
        warnOfEntry(input, place);
        return std::move(read->bytes);
    }
    QByteArray all;
    // A file's size, where it has one, is room made at once rather than by growing.
    if (const FileStatus status = m_files.status(where.path());
        status.isFile() && status.size <= kLargestArchiveBytes)
        all.reserve(qsizetype(status.size));
    bool larger = false;
    auto streamed = streamFile(input, where, [&](QByteArray& block) {
        larger = all.size() + block.size() > kLargestArchiveBytes;
        if (!larger)
            all.append(block);
        return !larger;
    });
    if (!streamed)
        return unexpected(streamed.error());
    if (larger)
        return unexpected(tooLarge(input));
    return all;
}

Expected<DocumentSource, FileRefusal> CommandDoor::document(const QString& input) {
    const Location& where = placeOf(input);
    if (where.inDiskImage()) {
        auto listed = listedPlaceOf(where);
        if (!listed)
            return unexpected(listed.error());
        auto source = readDocumentSource(m_files, *listed);
        if (source)
            warnOfEntry(input, *listed);
        return source;
    }
    const FileStatus status = m_files.status(where.path());
    if (where.isPc64File() || status.isFile()) {
        const qint64 header =
            where.isPc64File() ? containerFormats::named(where.path())->headerBytes : 0;
        if (status.isFile() && status.size - header > kLargestArchiveBytes)
            return unexpected(tooLarge(input));
        return readDocumentSource(m_files, where);
    }
    // Standard input, a pipe or a device comes as it comes; what names no file says why.
    auto bytes = whole(input);
    if (!bytes)
        return unexpected(bytes.error());
    DocumentSource source;
    source.bytes = std::move(*bytes);
    source.isPrg = placeIsProgram(where);
    source.detected = documentKindOf(source.bytes);
    return source;
}

void CommandDoor::readsAlso(const QString& path) {
    if (auto file = diskFileOf(path, placeOf(path)))
        m_inputFiles.push_back(std::move(*file));
}

Expected<void, FileRefusal> CommandDoor::mayWrite(const QString& output) {
    // Standard output was checked once, before anything was read.
    if (isStandardOutput(output))
        return {};
    const Location& where = placeOf(output);
    const auto out = diskFileOf(output, where);
    // A path found to name a regular file or nothing is not asked again whether it is a pipe.
    m_plainOutput = where.inDiskImage() || !out || out->identity.regular ? output : QString();
    // A pipe or a device holds nothing that could be lost.
    if (!out || !out->identity.regular)
        return {};
    for (const DiskFile& in : m_inputFiles) {
        if (!(in.identity == out->identity))
            continue;
        // Writing into an image another file of it is read from is fine: inputs are read
        // first. A folder's names are matched in any case, as its files' are.
        if (where.inDiskImage() && !in.image.isEmpty() &&
            (in.folder.compare(where.folder(), Qt::CaseInsensitive) != 0 ||
             !sameEntry(in.image, in.folder, in.name, where.name())))
            continue;
        return unexpected(FileRefusal{output, kNamesAnInput});
    }
    return {};
}

QString CommandDoor::outputInFolder(const QString& input, const QString& suffix) {
    const Location& where = placeOf(input);
    QString name = where.inDiskImage() ? where.name() : QFileInfo(input).fileName();
    if (!suffix.isEmpty()) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            name.truncate(dot);
        name += suffix;
    }
    return joinPath(m_request.directory, name);
}

bool CommandDoor::foldsCase(const QString& folder) {
    auto known = m_foldingCase.find(folder);
    if (known == m_foldingCase.end())
        known = m_foldingCase.insert(folder, m_files.foldsCase(folder));
    return *known;
}

QString CommandDoor::landingOf(const QString& output) {
    const Location& where = placeOf(output);
    const auto identity = [&](const QString& path) -> const QString& {
        auto known = m_folders.find(path);
        if (known == m_folders.end()) {
            const auto found = identityOf(path);
            known = m_folders.insert(path, found ? identityText(*found)
                                                 : QFileInfo(path).absoluteFilePath());
        }
        return *known;
    };
    if (where.inDiskImage()) {
        // An image's names are looked up in any case; one that is also an input's has its
        // directory read, so that two names of one entry are the one entry.
        const QString& image = identity(where.path());
        QString entry;
        const auto input =
            std::find_if(m_inputFiles.begin(), m_inputFiles.end(), [&](const DiskFile& in) {
                return !in.image.isEmpty() && identityText(in.identity) == image &&
                       in.folder.compare(where.folder(), Qt::CaseInsensitive) == 0;
            });
        if (input != m_inputFiles.end()) {
            const OpenedImage& opened = openedImage(input->image, input->folder);
            if (opened.listing && opened.listing->container->listingFault().isEmpty())
                if (const auto found = opened.listing->container->find(where.name()))
                    entry = QLatin1Char('#') + QString::number(found->index);
        }
        if (entry.isEmpty())
            entry = commodoreNames::listedFormOf(where.name());
        // A folder's entries are its own, whatever their names.
        if (!where.folder().isEmpty())
            entry = where.folder().toCaseFolded() + QLatin1Char('/') + entry;
        return QLatin1String("in ") + image + QLatin1Char('\n') + entry;
    }
    // A file that is there is itself, by whatever name it was reached; a new one is its name in
    // its folder, in the case the folder's file system tells names apart by.
    const QString target = linksFollowed(output);
    if (const auto file = identityOf(target))
        return QLatin1String("is ") + identityText(*file);
    const QFileInfo info(target);
    const QString folder = info.path();
    const QString& place = identity(folder);
    const QString name = foldsCase(folder) ? info.fileName().toCaseFolded() : info.fileName();
    return QLatin1String("new ") + place + QLatin1Char('/') + name;
}

Expected<void, FileRefusal> CommandDoor::freeToLand(const QString& input, const QString& output) {
    m_lastLanding = {output, landingOf(output)};
    const QString& landing = m_lastLanding.second;
    if (const auto earlier = m_landed.constFind(landing); earlier != m_landed.cend())
        return unexpected(
            FileRefusal{shownPath(input), QStringLiteral("Not written: %1 is already the output "
                                                         "of %2")
                                              .arg(earlier->second, shownPath(earlier->first))});
    return {};
}

void CommandDoor::landed(const QString& input, const QString& output) {
    m_landed.insert(m_lastLanding.first == output ? m_lastLanding.second : landingOf(output),
                    {input, output});
}

std::unique_ptr<OutputSink> CommandDoor::outputTo(const QString& path, SaveBatch* batch) {
    if (isStandardOutput(path))
        return OutputSink::to(m_files, path);
    return OutputSink::to(m_files, path, placeOf(path), batch, path != m_plainOutput,
                          [this](const QString& image, const QString& notice) {
                              if (!m_noticed.contains(image)) {
                                  m_noticed.insert(image);
                                  warn(image, notice);
                              }
                          });
}

void CommandDoor::fail(const FileRefusal& refusal) {
    m_failed = true;
    if (refusal.path.isEmpty())
        reportLine(refusal.reason);
    else
        reportRefusal(refusal, m_request);
}

bool CommandDoor::failIf(const std::optional<FileRefusal>& refusal) {
    if (refusal)
        fail(*refusal);
    return !refusal;
}

void CommandDoor::warnOfEntry(const QString& input, const Location& listed) {
    if (const auto& entry = listed.entry(); entry && !entry->warning.isEmpty())
        reportFailure(shownPath(input), QLatin1String("warning: ") + entry->warning);
}

void CommandDoor::warn(const QString& path, QString warning) {
    if (warning.endsWith(QLatin1Char('.')))
        warning.chop(1);
    reportFailure(shownPath(path), QLatin1String("warning: ") + warning);
}
