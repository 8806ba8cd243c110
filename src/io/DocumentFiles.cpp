#include "io/DocumentFiles.h"

#include "io/DiskImagePath.h"
#include "io/FileLayer.h"
#include "io/ImageLock.h"
#include "io/SystemError.h"

#include <QFileInfo>
#include <cerrno>

namespace {
FileRefusal refusal(const FileLayer& files, const QString& path) {
    return FileRefusal{path, files.errorText()};
}

// Opens the path on the lowest free channel, reads up to count bytes from its start and closes
// it. The channel is given back once the file opened, 0 before.
std::optional<QByteArray> readStart(FileLayer& files, const QString& path, qint64 count,
                                    int& channel, std::optional<FileRefusal>& refused) {
    channel = files.freeChannel();
    if (!files.openBinary(channel, path)) {
        refused = refusal(files, path);
        channel = 0;
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = files.read(channel, 0, count);
    if (!bytes) {
        refused = refusal(files, path);
        files.abandon(channel);
        return std::nullopt;
    }
    if (!files.close(channel)) {
        refused = refusal(files, path);
        return std::nullopt;
    }
    return bytes;
}

// Writes the parts one after the other to the path through the safe save.
std::optional<FileRefusal> writeWhole(FileLayer& files, const QString& path,
                                      std::initializer_list<QByteArrayView> parts) {
    files.clearError();
    const int channel = files.freeChannel();
    if (!files.openForOutput(channel, path))
        return refusal(files, path);
    for (QByteArrayView part : parts) {
        if (!files.write(channel, part)) {
            const FileRefusal refused = refusal(files, path);
            files.abandon(channel);
            return refused;
        }
    }
    if (!files.close(channel))
        return refusal(files, path);
    return std::nullopt;
}

std::optional<DiskImage> readImage(FileLayer& files, const QString& image, DiskImage::Kind kind,
                                   int& channel, std::optional<FileRefusal>& refused) {
    std::optional<QByteArray> bytes =
        readStart(files, image, DiskImage::kLargestBytes, channel, refused);
    if (!bytes)
        return std::nullopt;
    QString reason;
    auto disk = DiskImage::fromBytes(std::move(*bytes), kind, &reason);
    if (!disk)
        refused = FileRefusal{image, reason};
    return disk;
}

std::optional<FileRefusal> writeIntoImage(FileLayer& files, const QString& path,
                                          const ImagePath& where, QByteArrayView document) {
    // One writer at a time: the lock is held from the read to the replaced image, so the next
    // writer reads what this one wrote.
    ImageLock lock;
    QString reason;
    if (!lock.lock(where.image, &reason))
        return FileRefusal{where.image, reason};
    int channel = 0;
    std::optional<FileRefusal> refused;
    auto image = readImage(files, where.image, where.kind, channel, refused);
    if (!image)
        return refused;
    if (!image->write(where.name, document, &reason))
        return FileRefusal{path, reason};
    // The whole image goes through the same safe save as any file.
    return writeWhole(files, where.image, {image->bytes()});
}

DocumentRead readFromImage(FileLayer& files, const QString& path, const ImagePath& where,
                           qint64 limit) {
    DocumentRead result;
    auto image = readImage(files, where.image, where.kind, result.channel, result.refusal);
    if (!image)
        return result;
    QString reason;
    const auto entry = image->find(where.name, &reason);
    const auto data = entry ? image->read(*entry, &reason) : std::nullopt;
    if (!data) {
        result.refusal = FileRefusal{path, reason};
        return result;
    }
    result.bytes = data->left(limit);
    result.fileLength = data->size();
    return result;
}
} // namespace

std::optional<FileRefusal> writeDocument(FileLayer& files, const QString& path,
                                         QByteArrayView bytes) {
    files.clearError();
    if (const auto where = imagePathOf(path)) {
        QByteArray document(bytes.data(), bytes.size());
        document.append("\r\n", 2);
        return writeIntoImage(files, path, *where, document);
    }
    return writeWhole(files, path, {bytes, QByteArrayView("\r\n", 2)});
}

std::optional<FileRefusal> writeFileExactly(FileLayer& files, const QString& path,
                                            QByteArrayView bytes) {
    files.clearError();
    if (const auto where = imagePathOf(path))
        return writeIntoImage(files, path, *where, bytes);
    return writeWhole(files, path, {bytes});
}

std::optional<DocumentRead> readWholeFromImage(FileLayer& files, const QString& path) {
    files.clearError();
    const auto where = imagePathOf(path);
    if (!where)
        return std::nullopt;
    return readFromImage(files, path, *where, DiskImage::kLargestBytes);
}

DocumentRead readDocumentStart(FileLayer& files, const QString& path) {
    files.clearError();
    if (const auto where = imagePathOf(path))
        return readFromImage(files, path, *where, kReadBufferSize);
    DocumentRead result;
    std::optional<QByteArray> bytes =
        readStart(files, path, kReadBufferSize, result.channel, result.refusal);
    if (!bytes)
        return result;
    result.bytes = std::move(*bytes);
    result.fileLength = files.fileLength(path);
    return result;
}

std::optional<QList<DiskImage::Entry>> listDiskImage(FileLayer& files, const QString& image,
                                                     QString* reason, ImageSpace* space) {
    files.clearError();
    const auto kind = DiskImage::kindOfName(image);
    if (!kind) {
        *reason = QStringLiteral("It is not a disk image");
        return std::nullopt;
    }
    // What is wrong with the path itself comes first; the reader would create a missing file.
    const QFileInfo info(image);
    if (!info.exists() || info.isDir()) {
        *reason = systemErrorText(info.exists() ? EISDIR : ENOENT);
        return std::nullopt;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("It is not a disk image: it is not a regular file");
        return std::nullopt;
    }
    int channel = 0;
    std::optional<FileRefusal> refused;
    const auto disk = readImage(files, image, *kind, channel, refused);
    if (!disk) {
        *reason = refused->reason;
        return std::nullopt;
    }
    if (space)
        *space = ImageSpace{disk->freeBlocks(), disk->storedFreeBlocks()};
    return disk->files(reason);
}
