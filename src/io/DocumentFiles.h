#pragma once

#include "base/Expected.h"
#include "disk/Container.h"
#include "disk/ContainerFormats.h"
#include "io/FileRefusal.h"
#include "io/Location.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class FileLayer;

// The readers and writers of documents, over the file layer's handles, for a file, an entry in
// a disk image or an archive, or the Commodore file a PC64 file holds. Each closes what it opened
// before it returns; a refusal leaves any existing file as it was and says why.

// The most a reader takes from a file for a pane: one buffer of 32767 characters.
constexpr qint64 kReadBufferSize = 32767;

// Writes the bytes and CR LF.
Expected<void, FileRefusal> writeDocument(FileLayer& files, const Location& where,
                                          QByteArrayView bytes);
// Writes exactly the bytes, no line end added. Into a disk image or an archive, `notice`, when
// given, takes what the container written says once of itself (Container::notice()).
Expected<void, FileRefusal> writeFileExactly(FileLayer& files, const Location& where,
                                             QByteArrayView bytes, QString* notice = nullptr);

// Changes a disk image or an archive: reads it under the image lock, hands it to the change and
// writes it whole through the safe save. The refusal, with the image as it was, when it cannot
// be read, takes no write, or the change says why not.
Expected<void, FileRefusal>
changeImage(FileLayer& files, const Location& where,
            const std::function<Expected<void, QString>(Container&)>& change);

// Writes the files of a kind of several files (the four parts of a ZipCode set) beside the one
// the path names, each over the file of its name in any case, through safe saves: every part is
// made whole beside its target before any target is replaced, so that a failure up to then
// keeps every old part; the parts then replace their targets one after another, and when one
// does not, those before it are put back as they were (a new one removed), so that the set is
// new or old as a whole. The refusal of the part that failed, saying what became of the others.
Expected<void, FileRefusal> writeContainerParts(FileLayer& files, const QString& path,
                                                const QList<QByteArray>& bytes);
// Writes files that are one whole (the pages of a document), each over its path, as
// writeContainerParts() writes a set's parts: new or old as a whole. An old file is kept to be
// put back, up to `largestOld` bytes; a larger one is refused before anything is written.
Expected<void, FileRefusal> writeFilesTogether(FileLayer& files, const QStringList& paths,
                                               const QList<QByteArray>& bytes, qint64 largestOld);
// The paths of the files a path stands for: the parts of a kind of several files beside the one
// it names, each as writeContainerParts() finds it; the path alone for any other.
QStringList containerPartPaths(const FileLayer& files, const QString& path);

// A whole file, up to `largest` bytes; a missing one is refused, not made, and so is a larger one.
Expected<QByteArray, FileRefusal> readWholeFile(FileLayer& files, const QString& path,
                                                qint64 largest);

struct DocumentStart {
    QByteArray bytes;  // the file's first bytes, up to the limit
    qint64 length = 0; // the whole file's length
};

// Opens a file (creating it empty when it names nothing), reads up to limit bytes from its
// start and closes it. An entry in an image is read from the image as it was listed, when the
// place carries it, else from the image read afresh. A PC64 file gives the file it holds, its
// length without the header; a missing one is refused, not made.
Expected<DocumentStart, FileRefusal> readDocumentStart(FileLayer& files, const Location& where,
                                                       qint64 limit = kReadBufferSize);

// A file of a disk image or an archive as a place names it, found once in one container. The
// container is the one the place carries when it came from a listing, so that nothing of the
// image is read again, else the image read afresh, once; the entry is the one listed, else the
// one the place's name finds there.
Expected<std::shared_ptr<const Container>, FileRefusal> containerOf(FileLayer& files,
                                                                    const Location& where);
Expected<Container::Entry, QString> entryOf(const Container& container, const Location& where);
struct ContainerEntry {
    std::shared_ptr<const Container> container;
    Container::Entry entry;
};
Expected<ContainerEntry, FileRefusal> containerEntryOf(FileLayer& files, const Location& where);

// A disk image, a tape or Lynx archive or a PC64 file read whole and its listed files, or a
// folder in an image (imagePlaceOf()) and its files; the reason, when it cannot be read, its
// directory is damaged, or the folder is not there.
Expected<std::shared_ptr<const ImageListing>, QString> listImage(FileLayer& files,
                                                                 const QString& image);

// A disk image or an archive read whole to read its files from, by places made with
// Location::inListing(): its entries, or none when its directory is damaged, each read then
// saying why, as a read of the image afresh would; the reason when it cannot be read at all.
// A folder in an image is read so too, once every folder on the way to it lists.
Expected<std::shared_ptr<const ImageListing>, QString> openImage(FileLayer& files,
                                                                 const QString& image);

// A folder in an image already read, its path's parts (joined by '/') entered one after the
// other from the listing given, so that the image is not read again; the reason, naming the
// part, when one is not there, cannot be entered or does not list.
Expected<std::shared_ptr<const ImageListing>, QString>
enterFolder(const std::shared_ptr<const ImageListing>& listing, const QString& folder);

// The header a write into a file that is the document of the one file it holds (a PC64 file)
// starts with, by its format: for a PC64 file the type its suffix's letter gives, and the name
// of the file it replaces when that is a PC64 file of the type, else the file's name without
// the suffix turned into PETSCII as a name in a disk image is. The refusal when the type or the
// name cannot be written.
Expected<QByteArray, FileRefusal> documentHeaderFor(FileLayer& files, const Location& where);
// The header of such a file read so far, once it has its format's header bytes: empty when it
// is good, else what is wrong with the file.
QString documentHeaderFault(const QString& path, const QByteArray& header);

// The blocks of a disk image that a write can use, and what the disk's own free counts say of
// the same tracks; nothing for an archive: it has no free blocks.
std::optional<Container::Space> spaceOf(const ImageListing& listing);

// The format of a path that is a regular file with a container's suffix and, for a disk image,
// its size; nothing for any other path.
const ContainerFormat* containerFormatOf(const FileLayer& files, const QString& path);
// Whether a path names a folder in a disk image (a CMD disk's partition, a subdirectory), as the
// image or folder it is in lists it, rather than an entry.
bool namesFolderInImage(FileLayer& files, const QString& path);
// Whether the chooser enters a path as a folder of files: a disk image, a regular file named
// as a tape or Lynx archive (whose bytes say on entering whether it is one), or a folder in an
// image of a kind that holds folders (which says on entering whether it is there).
bool entersAsFolder(const FileLayer& files, const QString& path);
