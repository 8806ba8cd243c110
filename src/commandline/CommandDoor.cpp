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
#include "io/NativeFiles.h"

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
    // Output appended onto an input would be read again, without end.
    const auto out = writesStandardOutput ? identityOf(STDOUT_FILENO) : std::nullopt;
    const QStringList all = inputs();
    QSet<std::pair<unsigned long long, unsigned long long>> images;
    for (int input = 0; input < all.size(); ++input) {
        const auto file = inputFileOf(all[input]);
        if (!file)
            continue;
        if (out && out->regular && file->identity == *out)
            fail({file->shown, kInputIsOutput});
        // An image is kept once for all the entries read from it.
        const bool image = !file->image.isEmpty();
        if (!image || !images.contains({file->identity.device, file->identity.node})) {
            if (image)
                images.insert({file->identity.device, file->identity.node});
            m_inputFiles.push_back({file->identity.device, file->identity.node, input, image});
        }
    }
    std::stable_sort(m_inputFiles.begin(), m_inputFiles.end());
    return !failed();
}

std::pair<std::vector<CommandDoor::InputFile>::const_iterator,
          std::vector<CommandDoor::InputFile>::const_iterator>
CommandDoor::inputFilesOf(const FileIdentity& identity) const {
    return std::equal_range(m_inputFiles.cbegin(), m_inputFiles.cend(),
                            InputFile{identity.device, identity.node});
}

Location CommandDoor::placeOf(const QString& path) {
    if (m_lastPlace.first != path || m_lastPlace.first.isNull())
        m_lastPlace = {path, Location::ofPath(path, m_files, m_imageIsFile)};
    return m_lastPlace.second;
}

std::optional<CommandDoor::DiskFile> CommandDoor::diskFileOf(const QString& path,
                                                             const Location& where) {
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
    if (!where.inDiskImage())
        return DiskFile{path, *identity, {}};
    return DiskFile{path, *identity, where.path()};
}

