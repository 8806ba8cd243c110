/*
 * Reads and writes one GEOS file wherever a Location points, as an entry in a disk image or as a
 * CVT file. Reading goes through readGeosPlace, which uses the listing the Location carries or
 * else opens the image; readGeosFile calls it and drops the notes on damage. Writing goes through
 * changeImage for an image, else a CVT is built in memory and saved.
 */
#include "io/GeosPlaces.h"

#include "disk/Container.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

namespace {
// The most a CVT can hold: 127 records of up to 255 blocks, with its header.
constexpr qint64 kLargestCvtBytes = 8 << 20;

Expected<GeosFile, QString> geosEntry(const ImageListing& listing,
                                      const std::optional<Container::Entry>& listed,
                                      const QString& name) {
    const auto entry =
        listed ? Expected<Container::Entry, QString>(*listed) : listing.container->find(name);
    if (!entry)
        return unexpected(entry.error());
    return listing.container->readGeos(*entry);
}
} // namespace

Expected<cvt::Read, QString> readGeosPlace(FileLayer& files, const Location& where) {
    if (where.inDiskImage()) {
        std::shared_ptr<const ImageListing> listing = where.listing();
        if (!listing) {
            auto opened = openImage(files, where.path());
            if (!opened)
                return unexpected(opened.error());
            listing = std::move(*opened);
        }
        // Checked before the lookup, so a faulty listing is reported as such and not as a missing
        // name.
        if (!listing->container->listingFault().isEmpty())
            return unexpected(listing->container->listingFault());
        // The listed entry is used only with the listing it came from; an image opened just now is
        // searched by name.
        auto file =
            geosEntry(*listing, where.listing() ? where.entry() : std::nullopt, where.name());
        if (!file)
            return unexpected(file.error());
        return cvt::Read{std::move(*file), {}};
    }
    if (where.kind() != Location::Kind::File)
        return unexpected(QStringLiteral("It is no GEOS file: a GEOS file is an entry in a disk "
                                         "image or a CVT file"));
    // With 254 data bytes to a block, 127 records of 255 blocks are 8,225,790 bytes, just under
    // the limit of 8,388,608.
    auto bytes = readWholeFile(files, where.path(), kLargestCvtBytes);
    if (!bytes)
        return unexpected(bytes.error().reason);
    return cvt::read(*bytes);
}

Expected<GeosFile, QString> readGeosFile(FileLayer& files, const Location& where) {
    auto read = readGeosPlace(files, where);
    if (!read)
        return unexpected(read.error());
    return std::move(read->file);
}

Expected<void, FileRefusal> writeGeosFile(FileLayer& files, const Location& where,
                                          const GeosFile& file) {
    if (where.inDiskImage())
        return changeImage(files, where, [&](Container& model) {
            return model.writeGeosNamed(where.name(), file);
        });
    return writeFileExactly(files, where, cvt::build(file));
}
