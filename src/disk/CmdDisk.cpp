/*
 * Lists the partitions of a disk image as folders and opens each one as a container of its own.
 * fromBytes lets only the exact sizes of a kind through, and the constructor then runs list, which
 * reads the partition table at the end of the data and fills the folders and m_partitions side by
 * side. opened takes a folder's index back to its partition, cuts out the sectors and hands them
 * to CmdPartition for an emulated drive or to NativeDirectory for a native one. Nothing here
 * changes the image.
 */
#include "disk/CmdDisk.h"

#include "disk/CmdPartition.h"
#include "disk/CommodoreNames.h"
#include "disk/DiskDamage.h"
#include "disk/NativePartition.h"

namespace {
constexpr CmdDisk::Kind kKinds[] = {{"d1m", 40}, {"d2m", 80}, {"d4m", 160}};

// Where the partition table lies in the system partition's track, and its entries.
constexpr int kTableSector = 8;
// 32 entries of 32 bytes are 1024 bytes, the four sectors 8 to 11.
constexpr int kTableEntries = 32;
enum : int { None = 0, Native = 1, Emulated1541 = 2, Emulated1571 = 3, Emulated1581 = 4 };
constexpr int kSystem = 255;

// What an emulated partition holds: the disk it is, its blocks, and the sectors of its image
// (a 1541 partition's last sector, and a 1571's last two, are in no D64 or D71).
struct Emulation {
    int type;
    const char* drive;
    qint64 blocks;
    qint64 sectors;
};
// A block is two sectors, so 342 blocks are 684 sectors, one more than the 683 of the image, and
// 684 blocks are 1368, two more than 1366. Only the 1581's counts agree: 1600 blocks and 3200
// sectors.
constexpr Emulation kEmulations[] = {
    {Emulated1541, "1541", 342, 683},
    {Emulated1571, "1571", 684, 1366},
    {Emulated1581, "1581", 1600, 3200},
};
// Null for a native partition as well as for an unknown type, so callers have to test for Native
// themselves where the two differ.
const Emulation* emulationOf(int type) {
    for (const Emulation& emulation : kEmulations)
        if (emulation.type == type)
            return &emulation;
    return nullptr;
}
// Any type but the first two gives D81, so this is only for types that emulationOf knows; opened
// calls it only after that lookup.
DiskKind plainKindOf(int type) {
    return type == Emulated1541   ? DiskKind::D64
           : type == Emulated1571 ? DiskKind::D71
                                  : DiskKind::D81;
}

// A native partition's tracks are 256 sectors: 128 blocks.
constexpr qint64 kNativeTrackBlocks = 128;

// High byte first: $01 $56 is 342.
int wordAt(const unsigned char* at) {
    return at[0] << 8 | at[1];
}
} // namespace

std::span<const CmdDisk::Kind> CmdDisk::kinds() {
    return kKinds;
}

// The larger size adds one error byte for each sector of 256 bytes.
bool CmdDisk::fits(const Kind& kind, qint64 size) {
    return size == kind.dataBytes() || size == kind.dataBytes() + kind.dataBytes() / 256;
}

QString CmdDisk::sizeFault(const Kind& kind, qint64 size) {
    const QString name = QString::fromLatin1(kind.suffix).toUpper();
    return QStringLiteral("%1 bytes is no %2: a %2 holds %3 bytes, or %4 with its error bytes")
        .arg(groupedCount(size), name, groupedCount(kind.dataBytes()),
             groupedCount(kind.dataBytes() + kind.dataBytes() / 256));
}

QString CmdDisk::readOnly() {
    return QStringLiteral("A CMD disk image is read only: this program lists and reads the files "
                          "of its partitions, and writes none");
}

// The size has to be settled before the object is made: list reads the table at a fixed place
// without checking bounds.
Expected<std::unique_ptr<CmdDisk>, QString> CmdDisk::fromBytes(QByteArray bytes, const Kind& kind) {
    if (!fits(kind, bytes.size()))
        return unexpected(sizeFault(kind, bytes.size()));
    return std::unique_ptr<CmdDisk>(new CmdDisk(std::move(bytes), kind));
}

// Since fits admits just two sizes, any size but the plain one means that error bytes are there.
// The size is asked of m_bytes because bytes has been moved from by then.
CmdDisk::CmdDisk(QByteArray bytes, const Kind& kind)
    : Container(std::move(bytes)), m_kind(kind), m_errorBytes(m_bytes.size() != kind.dataBytes()) {
    list();
}

