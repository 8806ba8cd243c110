#include "disk/BamLayout.h"

#include "disk/DiskDamage.h"

#include <QSet>
#include <algorithm>
#include <bit>

namespace {
int popcount(const unsigned char* bits, int bytes) {
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        n += std::popcount(bits[i]);
    return n;
}

// The tracks one BAM sector of an 8050 or 8250 can describe: 5 bytes each after its 6 first.
constexpr int kTracksPerPetBam = 50;
// The tracks of one side of an 8050 or 8250 disk.
constexpr int kPetSideTracks = 77;
} // namespace

BamLayout BamLayout::of(QByteArrayView image, const DriveGeometry& geometry) {
    BamLayout layout(geometry);
    layout.m_places.resize(geometry.tracks() + 1);
    geometry.row().bam(layout, image);
    return layout;
}

void BamLayout::commodore1541(BamLayout& layout, QByteArrayView image) {
    const int track = layout.m_geometry.row().header.track;
    const qsizetype header = layout.m_geometry.offsetOf(track, 0);
    layout.m_reserved.append({track, 0, QStringLiteral("the BAM")});
    for (int t = 1; t <= 35; ++t)
        layout.m_places[t] = {header + 4 + 4 * (t - 1), header + 5 + 4 * (t - 1)};
    if (layout.m_geometry.tracks() < 40)
        return;
    // SpeedDOS keeps tracks 36-40 at $C0, DolphinDOS at $AC: the one whose counts agree with
    // their bitmaps, some of them free, is the one this image uses. Without either the disk's
    // map keeps tracks 1-35 only, and so does a 42-track disk's for its last two.
    for (int at : {0xC0, 0xAC}) {
        const auto* bam = reinterpret_cast<const unsigned char*>(image.data()) + header + at;
        bool agrees = false;
        for (int i = 0; i < 5; ++i) {
            const int count = bam[4 * i];
            if (count > 17 || count != popcount(bam + 4 * i + 1, 3)) {
                agrees = false;
                break;
            }
            agrees = agrees || count > 0;
        }
        if (agrees) {
            for (int t = 36; t <= 40; ++t)
                layout.m_places[t] = {header + at + 4 * (t - 36), header + at + 1 + 4 * (t - 36)};
            return;
        }
    }
}

void BamLayout::commodore1571(BamLayout& layout, QByteArrayView image) {
    commodore1541(layout, image);
    // The second side's counts follow the first side's entries; its bitmaps fill the first
    // sector of the track the drive keeps for them.
    const DriveGeometry& geometry = layout.m_geometry;
    const int mapTrack = geometry.row().mapTrack;
    const qsizetype counts = geometry.offsetOf(geometry.row().header.track, 0) + 0xDD;
    const qsizetype bitmaps = geometry.offsetOf(mapTrack, 0);
    layout.m_reserved.append({mapTrack, 0, QStringLiteral("the BAM")});
    layout.m_blankableCounts = counts;
    for (int t = 36; t <= 70; ++t)
        layout.m_places[t] = {counts + (t - 36), bitmaps + 3 * (t - 36), true};
}

void BamLayout::commodore1581(BamLayout& layout, QByteArrayView) {
    const int track = layout.m_geometry.row().header.track;
    layout.m_reserved.append({track, 0, QStringLiteral("the disk header")});
    layout.m_reserved.append({track, 1, QStringLiteral("the BAM")});
    layout.m_reserved.append({track, 2, QStringLiteral("the BAM")});
    for (int t = 1; t <= 80; ++t) {
        const qsizetype at =
            layout.m_geometry.offsetOf(track, t <= 40 ? 1 : 2) + 0x10 + 6 * ((t - 1) % 40);
        layout.m_places[t] = {at, at + 1};
    }
}

void BamLayout::pet(BamLayout& layout, QByteArrayView image) {
    layout.layOutPet(image);
}

