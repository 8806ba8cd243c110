#include "io/DocumentFiles.h"

#include "io/FileLayer.h"
#include "io/ImageLock.h"
#include "io/SystemError.h"

#include <cerrno>

namespace {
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
    auto bytes = readStart(files, image, DiskImage::kLargestBytes);
    if (!bytes)
        return unexpected(bytes.error());
    return DiskImage::fromBytes(std::move(*bytes), kind);
}

// The bytes of the file a listed name names in the image.
Expected<QByteArray, QString> readNamed(const DiskImage& disk, const QString& name) {
    const auto entry = disk.find(name);
    if (!entry)
        return unexpected(entry.error());
    return disk.read(*entry);
}

Expected<void, FileRefusal> writeIntoImage(FileLayer& files, const Location& where,
                                           QByteArrayView document) {
    // One writer at a time: the lock is held from the read to the replaced image, so the next
    // writer reads what this one wrote. The write never uses an image read earlier.
    ImageLock lock;
    if (auto locked = lock.lock(where.path()); !locked)
        return unexpected(FileRefusal{where.path(), locked.error()});
    auto image = readImage(files, where.path(), where.imageKind());
    if (!image)
        return unexpected(FileRefusal{where.path(), image.error()});
    if (auto written = image->write(where.name(), document); !written)
        return unexpected(FileRefusal{where.shown(), written.error()});
    // The whole image goes through the same safe save as any file.
    return writeWhole(files, where.path(), {image->bytes()});
}

Expected<DocumentStart, FileRefusal> readFromImage(FileLayer& files, const Location& where,
                                                   qint64 limit) {
    const auto read = [&]() -> Expected<QByteArray, FileRefusal> {
        Expected<QByteArray, QString> data = QByteArray();
        if (const auto& listing = where.listing()) {
            // Read from the image as it was listed, by the entry as it was listed.
            data = where.entry() ? listing->disk.read(*where.entry())
                                 : readNamed(listing->disk, where.name());
        } else {
            auto image = readImage(files, where.path(), where.imageKind());
            if (!image)
                return unexpected(FileRefusal{where.path(), image.error()});
            data = readNamed(*image, where.name());
        }
        if (!data)
            return unexpected(FileRefusal{where.shown(), data.error()});
        return std::move(*data);
    };
    const auto data = read();
    if (!data)
        return unexpected(data.error());
    return DocumentStart{data->left(limit), data->size()};
}
} // namespace

Expected<void, FileRefusal> writeDocument(FileLayer& files, const Location& where,
                                          QByteArrayView bytes) {
    if (where.inDiskImage()) {
        QByteArray document(bytes.data(), bytes.size());
        document.append("\r\n", 2);
        return writeIntoImage(files, where, document);
    }
    return writeWhole(files, where.path(), {bytes, QByteArrayView("\r\n", 2)});
}

Expected<void, FileRefusal> writeFileExactly(FileLayer& files, const Location& where,
                                             QByteArrayView bytes) {
    if (where.inDiskImage())
        return writeIntoImage(files, where, bytes);
    return writeWhole(files, where.path(), {bytes});
}

Expected<DocumentStart, FileRefusal> readDocumentStart(FileLayer& files, const Location& where,
                                                       qint64 limit) {
    if (where.inDiskImage())
        return readFromImage(files, where, limit);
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

Expected<std::shared_ptr<const ImageListing>, QString> listDiskImage(FileLayer& files,
                                                                     const QString& image) {
    const auto kind = DiskImage::kindOfName(image);
    if (!kind)
        return unexpected(QStringLiteral("It is not a disk image"));
    // What is wrong with the path itself comes first; the reader would create a missing file.
    const FileStatus status = files.status(image);
    if (!status.exists() || status.isFolder())
        return unexpected(systemErrorText(status.exists() ? EISDIR : ENOENT));
    if (!status.isFile())
        return unexpected(QStringLiteral("It is not a disk image: it is not a regular file"));
    auto disk = readImage(files, image, *kind);
    if (!disk)
        return unexpected(disk.error());
    auto entries = disk->files();
    if (!entries)
        return unexpected(entries.error());
    return std::make_shared<const ImageListing>(
        ImageListing{image, std::move(*disk), std::move(*entries)});
}

ImageSpace spaceOf(const ImageListing& listing) {
    return ImageSpace{listing.disk.freeBlocks(), listing.disk.storedFreeBlocks()};
}

std::optional<DiskImage::Kind> diskImageKind(const FileLayer& files, const QString& path) {
    const FileStatus status = files.status(path);
    if (!status.isFile())
        return std::nullopt;
    return DiskImage::kindOf(path, status.size);
}
