#pragma once

#include "disk/DiskImage.h"
#include "io/FileRefusal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

class FileLayer;

// The readers and writers of documents, over the file layer's numbered channels. Each takes the
// lowest free channel and closes it before it returns; a refusal leaves any existing file as it
// was and says why.

// The most a reader takes from a file: one buffer of 32767 characters.
constexpr qint64 kReadBufferSize = 32767;

// Writes the bytes and CR LF to the path; nothing on success.
std::optional<FileRefusal> writeDocument(FileLayer& files, const QString& path,
                                         QByteArrayView bytes);

// Writes exactly the bytes, no line end added, to a path or a path into a disk image.
std::optional<FileRefusal> writeFileExactly(FileLayer& files, const QString& path,
                                            QByteArrayView bytes);

struct DocumentRead {
    QByteArray bytes;      // the file's first kReadBufferSize bytes
    int channel = 0;       // the channel the file was open on; 0 when it never opened
    qint64 fileLength = 0; // the whole file's length
    std::optional<FileRefusal> refusal;
    bool ok() const { return !refusal; }
};

// Opens the path (creating it empty when it names nothing), reads its first buffer and closes
// it.
DocumentRead readDocumentStart(FileLayer& files, const QString& path);

// The whole of a file in a disk image, for a path into one; nothing for any other path.
std::optional<DocumentRead> readWholeFromImage(FileLayer& files, const QString& path);

// The blocks of a disk image that a write can use, and what the disk's own free counts say of
// the same tracks.
struct ImageSpace {
    int free = 0;
    int counted = 0;
};

// The listed files of a disk image, read through the file layer, and its free blocks; nothing,
// with the reason, when the image cannot be read or its directory is damaged.
std::optional<QList<DiskImage::Entry>> listDiskImage(FileLayer& files, const QString& image,
                                                     QString* reason, ImageSpace* space = nullptr);
