#include "io/DocumentFiles.h"

#include "disk/Pc64File.h"
#include "io/FileLayer.h"
#include "io/ImageLock.h"
#include "io/SystemError.h"

#include <QFileInfo>

#include <cerrno>

namespace {
// A disk block's data bytes, in which an archive's sizes are listed.
constexpr qint64 kBlockBytes = 254;

// Opens the path, reads up to count bytes from its start and closes it.
Expected<QByteArray, QString> readStart(FileLayer& files, const QString& path, qint64 count) {
    auto input = files.openBinary(path);
    if (!input)
        return unexpected(input.error());
    auto bytes = input->read(0, count);
    if (!bytes)
        return bytes;
    if (auto closed = input->close(); !closed)
        return unexpected(closed.error());
    return bytes;
}

// Writes the parts one after the other to the path through the safe save.
Expected<void, FileRefusal> writeWhole(FileLayer& files, const QString& path,
                                       std::initializer_list<QByteArrayView> parts) {
    auto output = files.openForOutput(path);
    if (!output)
        return unexpected(FileRefusal{path, output.error()});
    for (QByteArrayView part : parts)
        if (auto written = output->write(part); !written)
            return unexpected(FileRefusal{path, written.error()});
    if (auto committed = output->commit(); !committed)
        return unexpected(FileRefusal{path, committed.error()});
    return {};
}

Expected<DiskImage, QString> readImage(FileLayer& files, const QString& image,
                                       DiskImage::Kind kind) {
    // One byte past the largest image tells a file too large for any, said with its own size.
    auto bytes = readStart(files, image, DiskImage::kLargestBytes + 1);
    if (!bytes)
        return unexpected(bytes.error());
    if (bytes->size() > DiskImage::kLargestBytes)
        return unexpected(DiskImage::sizeFault(kind, files.status(image).size));
    auto disk = DiskImage::fromBytes(std::move(*bytes), kind);
    if (!disk)
        return unexpected(disk.error());
    return std::move(*disk);
}

Expected<DiskImage, QString> readDiskImage(FileLayer& files, const QString& image) {
    return readImage(files, image, DiskImage::kindOfName(image).value_or(DiskImage::Kind::D64));
}

bool isArchive(const QString& path) {
    return Container::kindOf(path).has_value();
}

// An archive or a PC64 file read whole, as the model of its kind.
Expected<std::unique_ptr<Container>, QString> readArchive(FileLayer& files, const QString& path) {
    auto bytes = readStart(files, path, kLargestArchiveBytes + 1);
    if (!bytes)
        return unexpected(bytes.error());
    if (bytes->size() > kLargestArchiveBytes)
        return unexpected(QStringLiteral("It is larger than the %1 MiB this program reads of an "
                                         "archive")
                              .arg(kLargestArchiveBytes >> 20));
    return Container::open(path, std::move(*bytes));
}

QString articled(const QString& kind) {
    return QStringLiteral("a %1").arg(kind);
}

// A listed name in an archive as the PETSCII name and type a write gives: the entry it lists
// keeps its own, another name is turned into one as in a disk image.
Expected<std::pair<QByteArray, int>, QString> archiveNameOf(const Container& archive,
                                                            const QString& listedName) {
    if (const auto entry = archive.find(listedName))
        return std::make_pair(entry->name, entry->type);
    return DiskImage::nameAndTypeOf(listedName, articled(archive.kindName()));
}

Expected<void, FileRefusal> writeIntoImage(FileLayer& files, const Location& where,
                                           QByteArrayView document) {
    // One writer at a time: the lock is held from the read to the replaced image, so the next
    // writer reads what this one wrote. The write never uses an image read earlier.
    ImageLock lock;
    if (auto locked = lock.lock(where.path()); !locked)
        return unexpected(FileRefusal{where.path(), locked.error()});
    if (isArchive(where.path())) {
        auto archive = readArchive(files, where.path());
        if (!archive)
            return unexpected(FileRefusal{where.path(), archive.error()});
        Container& model = **archive;
        // A read-only kind says so whatever the name.
        if (Container::kindOf(where.path()) == Container::Kind::T64)
            return unexpected(FileRefusal{
                where.path(), model.write(QByteArray(), Container::Seq, document).error()});
        const auto named = archiveNameOf(model, where.name());
        if (!named)
            return unexpected(FileRefusal{where.shown(), named.error()});
        if (auto written = model.write(named->first, named->second, document); !written)
            return unexpected(FileRefusal{where.shown(), written.error()});
        return writeWhole(files, where.path(), {model.bytes()});
    }
    auto image = readDiskImage(files, where.path());
    if (!image)
        return unexpected(FileRefusal{where.path(), image.error()});
    if (auto written = image->write(where.name(), document); !written)
        return unexpected(FileRefusal{where.shown(), written.error()});
    // The whole image goes through the same safe save as any file.
    return writeWhole(files, where.path(), {image->bytes()});
}

// A file of a disk image, by its entry as listed or else by its listed name.
Expected<QByteArray, QString> readFromDisk(const DiskImage& disk,
                                           const std::optional<DiskImage::Entry>& listed,
                                           const QString& name) {
    const auto entry = listed ? Expected<DiskImage::Entry, QString>(*listed) : disk.find(name);
    if (!entry)
        return unexpected(entry.error());
    return disk.read(*entry);
}

// A file's listed entry read from an archive.
Expected<QByteArray, QString> readEntry(const Container& archive, const QString& name) {
    const auto entry = archive.find(name);
    if (!entry)
        return unexpected(entry.error());
    return archive.read(*entry);
}

Expected<DocumentStart, FileRefusal> readFromImage(FileLayer& files, const Location& where,
                                                   qint64 limit) {
    Expected<QByteArray, QString> data = QByteArray();
    if (const auto& listing = where.listing(); listing && listing->archive) {
        data = readEntry(*listing->archive, where.name());
    } else if (listing && listing->disk) {
        // Read from the image as it was listed, by the entry as it was listed.
        data = readFromDisk(*listing->disk, where.entry(), where.name());
    } else if (isArchive(where.path())) {
        auto archive = readArchive(files, where.path());
        if (!archive)
            return unexpected(FileRefusal{where.path(), archive.error()});
        data = readEntry(**archive, where.name());
    } else {
        auto image = readDiskImage(files, where.path());
        if (!image)
            return unexpected(FileRefusal{where.path(), image.error()});
        data = readFromDisk(*image, std::nullopt, where.name());
    }
    if (!data)
        return unexpected(FileRefusal{where.shown(), data.error()});
    return DocumentStart{data->left(limit), data->size()};
}

int pc64TypeOf(const QString& path) {
    return Pc64File::typeOfSuffix(QFileInfo(path).suffix()).value_or(Container::Seq);
}

Expected<DocumentStart, FileRefusal> readFromPc64(FileLayer& files, const Location& where,
                                                  qint64 limit) {
    auto input = files.openBinary(where.path(), FileLayer::IfMissing::Refuse);
    if (!input)
        return unexpected(FileRefusal{where.shown(), input.error()});
    const qint64 length = input->size();
    auto bytes = input->read(0, std::min(limit, kLargestArchiveBytes) + Pc64File::kHeaderBytes);
    if (!bytes)
        return unexpected(FileRefusal{where.shown(), bytes.error()});
    if (auto closed = input->close(); !closed)
        return unexpected(FileRefusal{where.shown(), closed.error()});
    if (const QString fault = pc64HeaderFault(where.path(), bytes->left(Pc64File::kHeaderBytes));
        !fault.isEmpty())
        return unexpected(FileRefusal{where.shown(), fault});
    return DocumentStart{bytes->mid(Pc64File::kHeaderBytes).left(limit),
                         length - Pc64File::kHeaderBytes};
}
} // namespace

