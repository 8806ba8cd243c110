#include "disk/BlankDisk.h"

#include "disk/BamLayout.h"
#include "disk/DriveGeometry.h"

#include <algorithm>

namespace {
constexpr char kPadding = char(0xA0);

// What a drive writes into a new disk's header beyond the places its row of the table gives.
struct Format {
    BamShape bam; // the drives are told apart by the shape of their map
    char version; // the DOS version byte after the link to the directory
    const char* dosType;
    int paddingAfterType; // the $A0 bytes after the DOS type
    // What else the drive writes: a flag or the BAM sectors' own headers.
    void (*finish)(QByteArray& image, const DriveGeometry& geometry, QByteArrayView id);
};

void nothingMore(QByteArray&, const DriveGeometry&, QByteArrayView) {}

// A 1571 marks its disk double-sided in the header's fourth byte.
void doubleSided(QByteArray& image, const DriveGeometry& geometry, QByteArrayView) {
    image[geometry.offsetOf(geometry.row().header.track, 0) + 3] = char(0x80);
}

// The 1581's two BAM sectors after its header, linked one to the next, each with the DOS
// version, its complement, the ID and the I/O byte.
void bamSectors1581(QByteArray& image, const DriveGeometry& geometry, QByteArrayView id) {
    const int track = geometry.row().header.track;
    for (int sector : {1, 2}) {
        char* bam = image.data() + geometry.offsetOf(track, sector);
        bam[0] = char(sector == 1 ? track : 0);
        bam[1] = char(sector == 1 ? 2 : 0xFF);
        bam[2] = 'D';
        bam[3] = char(~'D');
        bam[4] = id[0];
        bam[5] = id[1];
        bam[6] = char(0xC0);
    }
}

constexpr Format kFormats[] = {
    {BamLayout::commodore1541, 'A', "2A", 4, nothingMore},
    {BamLayout::commodore1571, 'A', "2A", 4, doubleSided},
    {BamLayout::commodore1581, 'D', "3D", 2, bamSectors1581},
};
} // namespace

namespace blankDisk {

Expected<QByteArray, QString> make(DiskKind kind, QByteArrayView name, QByteArrayView id) {
    const DiskGeometry& row = kind.row();
    const auto format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                     [&](const Format& f) { return f.bam == row.bam; });
    if (format == std::end(kFormats))
        return unexpected(QStringLiteral("A new %1 disk is not made by this program")
                              .arg(DriveGeometry::nameOf(kind)));
    const auto geometry = DriveGeometry::of(kind, row.imageBytes(row.trackCounts[0], false));
    QByteArray image(qsizetype(row.imageBytes(row.trackCounts[0], false)), '\0');

    // The header: the link to the directory, the DOS version, then the name and ID fields.
    char* header = image.data() + geometry->offsetOf(row.header.track, 0);
    header[0] = char(geometry->directoryTrack());
    header[1] = char(geometry->firstDirectorySector());
    header[2] = format->version;
    const QByteArray fitted =
        name.first(std::min<qsizetype>(name.size(), 16)).toByteArray().leftJustified(16, kPadding);
    std::copy(fitted.begin(), fitted.end(), header + row.header.name);
    std::fill_n(header + row.header.name + 16, row.header.id - row.header.name - 16, kPadding);
    const QByteArray ids =
        id.first(std::min<qsizetype>(id.size(), 2)).toByteArray().leftJustified(2, kPadding);
    std::copy(ids.begin(), ids.end(), header + row.header.id);
    std::fill_n(header + row.header.id + 2, row.header.dosType - row.header.id - 2, kPadding);
    std::copy_n(format->dosType, 2, header + row.header.dosType);
    std::fill_n(header + row.header.dosType + 2, format->paddingAfterType, kPadding);
    format->finish(image, *geometry, ids);

    // The first directory sector, empty and last.
    image[geometry->offsetOf(geometry->directoryTrack(), geometry->firstDirectorySector()) + 1] =
        char(0xFF);

    // Every sector free but the drive's own: the header's and the BAM's, the directory's first,
    // and the whole of a track kept for the map.
    const BamLayout bam = BamLayout::of(image, *geometry);
    const auto kept = [&](int track, int sector) {
        if (track == row.mapTrack ||
            (track == geometry->directoryTrack() && sector == geometry->firstDirectorySector()))
            return true;
        return std::any_of(
            bam.reserved().begin(), bam.reserved().end(),
            [&](const BamLayout::Reserved& r) { return r.track == track && r.sector == sector; });
    };
    for (int track = 1; track <= geometry->tracks(); ++track)
        for (int sector = 0; sector < geometry->sectorsIn(track); ++sector)
            if (!kept(track, sector))
                bam.setFree(image, track, sector, true);
    return image;
}

} // namespace blankDisk