std::optional<CommandDoor::DiskFile> CommandDoor::inputFileOf(const QString& input) {
    const Location where = placeOf(input);
    if (!where.inDiskImage())
        return diskFileOf(input, where);
    // Many inputs in one image ask for the image's identity once.
    auto known = m_imageFiles.find(where.path());
    if (known == m_imageFiles.end())
        known = m_imageFiles.insert(where.path(), diskFileOf(input, where));
    if (!*known)
        return std::nullopt;
    return DiskFile{input, (*known)->identity, where.path()};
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

const CommandDoor::EntriesRead::InFolder*
CommandDoor::EntriesRead::in(const QString& folder) const {
    const auto found = folders.constFind(folder.toCaseFolded());
    return found == folders.cend() ? nullptr : &*found;
}

const CommandDoor::EntriesRead& CommandDoor::entriesReadFrom(const InputFile& image) {
    const std::pair key(image.device, image.node);
    if (const auto known = m_entriesRead.constFind(key); known != m_entriesRead.cend())
        return *known;
    const QStringList all = inputs();
    EntriesRead read;
    read.image = placeOf(all[image.input]).path();
    for (qsizetype input = image.input; input < all.size(); ++input) {
        const Location where = placeOf(all[input]);
        if (!where.inDiskImage())
            continue;
        const auto file = m_imageFiles.constFind(where.path());
        if (file == m_imageFiles.cend() || !*file || !(image == (*file)->identity))
            continue;
        // A folder's names are matched in any case, as its files' are.
        auto folder = read.folders.find(where.folder().toCaseFolded());
        if (folder == read.folders.end()) {
            const OpenedImage& opened = openedImage(read.image, where.folder());
            EntriesRead::InFolder entries;
            if (opened.listing && opened.listing->container->listingFault().isEmpty())
                entries.directory = opened.listing->container;
            folder = read.folders.insert(where.folder().toCaseFolded(), std::move(entries));
        }
        const auto found =
            folder->directory ? folder->directory->find(where.name()) : unexpected(QString());
        if (found)
            folder->indices.insert(found->index);
        else
            folder->forms.insert(commodoreNames::listedFormOf(where.name()));
    }
    return *m_entriesRead.insert(key, std::move(read));
}

bool CommandDoor::readsEntry(const InputFile& image, const QString& folder, const QString& name) {
    const EntriesRead& read = entriesReadFrom(image);
    const EntriesRead::InFolder* entries = read.in(folder);
    // A folder no input reads from holds none of their entries, whatever its names.
    if (!entries)
        return false;
    if (entries->directory)
        if (const auto found = entries->directory->find(name))
            return entries->indices.contains(found->index);
    // A name the directory does not hold is a new entry, unless an input names none alike.
    return entries->forms.contains(commodoreNames::listedFormOf(name));
}

Expected<void, FileRefusal> CommandDoor::stream(const QString& input, const Take& take) {
    const Location where = placeOf(input);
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
    const Location where = placeOf(input);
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
    const Location where = placeOf(input);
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
    // It is read whole, as a file an input names is: no output may be it, nor an entry of it.
    const auto file = diskFileOf(path, placeOf(path));
    if (!file)
        return;
    const InputFile read{file->identity.device, file->identity.node};
    m_inputFiles.insert(std::upper_bound(m_inputFiles.begin(), m_inputFiles.end(), read), read);
}

Expected<void, FileRefusal> CommandDoor::mayWrite(const QString& output) {
    // Standard output was checked once, before anything was read.
    if (isStandardOutput(output))
        return {};
    const Location where = placeOf(output);
    const auto out = diskFileOf(output, where);
    // A path found to name a regular file or nothing is not asked again whether it is a pipe.
    m_plainOutput = where.inDiskImage() || !out || out->identity.regular ? output : QString();
    // A pipe or a device holds nothing that could be lost.
    if (!out || !out->identity.regular)
        return {};
    const auto [first, last] = inputFilesOf(out->identity);
    for (auto in = first; in != last; ++in) {
        // Writing into an image another file of it is read from is fine: inputs are read
        // first. A folder's entries are its own: a name in another folder is another entry.
        if (where.inDiskImage() && in->image && !readsEntry(*in, where.folder(), where.name()))
            continue;
        return unexpected(FileRefusal{output, kNamesAnInput});
    }
    return {};
}

QString CommandDoor::outputInFolder(const QString& input, const QString& suffix) {
    m_folderSuffix = suffix;
    const Location where = placeOf(input);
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

const std::optional<FileIdentity>& CommandDoor::identityOfPlace(const QString& path) {
    auto known = m_identities.find(path);
    if (known == m_identities.end())
        known = m_identities.insert(path, identityOf(path));
    return *known;
}

CommandDoor::Landings CommandDoor::landingsOf(const QString& output) {
    const Location where = placeOf(output);
    if (where.inDiskImage()) {
        // An image's names are looked up in any case; one that is also an input's has its
        // directory read, so that two names of one entry are the one entry.
        Landing entry;
        entry.on = Landing::On::Entry;
        const std::optional<FileIdentity> image = identityOfPlace(where.path());
        if (image) {
            entry.device = image->device;
            entry.node = image->node;
            const auto [first, last] = inputFilesOf(*image);
            const auto read =
                std::find_if(first, last, [](const InputFile& in) { return in.image; });
            if (read != last)
                if (const EntriesRead::InFolder* entries =
                        entriesReadFrom(*read).in(where.folder());
                    entries && entries->directory)
                    if (const auto found = entries->directory->find(where.name()))
                        entry.name = QLatin1Char('#') + QString::number(found->index);
        }
        if (entry.name.isEmpty())
            entry.name = commodoreNames::listedFormOf(where.name());
        // A folder's entries are its own, whatever their names.
        if (!where.folder().isEmpty())
            entry.name = where.folder().toCaseFolded() + QLatin1Char('/') + entry.name;
        if (!image)
            entry.name =
                QFileInfo(where.path()).absoluteFilePath() + QLatin1Char('\n') + entry.name;
        return {entry};
    }
    // A file is its name in its folder, in the case the folder's file system tells names apart
    // by, however it was reached; a file of several names is each of them.
    const QString target = linksFollowed(output);
    const QFileInfo info(target);
    const QString folder = info.path();
    Landing named;
    named.name = foldsCase(folder) ? info.fileName().toCaseFolded() : info.fileName();
    if (const std::optional<FileIdentity> place = identityOfPlace(folder)) {
        named.device = place->device;
        named.node = place->node;
    } else {
        named.name = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/') + named.name;
    }
    Landings landings{named};
    // Its other names are the file too: it is written in place, and stays the one file.
    native::Status status;
    if (native::statusOf(native::encodeName(target), status) == 0 && status.links > 1)
        landings.push_back({Landing::On::File, status.device, status.node, {}});
    return landings;
}

QString CommandDoor::landedOutputOf(qsizetype input) {
    return outputInFolder(m_request.files[input], m_folderSuffix);
}

Expected<void, FileRefusal> CommandDoor::freeToLand(qsizetype input, const QString& output) {
    m_lastLanding = {output, landingsOf(output)};
    for (const Landing& landing : std::as_const(m_lastLanding.second)) {
        // An output whose landing hashes alike lands on this file when one of its own
        // landings is this one.
        for (size_t key = qHash(landing);; ++key) {
            const auto earlier = m_landed.constFind(key);
            if (earlier == m_landed.cend())
                break;
            const QString earlierOutput = landedOutputOf(*earlier);
            if (landingsOf(earlierOutput).contains(landing))
                return unexpected(
                    FileRefusal{shownPath(m_request.files[input]),
                                QStringLiteral("Not written: %1 is already the output of %2")
                                    .arg(earlierOutput, shownPath(m_request.files[*earlier]))});
        }
    }
    return {};
}

void CommandDoor::landed(qsizetype input, const QString& output) {
    const Landings landings =
        m_lastLanding.first == output ? m_lastLanding.second : landingsOf(output);
    Q_ASSERT(output == landedOutputOf(input));
    for (const Landing& landing : landings) {
        size_t key = qHash(landing);
        while (m_landed.contains(key))
            ++key;
        m_landed.insert(key, input);
    }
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
