/*
 * Builds Locations from typed paths, folder names and listings, and turns them back into text.
 * Stored paths use '/', and a default Location is the standard stream. ofPath goes by the text
 * first and asks the file system only when the part before the last '/' is named like an image.
 */
#include "io/Location.h"

#include "disk/ContainerFormats.h"
#include "io/FileLayer.h"

#include <QDir>

std::optional<Container::Entry> ImageListing::entryNamed(const QString& listedName) const {
    // The container's own lookup, which finds a listed name at once.
    if (auto entry = container->find(listedName))
        return std::move(*entry);
    return std::nullopt;
}

bool isFolderLikeName(const QString& path) {
    return containerFormats::namesFolder(path);
}

QString joinPath(const QString& folder, const QString& name) {
    // An empty folder adds no separator, so "a" stays relative and does not become "/a"; "/" and
    // "a" give "/a", not "//a".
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

Location Location::inImage(const QString& image, const QString& name) {
    Location place;
    place.m_kind = Kind::ImageEntry;
    place.m_path = QDir::fromNativeSeparators(image);
    place.m_name = name;
    return place;
}

Location Location::inListing(std::shared_ptr<const ImageListing> listing, const QString& name) {
    Location place = inImage(listing->image, name);
    // The lookup comes before the move, which empties the pointer. A name not listed leaves no
    // entry, but the listing still rides along.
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
    if (path == QLatin1String("-"))
        return standardStream();
    const QString composed = QDir::fromNativeSeparators(path);
    // An image holds no folders, so only the part before the last separator can be one.
    const qsizetype slash = composed.lastIndexOf(QLatin1Char('/'));
    // Without a slash this is -1, and for "/a" it is 0: neither leaves a name in front that could
    // be an image.
    if (slash > 0) {
        const QString image = composed.left(slash);
        if (isFolderLikeName(image)) {
            auto known = imageIsFile.find(image);
            if (known == imageIsFile.end())
                known = imageIsFile.insert(image, files.status(image).isFile());
            if (*known)
                return inImage(image, composed.mid(slash + 1));
        }
    }
    // A real folder named like an image ends up here too, so what it holds stays a plain file.
    // Without a slash, mid(-1 + 1) takes the whole path as the name.
    Location place = file(composed);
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
        return joinPath(m_path, m_name);
    case Kind::Standard:
        break;
    }
    return QStringLiteral("-");
}

QString Location::shown() const {
    return QDir::toNativeSeparators(text());
}
