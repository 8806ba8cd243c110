#pragma once

#include "base/Expected.h"
#include "disk/DiskImage.h"
#include "io/FileRefusal.h"
#include "io/Location.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class FileLayer;

// The readers and writers of documents, over the file layer's handles, for a file or an entry
// in a disk image. Each closes what it opened before it returns; a refusal leaves any existing
// file as it was and says why.

// The most a reader takes from a file for a pane: one buffer of 32767 characters.
constexpr qint64 kReadBufferSize = 32767;

// Writes the bytes and CR LF.
Expected<void, FileRefusal> writeDocument(FileLayer& files, const Location& where,
                                          QByteArrayView bytes);
// Writes exactly the bytes, no line end added.
Expected<void, FileRefusal> writeFileExactly(FileLayer& files, const Location& where,
                                             QByteArrayView bytes);

struct DocumentStart {
    QByteArray bytes;  // the file's first bytes, up to the limit
    qint64 length = 0; // the whole file's length
};

// Opens a file (creating it empty when it names nothing), reads up to limit bytes from its
// start and closes it. An entry in an image is read from the image as it was listed, when the
// place carries it, else from the image read afresh.
Expected<DocumentStart, FileRefusal> readDocumentStart(FileLayer& files, const Location& where,
                                                       qint64 limit = kReadBufferSize);

// A disk image read whole and its listed files; the reason, when it cannot be read or its
// directory is damaged.
Expected<std::shared_ptr<const ImageListing>, QString> listDiskImage(FileLayer& files,
                                                                     const QString& image);

// The blocks of a disk image that a write can use, and what the disk's own free counts say of
// the same tracks.
struct ImageSpace {
    int free = 0;
    int counted = 0;
};
ImageSpace spaceOf(const ImageListing& listing);

// Whether a path is a disk image: a regular file with an image's suffix and size.
std::optional<DiskImage::Kind> diskImageKind(const FileLayer& files, const QString& path);