void CmdDisk::list() {
    // The system partition is the last track of the data. Counting back from dataBytes() and not
    // from the image's size gives the same place with and without error bytes.
    const qint64 system = m_kind.dataBytes() - qint64(m_kind.sectors) * 256;
    const auto* table =
        reinterpret_cast<const unsigned char*>(m_bytes.constData()) + system + kTableSector * 256;
    // Byte 2 of an entry is its type. With any other type here the rest of the table is not read,
    // and no folders are set.
    if (table[2] != kSystem) {
        setListingFault(damagedDisk(QStringLiteral("its partition table (track %1, sectors 8 to "
                                                   "11) does not start with the system "
                                                   "partition")
                                        .arg(kTracks)));
        return;
    }
    // The blocks before the system partition, where every other partition lies.
    const qint64 room = system / kBlockBytes;
    QList<Folder> folders;
    // Entry 0 is the system partition checked above, so the search starts at 1.
    for (int i = 1; i < kTableEntries; ++i) {
        const unsigned char* e = table + 32 * i;
        const int type = e[2];
        if (type == None || type == kSystem)
            continue;
        Folder folder;
        // The name is bytes 5 to 20, padded with $A0. Only padding at its end is dropped; an $A0
        // between other characters stays.
        int length = 16;
        while (length > 0 && e[5 + length - 1] == 0xA0)
            --length;
        folder.name = QByteArray(reinterpret_cast<const char*>(e + 5), length);
        const Partition partition{type, wordAt(e + 22), wordAt(e + 30)};
        // The table counts blocks of two sectors and the listing counts sectors, so a 1541
        // partition of 342 is shown as 684.
        folder.blocks = int(partition.size * (kBlockBytes / 256));
        const Emulation* emulation = emulationOf(type);
        folder.kind = type == Native ? QStringLiteral("native partition")
                      : emulation ? QLatin1String(emulation->drive) + QStringLiteral(" partition")
                                  : QStringLiteral("partition of type %1").arg(type);
        // The first reason that applies is the one given. A partition may end exactly where the
        // system partition starts, as start + size is one past its last block.
        const QString named = quotedName(folder.name);
        if (type != Native && !emulation)
            folder.refusal = QStringLiteral("The partition %1 is of type %2, which this program "
                                            "does not read: it reads native, 1541, 1571 and "
                                            "1581 partitions")
                                 .arg(named)
                                 .arg(type);
        else if (partition.start + partition.size > room)
            folder.refusal = damagedDisk(
                QStringLiteral("the partition %1 runs past the image: it takes blocks %2 to %3, "
                               "and the image holds %4 blocks before its system partition")
                    .arg(named, groupedCount(partition.start),
                         groupedCount(partition.start + partition.size - 1), groupedCount(room)));
        else if (emulation && partition.size != emulation->blocks)
            folder.refusal = damagedDisk(QStringLiteral("the %1 partition %2 has %3 blocks, not "
                                                        "the %4 of a %1 disk")
                                             .arg(QLatin1String(emulation->drive), named,
                                                  groupedCount(partition.size),
                                                  groupedCount(emulation->blocks)));
        else if (type == Native && partition.size < kNativeTrackBlocks)
            folder.refusal = damagedDisk(
                QStringLiteral("the native partition %1 has %2 blocks, "
                               "fewer than the %3 of one track")
                    .arg(named, groupedCount(partition.size), groupedCount(kNativeTrackBlocks)));
        // Refused partitions are listed too, and both lists grow together, so that a folder's
        // index finds its partition in opened.
        folders.append(folder);
        m_partitions.append(partition);
    }
    setFolders(std::move(folders));
}

// Fails only when the table itself is unusable; a single refused partition does not count.
Expected<void, QString> CmdDisk::check() const {
    if (!listingFault().isEmpty())
        return unexpected(listingFault());
    return {};
}

// list sets folders and no entries, so the files are reached through the containers that opened
// returns.
Expected<QByteArray, QString> CmdDisk::readable(const Entry&) const {
    return unexpected(QStringLiteral("No such file in the CMD disk image"));
}

Expected<std::unique_ptr<Container>, QString> CmdDisk::opened(const Folder& folder) const {
    // The partition's sectors, then their error bytes when the image has them, as the plain
    // image or partition of their own would hold them.
    const Partition& partition = m_partitions.at(folder.index);
    const Emulation* emulation = emulationOf(partition.type);
    // Only whole tracks of a native partition are taken: 300 blocks give 300 / 128 = 2 tracks, or
    // 512 sectors, and the blocks left over are not passed on. The count is also capped at the
    // largest that NativeDirectory names.
    const qint64 sectors = emulation ? emulation->sectors
                                     : std::min<qint64>(partition.size / kNativeTrackBlocks,
                                                        NativeDirectory::kLargestTracks) *
                                           256;
    const qint64 first = partition.start * (kBlockBytes / 256);
    QByteArray bytes = m_bytes.mid(first * 256, sectors * 256);
    // The error bytes follow all the data, one to a sector, so the sector number is also the
    // offset among them: a partition at block 100 starts at sector 200, byte 51200, with its error
    // bytes from dataBytes() + 200.
    if (m_errorBytes)
        bytes += m_bytes.mid(m_kind.dataBytes() + first, sectors);
    if (emulation) {
        auto disk =
            CmdPartition::fromDisk(std::move(bytes), plainKindOf(partition.type), readOnly());
        if (!disk)
            return unexpected(disk.error());
        return std::unique_ptr<Container>(std::move(*disk));
    }
    auto root = NativeDirectory::root(std::move(bytes), m_errorBytes, QStringLiteral("partition"),
                                      readOnly());
    if (!root)
        return unexpected(root.error());
    return std::unique_ptr<Container>(std::move(*root));
}