QString pc64HeaderFault(const QString& path, const QByteArray& header) {
    const auto file = Pc64File::fromBytes(header, pc64TypeOf(path));
    if (!file)
        return file.error();
    return (*file)->entries().constFirst().refusal;
}

Expected<QByteArray, FileRefusal> pc64HeaderFor(FileLayer& files, const Location& where) {
    const int type = pc64TypeOf(where.path());
    // The file it replaces keeps its Commodore name, as an entry written back does.
    if (files.status(where.path()).isFile()) {
        const auto old = readStart(files, where.path(), Pc64File::kHeaderBytes);
        if (old && pc64HeaderFault(where.path(), *old).isEmpty()) {
            const auto file = Pc64File::fromBytes(*old, type);
            if (auto header = Pc64File::build((*file)->entries().constFirst().name, type, {}))
                return *header;
        }
    }
    // The file's name without the suffix, as a name with no type suffix of its own: a ".prg"
    // inside it is part of the name.
    const QString base = QFileInfo(where.path()).completeBaseName();
    const auto named =
        DiskImage::nameAndTypeOf(base + QStringLiteral(".seq"), QStringLiteral("a PC64 file"));
    if (!named)
        return unexpected(FileRefusal{where.shown(), named.error()});
    auto header = Pc64File::build(named->first, type, {});
    if (!header)
        return unexpected(FileRefusal{where.shown(), header.error()});
    return *header;
}

