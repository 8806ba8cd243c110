/*
 * Holds the constant table of Commodore disk formats and the lookups into it. DiskKind wraps a
 * pointer to a row, so two kinds are equal when they point at the same element of this one array.
 * The named kinds find their rows by a constexpr text search, a suffix known only at run time goes
 * through ofSuffix(), and all() gives the rows in table order. A compile-time check ties the table
 * to the size limit in the header.
 */
#include "disk/DiskGeometries.h"

#include "disk/BamLayout.h"

#include <algorithm>
#include <iterator>

namespace {
// The 1541's four speed zones, which the 1571 repeats on its second side.
constexpr DiskGeometry::Zone k1541Zones[] = {{17, 21}, {24, 19}, {30, 18}, {0, 17}};
// The 8050's four zones, which the 8250 repeats on its second side.
constexpr DiskGeometry::Zone kPetZones[] = {{39, 29}, {53, 27}, {64, 25}, {0, 23}};

// Fields a row leaves out keep the header's defaults, so a row without sideTracks is one-sided.
// Track 53 of the d71 is taken as 53 - 35 = 18, past the first zone's last track 17, and so has 19
// sectors.
constexpr DiskGeometry kRows[] = {
    {.suffix = "d64",
     .zones = {k1541Zones[0], k1541Zones[1], k1541Zones[2], k1541Zones[3]},
     // 40 and 42 tracks as copiers and speeders write them: the BAM keeps the tracks past 35
     // in one of two places, or not at all (BamLayout::commodore1541).
     .trackCounts = {35, 40, 42},
     .errorBytes = true,
     .header = {.track = 18, .name = 0x90, .id = 0xA2, .dosType = 0xA5},
     .directoryTrack = 18,
     .directoryInterleave = 3,
     .maxEntries = 144,
     .fileInterleave = 10,
     .bam = BamLayout::commodore1541},
    {.suffix = "d71",
     .zones = {k1541Zones[0], k1541Zones[1], k1541Zones[2], k1541Zones[3]},
     .sideTracks = 35,
     .trackCounts = {70},
     .errorBytes = true,
     .header = {.track = 18, .name = 0x90, .id = 0xA2, .dosType = 0xA5},
     .directoryTrack = 18,
     .directoryInterleave = 3,
     .maxEntries = 144,
     .fileInterleave = 6,
     .mapTrack = 53,
     .bam = BamLayout::commodore1571},
    {.suffix = "d81",
     .zones = {{0, 40}},
     .trackCounts = {80},
     .errorBytes = true,
     .header = {.track = 40, .name = 0x04, .id = 0x16, .dosType = 0x19},
     .directoryTrack = 40,
     .firstDirectorySector = 3,
     .directoryInterleave = 1,
     .maxEntries = 296,
     .fileInterleave = 1,
     .superSideSector = true,
     .bam = BamLayout::commodore1581},
    // The 8050 chains its directory three sectors at a time, as a real disk shows.
    {.suffix = "d80",
     .zones = {kPetZones[0], kPetZones[1], kPetZones[2], kPetZones[3]},
     .trackCounts = {77},
     .header = {.track = 39, .name = 0x06, .id = 0x18, .dosType = 0x1B},
     .directoryTrack = 39,
     .directoryInterleave = 3,
     .maxEntries = 224,
     .fileInterleave = 1,
     .bam = BamLayout::pet},
    {.suffix = "d82",
     .zones = {kPetZones[0], kPetZones[1], kPetZones[2], kPetZones[3]},
     .sideTracks = 77,
     .trackCounts = {154},
     .header = {.track = 39, .name = 0x06, .id = 0x18, .dosType = 0x1B},
     .directoryTrack = 39,
     .directoryInterleave = 3,
     .maxEntries = 224,
     .fileInterleave = 1,
     .bam = BamLayout::pet},
};

// Runs at compile time, where std::strcmp cannot. The loop stops at the end of a, so "d8" against
// "d80" ends by comparing 0 with '0' and is no match.
constexpr bool sameText(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}
// The suffixes passed below must be in the table: a nullptr would compile, and DiskKind::row()
// dereferences it.
constexpr const DiskGeometry* rowOf(const char* suffix) {
    for (const DiskGeometry& row : kRows)
        if (sameText(row.suffix, suffix))
            return &row;
    return nullptr;
}

// The d82 decides it: 2083 sectors a side, 4166 on both, times 256 bytes makes 1,066,496. A larger
// row stops the build until the header's constant follows.
constexpr qint64 largestImage() {
    qint64 largest = 0;
    for (const DiskGeometry& row : kRows)
        for (int tracks : row.trackCounts)
            if (tracks > 0)
                largest = std::max(largest, row.imageBytes(tracks, row.errorBytes));
    return largest;
}
static_assert(largestImage() == kLargestDiskImageBytes,
              "kLargestDiskImageBytes is the largest image of the table");
} // namespace

const DiskKind DiskKind::D64{rowOf("d64")};
const DiskKind DiskKind::D71{rowOf("d71")};
const DiskKind DiskKind::D81{rowOf("d81")};
const DiskKind DiskKind::D80{rowOf("d80")};
const DiskKind DiskKind::D82{rowOf("d82")};

namespace diskGeometries {

std::span<const DiskGeometry> all() {
    return kRows;
}

const DiskGeometry* ofSuffix(QStringView suffix) {
    for (const DiskGeometry& row : kRows)
        if (suffix.compare(QLatin1String(row.suffix), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

} // namespace diskGeometries
