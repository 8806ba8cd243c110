#include "files/DocumentFiles.h"

#include "platform/FileLayer.h"

namespace {
FileRefusal refusal(const FileLayer& files, const QString& path) {
    return FileRefusal{path, files.errorText()};
}
} // namespace

std::optional<FileRefusal> writeDocument(FileLayer& files, const QString& path,
                                         QByteArrayView bytes) {
    files.clearError();
    const int channel = files.freeChannel();
    if (!files.openForOutput(channel, path))
        return refusal(files, path);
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
    DocumentRead result;
    files.clearError();
    const int channel = files.freeChannel();
    if (!files.openBinary(channel, path)) {
        result.refusal = refusal(files, path);
        return result;
    }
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
    result.fileLength = files.fileLength(path);
    return result;
}