Expected<void, FileRefusal> writeDocument(FileLayer& files, const Location& where,
                                          QByteArrayView bytes) {
    if (where.inDiskImage()) {
        QByteArray document(bytes.data(), bytes.size());
        document.append("\r\n", 2);
        return writeIntoImage(files, where, document);
    }
    if (where.isPc64File()) {
        const auto header = pc64HeaderFor(files, where);
        if (!header)
            return unexpected(header.error());
        return writeWhole(files, where.path(), {*header, bytes, QByteArrayView("\r\n", 2)});
    }
    return writeWhole(files, where.path(), {bytes, QByteArrayView("\r\n", 2)});
}

Expected<void, FileRefusal> writeFileExactly(FileLayer& files, const Location& where,
                                             QByteArrayView bytes) {
    if (where.inDiskImage())
        return writeIntoImage(files, where, bytes);
    if (where.isPc64File()) {
        const auto header = pc64HeaderFor(files, where);
        if (!header)
            return unexpected(header.error());
        return writeWhole(files, where.path(), {*header, bytes});
    }
    return writeWhole(files, where.path(), {bytes});
}

Expected<DocumentStart, FileRefusal> readDocumentStart(FileLayer& files, const Location& where,
                                                       qint64 limit) {
    if (where.inDiskImage())
        return readFromImage(files, where, limit);
    if (where.isPc64File())
        return readFromPc64(files, where, limit);
    auto input = files.openBinary(where.path());
    if (!input)
        return unexpected(FileRefusal{where.shown(), input.error()});
    // The length from the open file itself, so that it is the file the bytes came from.
    const qint64 length = input->size();
    auto bytes = input->read(0, limit);
    if (!bytes)
        return unexpected(FileRefusal{where.shown(), bytes.error()});
    if (auto closed = input->close(); !closed)
        return unexpected(FileRefusal{where.shown(), closed.error()});
    return DocumentStart{std::move(*bytes), length};
}

Expected<std::shared_ptr<const ImageListing>, QString> listImage(FileLayer& files,
                                                                 const QString& image) {
    const auto kind = DiskImage::kindOfName(image);
    if (!kind && !isArchive(image))
        return unexpected(QStringLiteral("It is not a disk image"));
    // What is wrong with the path itself comes first; the reader would create a missing file.
    const FileStatus status = files.status(image);
    if (!status.exists() || status.isFolder())
        return unexpected(systemErrorText(status.exists() ? EISDIR : ENOENT));
    if (!status.isFile())
        return unexpected(QStringLiteral("It is not a disk image: it is not a regular file"));
    if (!kind) {
        auto archive = readArchive(files, image);
        if (!archive)
            return unexpected(archive.error());
        QList<DiskImage::Entry> entries;
        for (const Container::Entry& held : (*archive)->entries()) {
            DiskImage::Entry entry;
            entry.name = held.name;
            entry.type = held.type;
            entry.blocks = int((held.size + kBlockBytes - 1) / kBlockBytes);
            entry.listedName = held.listedName;
            entries.append(entry);
        }
        return std::make_shared<const ImageListing>(
            ImageListing{image, std::nullopt, std::move(*archive), std::move(entries)});
    }
    auto disk = readImage(files, image, *kind);
    if (!disk)
        return unexpected(disk.error());
    auto entries = disk->files();
    if (!entries)
        return unexpected(entries.error());
    return std::make_shared<const ImageListing>(
        ImageListing{image, std::move(*disk), nullptr, std::move(*entries)});
}

std::optional<ImageSpace> spaceOf(const ImageListing& listing) {
    if (!listing.disk)
        return std::nullopt;
    return ImageSpace{listing.disk->freeBlocks(), listing.disk->storedFreeBlocks()};
}

std::optional<DiskImage::Kind> diskImageKind(const FileLayer& files, const QString& path) {
    const FileStatus status = files.status(path);
    if (!status.isFile())
        return std::nullopt;
    return DiskImage::kindOf(path, status.size);
}

bool entersAsFolder(const FileLayer& files, const QString& path) {
    if (DiskImage::kindOfName(path))
        return diskImageKind(files, path).has_value();
    return isFolderLikeName(path) && files.status(path).isFile();
}
