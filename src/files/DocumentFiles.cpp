/*
 * Writes a document and reads back its start, whether the path is a plain file or a file inside a
 * disk image. writeDocument and readDocumentStart clear the file layer's error and let imagePathOf
 * choose the route. For an image the whole of it is loaded into memory, and a write changes that
 * copy before saving all of it again. Failures come back as a FileRefusal with a path and a
 * reason, and a channel that was opened is closed or abandoned before the return.
 */
#include "files/DocumentFiles.h"

#include "files/DiskImagePath.h"
#include "platform/FileLayer.h"

namespace {
// Takes the reason from the layer's current error, so callers build it before they abandon the
// channel or start another step.
FileRefusal refusal(const FileLayer& files, const QString& path) {
    return FileRefusal{path, files.errorText()};
}

// The largest image there is, a D81 with error bytes.
constexpr qint64 kLargestImage = 822400;

// Reads a whole disk image through a channel; the channel it used is given back.
std::optional<DiskImage> readImage(FileLayer& files, const ImagePath& where, int& channel,
                                   std::optional<FileRefusal>& refused) {
    channel = files.freeChannel();
    if (!files.openBinary(channel, where.image)) {
        refused = refusal(files, where.image);
        // Only a refused open resets the number to 0; when the read or the close fails, the caller
        // still learns which channel was used.
        channel = 0;
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = files.read(channel, 0, kLargestImage);
    if (!bytes) {
        refused = refusal(files, where.image);
        files.abandon(channel);
        return std::nullopt;
    }
    if (!files.close(channel)) {
        refused = refusal(files, where.image);
        return std::nullopt;
    }
    QString reason;
    auto image = DiskImage::fromBytes(std::move(*bytes), where.kind, &reason);
    if (!image)
        refused = FileRefusal{where.image, reason};
    return image;
}

std::optional<FileRefusal> writeIntoImage(FileLayer& files, const QString& path,
                                          const ImagePath& where, QByteArrayView bytes) {
    int channel = 0;
    std::optional<FileRefusal> refused;
    auto image = readImage(files, where, channel, refused);
    if (!image)
        return refused;
    QByteArray document(bytes.data(), bytes.size());
    // The line end becomes part of the stored file, as with a plain one: 100 bytes of text take
    // 102 in the image, and write judges the fit by that size.
    document.append("\r\n", 2);
    const auto [name, type] = DiskImage::nameAndTypeOf(where.name);
    QString reason;
    // Only the copy in memory has changed so far, so a refusal here leaves the image file
    // untouched. The refusal names the full path, while trouble with the image itself names the
    // image.
    if (!image->write(name, type, document, &reason))
        return FileRefusal{path, reason};
    // The whole image goes through the same safe save as any file.
    files.clearError();
    channel = files.freeChannel();
    if (!files.openForOutput(channel, where.image))
        return refusal(files, where.image);
    if (!files.write(channel, image->bytes())) {
        const FileRefusal failed = refusal(files, where.image);
        files.abandon(channel);
        return failed;
    }
    if (!files.close(channel))
        return refusal(files, where.image);
    return std::nullopt;
}

DocumentRead readFromImage(FileLayer& files, const QString& path, const ImagePath& where) {
    DocumentRead result;
    auto image = readImage(files, where, result.channel, result.refusal);
    if (!image)
        return result;
    QString reason;
    const auto entry = image->find(where.name, &reason);
    // The read runs only when the entry was found, so reason comes from whichever of the two steps
    // failed.
    const auto data = entry ? image->read(*entry, &reason) : std::nullopt;
    if (!data) {
        result.refusal = FileRefusal{path, reason};
        return result;
    }
    // The bytes are cut to one buffer but fileLength keeps the full size, which lets a caller see
    // that the document was longer.
    result.bytes = data->left(kReadBufferSize);
    result.fileLength = data->size();
    return result;
}
} // namespace

std::optional<FileRefusal> writeDocument(FileLayer& files, const QString& path,
                                         QByteArrayView bytes) {
    files.clearError();
    if (const auto where = imagePathOf(path))
        return writeIntoImage(files, path, *where, bytes);
    const int channel = files.freeChannel();
    if (!files.openForOutput(channel, path))
        return refusal(files, path);
    // The line end is written only when the text went through; a failure of either abandons the
    // channel instead of closing it.
    if (!files.write(channel, bytes) || !files.write(channel, QByteArrayView("\r\n", 2))) {
        const FileRefusal refused = refusal(files, path);
        files.abandon(channel);
        return refused;
    }
    if (!files.close(channel))
        return refusal(files, path);
    return std::nullopt;
}

DocumentRead readDocumentStart(FileLayer& files, const QString& path) {
    files.clearError();
    if (const auto where = imagePathOf(path))
        return readFromImage(files, path, *where);
    DocumentRead result;
    const int channel = files.freeChannel();
    if (!files.openBinary(channel, path)) {
        result.refusal = refusal(files, path);
        return result;
    }
    // Set only after the open succeeded, so a refused open leaves the result's channel at its
    // initial value, and later failures still report the number.
    result.channel = channel;
    std::optional<QByteArray> bytes = files.read(channel, 0, kReadBufferSize);
    if (!bytes) {
        result.refusal = refusal(files, path);
        files.abandon(channel);
        return result;
    }
    if (!files.close(channel)) {
        result.refusal = refusal(files, path);
        return result;
    }
    result.bytes = std::move(*bytes);
    // The length is asked for separately because the read stops at kReadBufferSize and its size
    // cannot tell how long the file is.
    result.fileLength = files.fileLength(path);
    return result;
}