void BamLayout::layOutPet(QByteArrayView image) {
    // The header links to the first BAM sector. Each covers the tracks from its byte 4 to
    // before its byte 5, the next one going on where it stops, up to the disk's last track. The
    // last one's link is not followed: some disks point it at the directory. An 8250 disk may be
    // formatted on one side only, as an 8050's: its BAM then stops after track 77, its link
    // ending there or pointing at the directory, and the second side is not written on.
    const int directory = m_geometry.directoryTrack();
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    const auto sector = [&](int t, int s) { return bytes + m_geometry.offsetOf(t, s); };
    // Sectors are remembered as track * 256 + sector. The header is in the set from the start, so
    // a link back to it counts as a loop.
    QSet<int> seen{directory * 256};
    m_reserved.append({directory, 0, QStringLiteral("the disk header")});
    // Collected apart and added only at the end, so that a faulty chain reserves nothing but the
    // header.
    QList<Reserved> bam;
    const unsigned char* header = sector(directory, 0);
    int t = header[0], s = header[1];
    for (int next = 1; next <= m_geometry.tracks();) {
        const bool endsHere = t == 0 || (t == directory && s == m_geometry.firstDirectorySector());
        // The one early end that is no fault: tracks 1 to 77 are covered and 78 comes next. The
        // second side's tracks then have no entry.
        if (endsHere && next == kPetSideTracks + 1)
            break;
        if (endsHere) {
            m_fault = next == 1
                          ? damagedDisk(QStringLiteral("the disk header links to no BAM"))
                          : damagedDisk(
                                QStringLiteral("the BAM covers tracks 1 to %1 only").arg(next - 1));
            break;
        }
        // The link comes straight from the image, so it must be checked before sector() makes a
        // pointer of it.
        if (!m_geometry.valid(t, s)) {
            m_fault = damagedDisk(QStringLiteral("the BAM leaves the disk"));
            break;
        }
        if (seen.contains(t * 256 + s)) {
            m_fault = damagedDisk(QStringLiteral("the BAM loops"));
            break;
        }
        seen.insert(t * 256 + s);
        const unsigned char* at = sector(t, s);
        const int first = at[4], end = at[5];
        const QString covers = QStringLiteral("the BAM sector at track %1 sector %2 covers tracks "
                                              "%3 to %4")
                                   .arg(t)
                                   .arg(s)
                                   .arg(first)
                                   .arg(end - 1);
        // Sectors must join without gap or overlap: after one with first 1 and end 51, the next
        // must begin at 51. As end lies above first, every round moves on and the loop ends.
        if (first != next || end <= first) {
            m_fault = damagedDisk(covers + QStringLiteral(", where track %1 comes next").arg(next));
            break;
        }
        if (end > m_geometry.tracks() + 1) {
            m_fault = damagedDisk(
                covers +
                QStringLiteral(", past the disk's last track %1").arg(m_geometry.tracks()));
            break;
        }
        // Fifty entries of 5 bytes after the first 6 fill the 256 bytes exactly; one more would
        // run into the next sector.
        if (end - first > kTracksPerPetBam) {
            m_fault = damagedDisk(covers + QStringLiteral(", more than a sector holds"));
            break;
        }
        const qsizetype base = m_geometry.offsetOf(t, s) + 6;
        for (int track = first; track < end; ++track)
            m_places[track] = {base + 5 * (track - first), base + 5 * (track - first) + 1};
        bam.append({t, s, QStringLiteral("the BAM")});
        next = end;
        t = at[0];
        s = at[1];
    }
    // A fault also clears the tracks placed before it was found, so that nothing is read or
    // changed through half a BAM.
    if (!m_fault.isEmpty()) {
        std::fill(m_places.begin(), m_places.end(), Place());
        return;
    }
    m_reserved += bam;
}

bool BamLayout::isFree(QByteArrayView image, int track, int sector) const {
    const Place at = place(track);
    if (at.count < 0)
        return false;
    // A set bit means free, lowest bit first: sector 10 is bit 2 of the bitmap's second byte.
    return static_cast<unsigned char>(image[at.bitmap + sector / 8]) & (1 << (sector % 8));
}

// Changes the bit and the count together. The sector is not checked, so it must be one the track
// has.
void BamLayout::setFree(QByteArray& image, int track, int sector, bool free) const {
    const Place at = place(track);
    if (at.count < 0)
        return;
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());
    unsigned char& bits = bytes[at.bitmap + sector / 8];
    const unsigned char bit = static_cast<unsigned char>(1 << (sector % 8));
    // Freeing a free sector or taking a used one must not move the count. The count is stepped by
    // one and not worked out anew, so a difference from the bitmap that was there before remains.
    if (bool(bits & bit) == free)
        return;
    if (free) {
        bits |= bit;
        ++bytes[at.count];
    } else {
        bits &= static_cast<unsigned char>(~bit);
        --bytes[at.count];
    }
}

int BamLayout::freeInBitmap(QByteArrayView image, int track) const {
    int free = 0;
    // Only the track's own sectors are asked for, so bits set beyond its last sector do not count.
    for (int s = 0; s < m_geometry.sectorsIn(track); ++s)
        free += isFree(image, track, s);
    return free;
}

int BamLayout::storedCount(QByteArrayView image, int track) const {
    const Place at = place(track);
    return at.count < 0 ? 0 : static_cast<unsigned char>(image[at.count]);
}

// Writes the count alone, as one byte, and leaves the bitmap as it is.
void BamLayout::setStoredCount(QByteArray& image, int track, int count) const {
    const Place at = place(track);
    if (at.count >= 0)
        image[at.count] = static_cast<char>(count);
}

bool BamLayout::keepsCount(QByteArrayView image, int track) const {
    const Place at = place(track);
    if (at.count < 0)
        return false;
    if (!at.countMayBeBlank)
        return true;
    // One count above 0 among the 35 shows that the side's counts are kept; a 0 for a single track
    // is then a real count.
    const QByteArrayView counts = image.sliced(m_blankableCounts, 35);
    return std::any_of(counts.begin(), counts.end(), [](char c) { return c != 0; });
}
