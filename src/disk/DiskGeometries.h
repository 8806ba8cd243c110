#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <span>

class BamLayout;
// How a drive keeps its block availability map: lays out the places of one image's map.
using BamShape = void (*)(BamLayout& layout, QByteArrayView image);

// The one table of disk geometries: a row for each kind of disk the program holds as an image,
// with everything the image's model asks of its kind. A new kind of disk is one row in
// DiskGeometries.cpp, and a shape of BAM (BamLayout.h) where its drive keeps the map a new way;
// the table of container formats takes every row as a disk image of its own.
struct DiskGeometry {
    // A run of tracks of one side with the same number of sectors, up to its last track; the
    // last zone (its last track 0) runs to the side's end.
    struct Zone {
        int lastTrack = 0;
        int sectors = 0;
    };
    // Where the drive keeps the disk's name, ID and DOS type: the first sector of a track and
    // the offsets in it.
    struct Header {
        int track = 0;
        int name = 0;
        int id = 0;
        int dosType = 0;
    };
    static constexpr int kZones = 4;
    static constexpr int kTrackCounts = 3;

    const char* suffix; // in lower case, without its dot; in capitals it names the kind
    Zone zones[kZones];
    // The tracks of one side, where a second side repeats the first's zones; 0 for one side.
    int sideTracks = 0;
    // The tracks an image may have, 0 after the last: its sizes are their sectors' bytes, and
    // with errorBytes one byte more for each sector.
    int trackCounts[kTrackCounts] = {};
    bool errorBytes = false;
    Header header;
    int directoryTrack = 0;
    int firstDirectorySector = 1;
    // The step between a new directory sector and the last one.
    int directoryInterleave = 1;
    int maxEntries = 0;
    // The step between the sectors of a file, as the drive writes them.
    int fileInterleave = 1;
    // A track the drive keeps for its map besides the directory's, 0 for none (a 1571's 53).
    int mapTrack = 0;
    // Whether a REL file's side sectors hang off a super side sector, as a 1581 writes them.
    bool superSideSector = false;
    BamShape bam = nullptr;

    // The sectors of a track of the side's zones.
    constexpr int sectorsIn(int track) const {
        if (sideTracks > 0 && track > sideTracks)
            track -= sideTracks;
        for (const Zone& zone : zones)
            if (track <= zone.lastTrack || zone.lastTrack == 0)
                return zone.sectors;
        return 0;
    }
    constexpr qint64 sectorsOf(int tracks) const {
        qint64 sectors = 0;
        for (int t = 1; t <= tracks; ++t)
            sectors += sectorsIn(t);
        return sectors;
    }
    // The bytes of an image of that many tracks, with or without its error bytes.
    constexpr qint64 imageBytes(int tracks, bool withErrors) const {
        return sectorsOf(tracks) * (withErrors ? 257 : 256);
    }
};

// A kind of disk: its row of the table.
class DiskKind {
public:
    // The kinds the program and its tests name; every kind is found by its suffix as well.
    static const DiskKind D64, D71, D81, D80, D82;

    constexpr explicit DiskKind(const DiskGeometry* row) : m_row(row) {}
    const DiskGeometry& row() const { return *m_row; }
    bool operator==(const DiskKind&) const = default;

private:
    const DiskGeometry* m_row;
};

// The largest disk image of the table: no file written into a container is larger.
constexpr qint64 kLargestDiskImageBytes = 1066496;

namespace diskGeometries {
// Every row, in the order the table of container formats lists them.
std::span<const DiskGeometry> all();
// The kind a suffix (any case, without its dot) names; nothing for others.
const DiskGeometry* ofSuffix(QStringView suffix);
} // namespace diskGeometries
