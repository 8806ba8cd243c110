#pragma once

#include "disk/Container.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class FileLayer;

// A disk image or an archive as it was read on one visit to it, with its listed files: what the
// chooser lists and what a file picked from that list is read from. In a kind that holds folders
// it may be one of its folders, the image's path then followed by the folder's.
struct ImageListing {
    QString image;
    std::shared_ptr<const Container> container; // the image's, or the folder's
    QString folder; // the folder's path in the image, parts joined by '/'; empty for the image

    // The image's path and the folder's in it: "games.d2m/PARTITION 1".
    QString place() const;

    const QList<Container::Entry>& entries() const { return container->entries(); }
    // The entry a listed name names, matched without regard to case as the container does.
    std::optional<Container::Entry> entryNamed(const QString& listedName) const;
};

// What the chooser and the command line enter as a folder of files, by the file's name (any
// case): the disk images and the tape and Lynx archives, as the table of formats says.
bool isFolderLikeName(const QString& path);

// A path that is a disk image or an archive, or a folder in one: the image's path and the
// folder's in it, its parts joined by '/' (empty for the image itself). The image is a regular
// file named as a kind entered as a folder; the parts after it are a folder in it when its kind
// holds folders (the partitions of a CMD disk, subdirectories), the first such file on the path
// being the image. `imageIsFile` keeps, by each path asked about, whether it was a regular file.
struct ImagePlace {
    QString image;
    QString folder;
};
std::optional<ImagePlace> imagePlaceOf(const QString& path, const FileLayer& files,
                                       QHash<QString, bool>& imageIsFile);
std::optional<ImagePlace> imagePlaceOf(const QString& path, const FileLayer& files);

// Where a document is: a file in a folder, an entry in a disk image or an archive (the image's
// path, the folder in it for a kind that holds folders, and the name it is listed by, with the
// listed entry and the image or folder as read when it came from a list), a PC64 file (a file whose
// document is the Commodore file it holds), or the standard input or output. Paths are composed
// with '/' on every system and shown with the system's own separators.
class Location {
public:
    enum class Kind { File, ImageEntry, Standard, Pc64File };

    // A file by its path.
    static Location file(const QString& path);
    // A name in a folder, one separator between them however the folder was written.
    static Location inFolder(const QString& folder, const QString& name);
    // A name in a disk image or an archive, or in a folder in one; an entry and the image or
    // folder it was listed from ride along when known.
    static Location inImage(const QString& image, const QString& name,
                            const QString& folder = QString());
    static Location inListing(std::shared_ptr<const ImageListing> listing, const QString& name);
    // The standard input or output, written "-".
    static Location standardStream();
    // A path as it is typed or dropped: an entry in an image when the part before its last
    // separator is a regular file named as a disk image or an archive (whatever its size, so
    // that reading or writing into it says what is wrong with the image), or a folder in one
    // (imagePlaceOf()), "-" the standard stream, a PC64 file when it is named as one, else a
    // file.
    static Location ofPath(const QString& path, const FileLayer& files);
    // The same for many paths, each image's status asked once for all the paths into it:
    // `imageIsFile` keeps, by the image's path, whether it was a regular file.
    static Location ofPath(const QString& path, const FileLayer& files,
                           QHash<QString, bool>& imageIsFile);

    Kind kind() const { return m_kind; }
    bool inDiskImage() const { return m_kind == Kind::ImageEntry; }
    bool isPc64File() const { return m_kind == Kind::Pc64File; }
    // The file's path, or the image's or archive's.
    const QString& path() const { return m_path; }
    // The name of the entry in the image, as listed.
    const QString& name() const { return m_name; }
    // The folder in the image the entry is in, its parts joined by '/'; empty for an entry of
    // the image itself and for every other kind of place.
    const QString& folder() const { return m_folder; }
    // The image's path and the folder's in it, what holds an entry ("games.d2m/PARTITION 1");
    // the path itself for every other kind of place.
    QString imagePlace() const;
    // The name without the type or suffix it is listed or stored with: "Notes" for Notes.usr in
    // an image or notes.cvt in a folder; what a document is saved or shown under.
    QString stem() const;
    // The entry as it was listed, and the image it was listed from.
    const std::optional<Container::Entry>& entry() const { return m_entry; }
    const std::shared_ptr<const ImageListing>& listing() const { return m_listing; }

    // The whole path, composed with '/': the file's, or the image's, the folder's and the name.
    QString text() const;
    // The same with the system's separators, as the status line and the messages show it.
    QString shown() const;

private:
    Kind m_kind = Kind::Standard;
    QString m_path;
    QString m_name;
    QString m_folder;
    std::optional<Container::Entry> m_entry;
    std::shared_ptr<const ImageListing> m_listing;
};

// A folder and a name in it, with one '/' between them.
QString joinPath(const QString& folder, const QString& name);
