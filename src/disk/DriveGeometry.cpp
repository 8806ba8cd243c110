/*
 * Matches an image's size to a disk shape and lays the tracks out in advance. Both factories end
 * in the private constructor, which sums the sectors track by track; the header's offset and error
 * byte lookups then only index that table.
 */
#include "disk/DriveGeometry.h"

#include <algorithm>

std::optional<DriveGeometry> DriveGeometry::of(DiskKind kind, qint64 imageBytes) {
    const DiskGeometry& row = kind.row();
    for (int tracks : row.trackCounts) {
        // A count of 0 ends a row's list.
        if (tracks <= 0)
            break;
        if (row.imageBytes(tracks, false) == imageBytes)
            return DriveGeometry(kind, tracks, false);
        if (row.errorBytes && row.imageBytes(tracks, true) == imageBytes)
            return DriveGeometry(kind, tracks, true);
    }
    return std::nullopt;
}

DriveGeometry DriveGeometry::ofTracks(DiskKind kind, int tracks, bool errorBytes) {
    return DriveGeometry(kind, std::clamp(tracks, 1, 255), errorBytes);
}

std::optional<DiskKind> DriveGeometry::kindOfSuffix(QStringView suffix) {
    if (const DiskGeometry* row = diskGeometries::ofSuffix(suffix))
        return DiskKind(row);
    return std::nullopt;
}

QString DriveGeometry::nameOf(DiskKind kind) {
    return QString::fromLatin1(kind.row().suffix).toUpper();
}

DriveGeometry::DriveGeometry(DiskKind kind, int tracks, bool errorBytes)
    : m_kind(kind), m_tracks(tracks), m_errorBytes(errorBytes) {
    qsizetype start = 0;
    // The placeholder lets a track number index the list directly. With 21 sectors on track 1,
    // track 2 starts at 21 * 256 = 5376.
    m_trackStart.append(0); // track 0 does not exist
    for (int t = 1; t <= tracks; ++t) {
        m_trackStart.append(start);
        start += qsizetype(sectorsIn(t)) * kSectorBytes;
        m_sectors += sectorsIn(t);
    }
}

bool DriveGeometry::valid(int track, int sector) const {
    // The track is tested first, so sectorsIn is asked only about tracks the disk has.
    return track >= 1 && track <= m_tracks && sector >= 0 && sector < sectorsIn(track);
}

bool DriveGeometry::usableForFiles(int track) const {
    const DiskGeometry& disk = row();
    return track != disk.directoryTrack && track != disk.mapTrack;
}
