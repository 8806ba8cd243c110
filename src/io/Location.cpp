/*
 * Turns a path into a place (a plain file, a PC64 file, an entry in a disk image or the standard
 * stream) and a place back into text. ofPath cuts off the last part as the name and asks
 * imagePlaceOf whether the rest is an image or a folder inside one; the factory functions then
 * store the pieces with forward slashes. A caller that resolves many paths can pass its own table
 * of answers, so that an image is looked up in the file system once.
 */
#include "io/Location.h"

#include "disk/ContainerFormats.h"
#include "io/FileLayer.h"

#include <QDir>
#include <QFileInfo>

std::optional<Container::Entry> ImageListing::entryNamed(const QString& listedName) const {
    // The container's own lookup, which finds a listed name at once.
    if (auto entry = container->find(listedName))
        return std::move(*entry);
    return std::nullopt;
}

QString ImageListing::place() const {
    return folder.isEmpty() ? image : joinPath(image, folder);
}

bool isFolderLikeName(const QString& path) {
    return containerFormats::namesFolder(path);
}

namespace {
// A folder's path in an image with no empty parts, as "a//b/" is "a/b".
QString folderPath(const QString& folder) {
    return folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}
} // namespace

std::optional<ImagePlace> imagePlaceOf(const QString& path, const FileLayer& files,
                                       QHash<QString, bool>& imageIsFile) {
    const auto isFile = [&](const QString& image) {
        // Negative answers are kept too, so a table that outlives one call does not notice an
        // image created or removed since.
        auto known = imageIsFile.find(image);
        if (known == imageIsFile.end())
            known = imageIsFile.insert(image, files.status(image).isFile());
        return *known;
    };
    // The whole path is tried first, as the loop below only tries what stands before a slash.
    if (isFolderLikeName(path) && isFile(path))
        return ImagePlace{path, QString()};
    // A folder in an image: the parts after the first file on the path of a kind that holds
    // folders. Only a part named as such a kind is asked about the file system.
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash > 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        // For "x/disk/one//two", where "disk" is an image that holds folders, "x" is tried first,
        // then "x/disk", which leaves the folder "one/two". The search starts at index 1, so the
        // leading slash of an absolute path never yields an empty image name.
        const QString image = path.left(slash);
        const ContainerFormat* format = containerFormats::named(image);
        if (format && format->folders && isFile(image))
            return ImagePlace{image, folderPath(path.mid(slash + 1))};
    }
    return std::nullopt;
}

std::optional<ImagePlace> imagePlaceOf(const QString& path, const FileLayer& files) {
    QHash<QString, bool> imageIsFile;
    return imagePlaceOf(path, files, imageIsFile);
}

QString joinPath(const QString& folder, const QString& name) {
    // An empty folder gives the bare name, not "/name", which would turn a relative path into an
    // absolute one.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

Location Location::file(const QString& path) {
    Location place;
    place.m_kind = Kind::File;
    place.m_path = QDir::fromNativeSeparators(path);
    return place;
}

Location Location::inFolder(const QString& folder, const QString& name) {
    return file(joinPath(QDir::fromNativeSeparators(folder), name));
}

Location Location::inImage(const QString& image, const QString& name, const QString& folder) {
    Location place;
    place.m_kind = Kind::ImageEntry;
    place.m_path = QDir::fromNativeSeparators(image);
    // Stored as given, while the image and the folder have their separators converted: a backslash
    // in an entry's name is not touched here.
    place.m_name = name;
    place.m_folder = folderPath(QDir::fromNativeSeparators(folder));
    return place;
}

Location Location::inListing(std::shared_ptr<const ImageListing> listing, const QString& name) {
    Location place = inImage(listing->image, name, listing->folder);
    // The listing must not be null, and is moved only after its last use. A name it does not list
    // leaves the entry empty.
    place.m_entry = listing->entryNamed(name);
    place.m_listing = std::move(listing);
    return place;
}

Location Location::standardStream() {
    return Location();
}

Location Location::ofPath(const QString& path, const FileLayer& files) {
    QHash<QString, bool> imageIsFile;
    return ofPath(path, files, imageIsFile);
}

Location Location::ofPath(const QString& path, const FileLayer& files,
                          QHash<QString, bool>& imageIsFile) {
    // Only the exact text "-" means the stream; "./-" still reaches a file of that name.
    if (path == QLatin1String("-"))
        return standardStream();
    const QString composed = QDir::fromNativeSeparators(path);
    // The last part is the entry's name; what comes before it, the image or a folder in it.
    const qsizetype slash = composed.lastIndexOf(QLatin1Char('/'));
    // Without a slash, or with only a leading one, no image can come before the name. A path that
    // ends at the image itself, such as "dir/disk", has just "dir" before its last slash and so
    // becomes a file, not an entry.
    if (slash > 0)
        if (const auto holder = imagePlaceOf(composed.left(slash), files, imageIsFile))
            return inImage(holder->image, composed.mid(slash + 1), holder->folder);
    Location place = file(composed);
    // With no slash the index is -1, and mid(0) takes the whole path as the name.
    if (containerFormats::namesSingleFile(composed.mid(slash + 1)))
        place.m_kind = Kind::Pc64File;
    return place;
}

QString Location::text() const {
    switch (m_kind) {
    case Kind::File:
    case Kind::Pc64File:
        return m_path;
    case Kind::ImageEntry:
        return joinPath(imagePlace(), m_name);
    case Kind::Standard:
        break;
    }
    // The same "-" that ofPath takes for the standard stream.
    return QStringLiteral("-");
}

QString Location::imagePlace() const {
    return m_folder.isEmpty() ? m_path : joinPath(m_path, m_folder);
}

QString Location::stem() const {
    const QString name = inDiskImage() ? m_name : QFileInfo(m_path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last dot counts, and not one at the start: "a.b.c" gives "a.b", while ".name" stays
    // whole.
    return dot > 0 ? name.left(dot) : name;
}

// For display; text() keeps the forward slashes that the path code here splits on.
QString Location::shown() const {
    return QDir::toNativeSeparators(text());
}
