/*
 * Lists one directory of a native partition and reads its files, with each directory object
 * holding the whole partition's bytes. The root factory checks the size and starts at 1/1; the
 * constructor then lists at once, filling the files and the subdirectory positions that later
 * reads look up by index. Opening a folder builds another such object on the same bytes and hands
 * down the trail of headers above it, which is how loops are found. What keeps a directory from
 * being listed is stored as its listing fault, which the check then reports.
 */
#include "disk/NativePartition.h"

#include "disk/CommodoreNames.h"
#include "disk/DiskDamage.h"
#include "disk/DiskImageContainer.h"
#include "disk/DosDirectory.h"
#include "disk/FileStructure.h"

#include <bit>

namespace {
// A native partition's shape: tracks of 256 sectors, as many as the partition holds, the header
// on track 1 and REL files with a super side sector, as a 1581 keeps them. It is no row of the
// table of disk geometries: its size is the partition's own, and it is not written.
constexpr DiskGeometry kNativeRow = {
    .suffix = "dnp",
    .zones = {{0, 256}},
    .header = {.track = 1, .name = 4, .id = 22, .dosType = 25},
    .directoryTrack = 1,
    .superSideSector = true,
};

// The directory entry type of a subdirectory, closed.
constexpr unsigned char kSubdirectory = 0x86;
// The BAM's sectors on track 1: eight tracks a sector from 1/2 on, track 0's place holding the
// BAM's own fields.
constexpr int kFirstBamSector = 2;
} // namespace

// 0 would pass the modulo test, so it is ruled out by itself. 131,072 bytes fit as 2 tracks;
// 131,073 do not.
bool NativeDirectory::dnpFits(qint64 size) {
    return size > 0 && size % kTrackBytes == 0 && size / kTrackBytes <= kLargestTracks;
}

QString NativeDirectory::dnpSizeFault(qint64 size) {
    return QStringLiteral("%1 bytes is no DNP: a DNP holds whole tracks of 65,536 bytes, 1 to "
                          "255 of them (at most %2 bytes)")
        .arg(groupedCount(size), groupedCount(kLargestTracks * kTrackBytes));
}

Expected<std::unique_ptr<NativeDirectory>, QString>
NativeDirectory::root(QByteArray partition, bool errorBytes, QString kind, QString readOnly) {
    // With error bytes a track takes 65,536 + 256 = 65,792 bytes, so two tracks are 131,584.
    const qint64 track = errorBytes ? kTrackBytes + 256 : kTrackBytes;
    const qint64 tracks = partition.size() / track;
    // The division rounds down, so multiplying back catches leftover bytes. Having at least one
    // whole track also guarantees that the root's header and the BAM, all on track 1, lie inside
    // the bytes.
    if (tracks < 1 || tracks > kLargestTracks || tracks * track != partition.size())
        return unexpected(QStringLiteral("A native partition is whole tracks of 256 sectors, 1 to "
                                         "255 of them, not %1 bytes")
                              .arg(groupedCount(partition.size())));
    const DriveGeometry geometry =
        DriveGeometry::ofTracks(DiskKind(&kNativeRow), int(tracks), errorBytes);
    return std::unique_ptr<NativeDirectory>(
        new NativeDirectory(std::move(partition), geometry, {1, 1}, {},
                            QStringLiteral("the directory"), std::move(kind), std::move(readOnly)));
}

NativeDirectory::NativeDirectory(QByteArray bytes, const DriveGeometry& geometry,
                                 std::pair<int, int> header, QList<int> above, QString subject,
                                 QString kind, QString readOnly)
    : Container(std::move(bytes)), m_geometry(geometry), m_header(header),
      m_above(std::move(above)), m_subject(std::move(subject)), m_kind(std::move(kind)),
      m_readOnly(std::move(readOnly)) {
    // This directory's own header must join the trail before list() runs: a trail of length 1
    // marks the root, and an entry that leads back to this very directory is then found as a loop.
    // 1/1 is kept as 257; sectors stay below 256, so no two positions share a number.
    m_above.append(header.first * 256 + header.second);
    list();
}

// Makes no range check of its own, so the position must already be known to lie on the disk. The
// pointer leads into m_bytes and holds only while those bytes are unchanged.
const unsigned char* NativeDirectory::sector(int track, int sector) const {
    return reinterpret_cast<const unsigned char*>(m_bytes.constData()) +
           m_geometry.offsetOf(track, sector);
}

