/*
 * Reads and writes a GEOS file at a place, by one of two routes. In a disk image, a read goes from
 * container to entry to file and stops at the first step that fails, with its reason; a write runs
 * inside changeImage. Outside an image, the file is read whole and parsed as CVT, or built as CVT
 * and written.
 */
#include "io/GeosPlaces.h"

#include "disk/Container.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

namespace {
// The most a CVT can hold: 127 records of up to 255 blocks, with its header.
constexpr qint64 kLargestCvtBytes = 8 << 20;
} // namespace

Expected<cvt::Read, QString> readGeosPlace(FileLayer& files, const Location& where) {
    if (where.inDiskImage()) {
        const auto container = containerOf(files, where);
        if (!container)
            return unexpected(container.error().reason);
        // A damaged directory is told before the entry is looked for: it lists none.
        if (!(*container)->listingFault().isEmpty())
            return unexpected((*container)->listingFault());
        const auto entry = entryOf(**container, where);
        if (!entry)
            return unexpected(entry.error());
        auto file = (*container)->readGeos(*entry);
        if (!file)
            return unexpected(file.error());
        return cvt::Read{std::move(*file), {}};
    }
    // A PC64 file or the standard stream is refused here, before anything is read.
    if (where.kind() != Location::Kind::File)
        return unexpected(QStringLiteral("It is no GEOS file: a GEOS file is an entry in a disk "
                                         "image or a CVT file"));
    // 127 records of 255 blocks with 254 data bytes each make 8,225,790 bytes, which the limit of
    // 8,388,608 covers with room for the header.
    auto bytes = readWholeFile(files, where.path(), kLargestCvtBytes);
    if (!bytes)
        return unexpected(bytes.error().reason);
    return cvt::read(*bytes);
}

Expected<GeosFile, QString> readGeosFile(FileLayer& files, const Location& where) {
    auto read = readGeosPlace(files, where);
    if (!read)
        return unexpected(read.error());
    // The notes on unreadable parts are dropped here; a caller that must report damage uses
    // readGeosPlace.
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
