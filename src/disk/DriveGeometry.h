#pragma once

#include "disk/DiskGeometries.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The shape of one image's disk, its kind's row of the table of disk geometries at the tracks
// the image has: its tracks and their sectors, where each sector lies in the image, where the
// directory lives and how the drive lays out files on it. Nothing here reads the image's bytes.
class DriveGeometry {
public:
    static constexpr int kSectorBytes = 256;

    // The geometry of an image of that kind and size; nothing when no such image has that size.
    static std::optional<DriveGeometry> of(DiskKind kind, qint64 imageBytes);
    // The geometry of a disk of that kind and any number of tracks, 1 to 255: a disk whose size
    // is its own (a CMD native partition's) rather than one its row lists.
    static DriveGeometry ofTracks(DiskKind kind, int tracks, bool errorBytes);
    // The kind a suffix (any case, without its dot) names; nothing for others.
    static std::optional<DiskKind> kindOfSuffix(QStringView suffix);
    // A kind as messages name it: its suffix in capitals.
    static QString nameOf(DiskKind kind);

    DiskKind kind() const { return m_kind; }
    const DiskGeometry& row() const { return m_kind.row(); }
    int tracks() const { return m_tracks; }
    int sectorsIn(int track) const { return row().sectorsIn(track); }
    bool valid(int track, int sector) const;
    qsizetype offsetOf(int track, int sector) const {
        return m_trackStart[track] + qsizetype(sector) * kSectorBytes;
    }
    // The sectors of the disk, each with an error byte when the image carries them.
    int sectors() const { return m_sectors; }
    bool hasErrorBytes() const { return m_errorBytes; }
    // Where a sector's error byte lies in the image; -1 when it carries none.
    qsizetype errorByteOf(int track, int sector) const {
        return m_errorBytes
                   ? qsizetype(m_sectors) * kSectorBytes + offsetOf(track, sector) / kSectorBytes
                   : -1;
    }

    int directoryTrack() const { return row().directoryTrack; }
    int firstDirectorySector() const { return row().firstDirectorySector; }
    int maxEntries() const { return row().maxEntries; }
    // The step between a new directory sector and the last one.
    int directoryInterleave() const { return row().directoryInterleave; }
    // The step between the sectors of a file, as the drive writes them.
    int fileInterleave() const { return row().fileInterleave; }
    // Whether the drive writes files on a track: not on the directory's, nor on a track it keeps
    // for its map. A track the BAM does not keep is not written on either (BamLayout).
    bool usableForFiles(int track) const;
    // Whether a REL file's side sectors hang off a super side sector, as a 1581 writes them.
    bool hasSuperSideSector() const { return row().superSideSector; }

private:
    DriveGeometry(DiskKind kind, int tracks, bool errorBytes);
    DiskKind m_kind;
    int m_tracks;
    int m_sectors = 0;
    bool m_errorBytes;
    QList<qsizetype> m_trackStart;
};