void NativeDirectory::list() {
    const unsigned char* header = sector(m_header.first, m_header.second);
    // The root's header says the partition is one; a subdirectory's is where its entry leads.
    if (m_above.size() == 1 && header[2] != 'H') {
        setListingFault(damagedDisk(QStringLiteral("its header at 1/1 is no native partition's: "
                                                   "it holds $%1 where \"H\" stands")
                                        .arg(header[2], 2, 16, QLatin1Char('0'))));
        return;
    }
    const DosDirectory directory(m_bytes, m_geometry);
    const QString& subject = m_subject;
    // Track 0 is no place on the disk, so such a link is refused before the walk starts.
    if (header[0] == 0) {
        setListingFault(damagedDisk(subject + QStringLiteral(" has no sector")));
        return;
    }
    const auto chain = directory.walk(header[0], header[1], subject);
    if (!chain) {
        setListingFault(chain.error());
        return;
    }
    m_files = directory.entries(*chain);
    nameEntries(m_files);
    QList<Entry> entries;
    entries.reserve(m_files.size());
    // The number passed on is the file's place in m_files, by which readable() and readGeos() find
    // it again, so both lists keep one order.
    for (qsizetype i = 0; i < m_files.size(); ++i)
        entries.append(DiskImageContainer::listedEntry(directory, m_files[i], int(i)));
    setListedEntries(std::move(entries));

    QList<Folder> folders;
    // A second pass over the sectors already walked picks out the subdirectories. Each becomes a
    // folder even when its header position is bad, and then carries the reason as its refusal.
    for (const auto& [t, s] : *chain) {
        const unsigned char* data = sector(t, s);
        for (int slot = 0; slot < 8; ++slot) {
            const unsigned char* e = data + 32 * slot;
            if (e[2] != kSubdirectory)
                continue;
            Folder folder;
            int length = 16;
            while (length > 0 && e[5 + length - 1] == 0xA0)
                --length;
            folder.name = QByteArray(reinterpret_cast<const char*>(e + 5), length);
            folder.blocks = e[30] | e[31] << 8;
            folder.kind = QStringLiteral("directory");
            if (!m_geometry.valid(e[3], e[4]))
                folder.refusal = damagedDisk(QStringLiteral("the header of the directory %1 "
                                                            "leaves the disk")
                                                 .arg(quotedName(folder.name)));
            else if (m_above.contains(e[3] * 256 + e[4]))
                folder.refusal = damagedDisk(QStringLiteral("the directory %1 loops: it leads "
                                                            "back to a directory it is in")
                                                 .arg(quotedName(folder.name)));
            folders.append(folder);
            // Appended for refused folders too: opened() looks the header up by the folder's
            // index, so this list and the folders must grow in step.
            m_subdirectories.append({e[3], e[4]});
        }
    }
    setFolders(std::move(folders));
}

// The child gets this directory's trail and adds its own header to it, so a loop is found at any
// depth. QByteArray shares its data, so the partition is not copied for each directory.
Expected<std::unique_ptr<Container>, QString> NativeDirectory::opened(const Folder& folder) const {
    return std::unique_ptr<Container>(
        new NativeDirectory(m_bytes, m_geometry, m_subdirectories.at(folder.index), m_above,
                            QStringLiteral("the directory ") + quotedName(folder.name),
                            QStringLiteral("directory"), m_readOnly));
}

Expected<QByteArray, QString> NativeDirectory::readable(const Entry& entry) const {
    return DiskImageContainer::bytesOf(DosDirectory(m_bytes, m_geometry), m_files.at(entry.index));
}

Expected<GeosFile, QString> NativeDirectory::readGeos(const Entry& entry) const {
    // The index must be in range and the name must match as well, so that an entry from another
    // listing does not read whatever file has the same index here.
    if (entry.index < 0 || entry.index >= m_files.size() ||
        entries()[entry.index].listedName != entry.listedName)
        return unexpected(QStringLiteral("No such file in the %1").arg(m_kind));
    return geosFileOf(DosDirectory(m_bytes, m_geometry), m_files.at(entry.index));
}

Expected<void, QString> NativeDirectory::check() const {
    if (!listingFault().isEmpty())
        return unexpected(listingFault());
    return {};
}

std::optional<Container::Space> NativeDirectory::space() const {
    // The BAM covers the tracks up to the last one it names, never past the partition's end.
    const int last = std::min<int>(sector(1, kFirstBamSector)[8], m_geometry.tracks());
    int free = 0;
    for (int t = 1; t <= last; ++t) {
        // Track 9 has its bits in 1/3 from byte 32 on, track 255 in 1/33 from byte 224 on. Only
        // set bits are counted, so their order within a byte does not matter.
        const unsigned char* bits = sector(1, kFirstBamSector + t / 8) + 32 * (t % 8);
        for (int i = 0; i < 32; ++i)
            free += std::popcount(bits[i]);
    }
    return Space{free, free};
}

std::optional<Container::Header> NativeDirectory::header() const {
    const unsigned char* at = sector(m_header.first, m_header.second);
    const auto bytes = [at](int from, int count) {
        return QByteArray(reinterpret_cast<const char*>(at + from), count);
    };
    Header header;
    // The offsets are the root's, which fit a subdirectory's header sector as well.
    header.name = bytes(kNativeRow.header.name, 16);
    while (header.name.endsWith('\xa0'))
        header.name.chop(1);
    header.id = bytes(kNativeRow.header.id, 2);
    header.dosType = bytes(kNativeRow.header.dosType, 2);
    return header;
}
