/*
 * Turns a directory entry into the sectors its file owns, and those into bytes, GEOS parts or a
 * warning. sectorsOwned picks the path by the entry's structure, and each path walks the chains
 * and then compares the number of sectors with the directory's block count. Reading a file's data
 * and reporting its sector errors both start from that result, so they touch only sectors already
 * found on the disk. The GEOS head and class skip it and test just the info block's address, which
 * lets them answer for a file whose data is damaged.
 */
#include "disk/FileStructure.h"

#include "disk/DiskDamage.h"
#include "disk/SectorErrors.h"

#include <QStringList>

namespace {
QString quoted(const DiskImage::Entry& entry) {
    return QLatin1Char('"') + entry.listedName + QLatin1Char('"');
}

// A data chain: its last sector says how many of its bytes are used, from its index 2 on.
Expected<SectorChain, QString> dataChain(const DosDirectory& directory, int track, int sector,
                                         const QString& subject, const DiskImage::Entry& entry) {
    // Answered before the walk, since last() below needs a chain with at least one sector.
    if (track == 0)
        return SectorChain(); // an empty file with no sector
    auto chain = directory.walk(track, sector, subject);
    if (!chain)
        return chain;
    const auto [lastT, lastS] = chain->last();
    // In a last sector, byte 1 is the index of the last used byte, and data starts at index 2. So
    // 1 means no data and 255 means all 254 bytes; 0 would make the count in chainBytes -1, which
    // is why it is refused here.
    if (directory.sector(lastT, lastS)[1] < 1)
        return unexpected(
            damagedDisk(QStringLiteral("the last sector of %1 is malformed").arg(quoted(entry))));
    return chain;
}

// The data chain the directory entry itself starts.
Expected<SectorChain, QString> entryChain(const DosDirectory& directory,
                                          const DiskImage::Entry& entry) {
    return dataChain(directory, entry.track, entry.sector,
                     QStringLiteral("the chain of %1").arg(quoted(entry)), entry);
}

// One sector a structure points at, such as a GEOS info block or record index.
Expected<std::pair<int, int>, QString> oneSector(const DosDirectory& directory, int track,
                                                 int sector, const QString& subject) {
    // Checks the address alone: the sector's own link bytes are not followed, so exactly one
    // sector is counted for it.
    if (!directory.geometry().valid(track, sector))
        return unexpected(damagedDisk(subject + QStringLiteral(" leaves the disk")));
    return std::make_pair(track, sector);
}

// The directory's count covers data and structure together: a file with 10 data sectors and 1 side
// sector must be listed with 11 blocks. The words in what go into the reason, to say which sectors
// were counted.
Expected<void, QString> countAgrees(const FileSectors& owned, const DiskImage::Entry& entry,
                                    const QString& what) {
    if (owned.count() == entry.blocks)
        return {};
    return unexpected(damagedDisk(QStringLiteral("%1 has %2 blocks %3, %4 in the directory")
                                      .arg(quoted(entry), QString::number(owned.count()), what,
                                           QString::number(entry.blocks))));
}

Expected<FileSectors, QString> relativeFile(const DosDirectory& directory,
                                            const DiskImage::Entry& entry) {
    FileSectors owned;
    auto data = entryChain(directory, entry);
    if (!data)
        return unexpected(data.error());
    owned.data = std::move(*data);
    // The side sectors are one chain; on a 1581 it starts at the super side sector, which
    // links on to the first of them.
    auto sides = directory.walk(entry.linkTrack, entry.linkSector,
                                QStringLiteral("the side sectors of %1").arg(quoted(entry)));
    if (!sides)
        return unexpected(sides.error());
    // first() below needs a sector, so an empty chain has to be turned away before it.
    if (sides->isEmpty())
        return unexpected(damagedDisk(QStringLiteral("%1 has no side sectors").arg(quoted(entry))));
    const auto [superT, superS] = sides->first();
    // A super side sector carries $FE at index 2, just after its link. Drives without one skip the
    // test, as their chain starts at an ordinary side sector.
    if (directory.geometry().hasSuperSideSector() && directory.sector(superT, superS)[2] != 0xFE)
        return unexpected(damagedDisk(
            QStringLiteral("the super side sector of %1 is malformed").arg(quoted(entry))));
    // Kept apart from the data, so that fileBytes gives the records without the side sectors,
    // while the block count still includes them.
    owned.structure = std::move(*sides);
    if (auto agrees = countAgrees(owned, entry, QStringLiteral("in its data and side sectors"));
        !agrees)
        return unexpected(agrees.error());
    return owned;
}

// The entry's link pair names the info block in both kinds of file. Its track and sector name the
// first data sector of a sequential file, but the index block of a file of records.
Expected<FileSectors, QString> geosFile(const DosDirectory& directory,
                                        const DiskImage::Entry& entry) {
    FileSectors owned;
    const auto info = oneSector(directory, entry.linkTrack, entry.linkSector,
                                QStringLiteral("the info block of %1").arg(quoted(entry)));
    if (!info)
        return unexpected(info.error());
    owned.structure.append(*info);
    if (entry.structure == DiskImage::Structure::GeosSequential) {
        auto data = entryChain(directory, entry);
        if (!data)
            return unexpected(data.error());
        owned.data = std::move(*data);
    } else {
        // The index block lists up to 127 records: (track, sector) of each record's chain,
        // (0, $FF) for an empty one and (0, 0) after the last.
        const auto index = oneSector(directory, entry.track, entry.sector,
                                     QStringLiteral("the record index of %1").arg(quoted(entry)));
        if (!index)
            return unexpected(index.error());
        owned.structure.append(*index);
        // Skips the two link bytes; the 127 pairs then fill the other 254. Record 5 has its track
        // at byte 12 of the sector and its sector at byte 13.
        const unsigned char* pairs = directory.sector(index->first, index->second) + 2;
        for (int record = 0; record < 127; ++record) {
            const int t = pairs[2 * record], s = pairs[2 * record + 1];
            // Must come before the test for track 0 alone, which would take the end of the list
            // for one more empty record.
            if (t == 0 && s == 0)
                break;
            if (t == 0)
                continue;
            auto chain = dataChain(
                directory, t, s,
                QStringLiteral("record %1 of %2").arg(QString::number(record), quoted(entry)),
                entry);
            if (!chain)
                return unexpected(chain.error());
            // Record chains count as structure, so data stays empty for such a file and the
            // borders between records are lost here. An info block, an index and records of 3 and
            // 5 sectors make 10 blocks.
            owned.structure += *chain;
        }
    }
    if (auto agrees = countAgrees(owned, entry, QStringLiteral("with its info block")); !agrees)
        return unexpected(agrees.error());
    return owned;
}
} // namespace

Expected<FileSectors, QString> sectorsOwned(const DosDirectory& directory,
                                            const DiskImage::Entry& entry) {
    switch (entry.structure) {
    case DiskImage::Structure::Relative:
        return relativeFile(directory, entry);
    case DiskImage::Structure::GeosSequential:
    case DiskImage::Structure::GeosRecords:
        return geosFile(directory, entry);
    case DiskImage::Structure::Chain:
        break;
    }
    FileSectors owned;
    auto data = entryChain(directory, entry);
    if (!data)
        return unexpected(data.error());
    owned.data = std::move(*data);
    // A plain chain has no structure sectors, so the data alone must match. An entry that starts
    // at track 0 passes only with 0 blocks.
    if (owned.data.size() != entry.blocks)
        return unexpected(
            damagedDisk(QStringLiteral("%1 has %2 blocks in its chain, %3 in the directory")
                            .arg(quoted(entry))
                            .arg(owned.data.size())
                            .arg(entry.blocks)));
    return owned;
}

namespace {
bool isGeos(const DiskImage::Entry& entry) {
    return entry.structure == DiskImage::Structure::GeosSequential ||
           entry.structure == DiskImage::Structure::GeosRecords;
}

// The bytes a chain carries: 254 a sector, the last sector's as many as it says it uses.
QByteArray chainBytes(const DosDirectory& directory, const SectorChain& chain) {
    QByteArray data;
    for (const auto& [t, s] : chain) {
        const unsigned char* bytes = directory.sector(t, s);
        // A link track of 0 marks the last sector. If its byte 1 is 11, indexes 2 to 11 are used,
        // which is 10 bytes; after two full sectors the file has 254 + 254 + 10 = 518. The count
        // is not negative because dataChain has refused a byte 1 of 0.
        const int used = bytes[0] == 0 ? bytes[1] - 1 : 254;
        data.append(reinterpret_cast<const char*>(bytes + 2), used);
    }
    return data;
}

// Makes a copy, so the result does not depend on the image's bytes staying alive.
QByteArray bytesAt(const unsigned char* from, int count) {
    return QByteArray(reinterpret_cast<const char*>(from), count);
}
} // namespace

Expected<QByteArray, QString> fileBytes(const DosDirectory& directory,
                                        const DiskImage::Entry& entry) {
    // A file of records is many chains, none of them the file.
    if (entry.structure == DiskImage::Structure::GeosRecords)
        return unexpected(QStringLiteral("\"%1\" is a GEOS file of records (VLIR), which cannot "
                                         "be read as one file")
                              .arg(entry.listedName));
    // The whole file is checked, not just its data: a REL file with a broken side sector chain
    // gives a reason here even when its records could be walked.
    const auto owned = sectorsOwned(directory, entry);
    if (!owned)
        return unexpected(owned.error());
    return chainBytes(directory, owned->data);
}

QByteArray geosClassOf(const DosDirectory& directory, const DiskImage::Entry& entry) {
    return geosHeadOf(directory, entry).className();
}

// Walks no chain, so it reports no damage: what cannot be had is left empty.
GeosFile geosHeadOf(const DosDirectory& directory, const DiskImage::Entry& entry) {
    GeosFile file;
    if (!isGeos(entry))
        return file;
    // Directory entries stand 32 bytes apart, and each is taken from its third byte on; in slot 0
    // the two bytes before it are the sector's link. Slot 3 is read from 3 * 32 + 2 = 98.
    file.entry =
        bytesAt(directory.sector(entry.directoryTrack, entry.directorySector) + 32 * entry.slot + 2,
                GeosFile::kEntryBytes);
    // No walk has checked this address, and sector() computes a pointer without testing it, so an
    // address off the disk must be caught here.
    if (directory.geometry().valid(entry.linkTrack, entry.linkSector))
        file.info =
            bytesAt(directory.sector(entry.linkTrack, entry.linkSector) + 2, GeosFile::kInfoBytes);
    return file;
}

Expected<GeosFile, QString> geosFileOf(const DosDirectory& directory,
                                       const DiskImage::Entry& entry) {
    if (!isGeos(entry))
        return unexpected(QStringLiteral("\"%1\" is no GEOS file").arg(entry.listedName));
    // The walk checks every chain the file owns, so that each read below stays on the disk.
    const auto owned = sectorsOwned(directory, entry);
    if (!owned)
        return unexpected(owned.error());
    GeosFile file;
    file.entry =
        bytesAt(directory.sector(entry.directoryTrack, entry.directorySector) + 32 * entry.slot + 2,
                GeosFile::kEntryBytes);
    // Needs no test of the address, since sectorsOwned succeeds for a GEOS file only when its info
    // block lies on the disk.
    file.info =
        bytesAt(directory.sector(entry.linkTrack, entry.linkSector) + 2, GeosFile::kInfoBytes);
    if (entry.structure == DiskImage::Structure::GeosSequential) {
        file.data = chainBytes(directory, owned->data);
        return file;
    }
    const unsigned char* pairs = directory.sector(entry.track, entry.sector) + 2;
    // Slots keep their numbers: pairs (5,3), (0,255), (7,0), (0,0) give data in records 0 and 2,
    // an empty record 1, and leave slot 3 onward as constructed. kRecordSlots must not pass the
    // 127 pairs geosFile checks, or unchecked addresses would be read.
    for (int n = 0; n < GeosFile::kRecordSlots; ++n) {
        const int t = pairs[2 * n], s = pairs[2 * n + 1];
        if (t == 0 && s == 0)
            break; // this slot and those after it hold no record
        GeosFile::Record& record = file.records[n];
        if (t == 0) {
            record.state = GeosFile::Record::State::Empty;
            continue;
        }
        // Each record is walked again because sectorsOwned joins all the chains into one list,
        // which no longer tells where a record ends.
        const auto chain = directory.walk(t, s, QString());
        if (!chain)
            return unexpected(chain.error());
        record.state = GeosFile::Record::State::Data;
        record.bytes = chainBytes(directory, *chain);
    }
    return file;
}

QString sectorErrorsOf(const DosDirectory& directory, const DiskImage::Entry& entry) {
    if (!directory.geometry().hasErrorBytes())
        return QString();
    const auto owned = sectorsOwned(directory, entry);
    // A file whose sectors cannot be told gives no warning either, so an empty result does not
    // prove its sectors free of errors.
    if (!owned)
        return QString();
    // A file of many damaged sectors names the first few of them.
    constexpr int kNamed = 8;
    QStringList named;
    int errors = 0;
    // Data sectors come first, so they take the named places before the structure's.
    for (const SectorChain* part : {&owned->data, &owned->structure})
        for (const auto& [t, s] : *part)
            if (const unsigned char code = directory.errorByteOf(t, s);
                sectorErrors::isError(code)) {
                // Every marked sector is counted, though only the first eight are named: with 11
                // errors, the text lists eight and ends the list with "3 more had errors".
                if (++errors <= kNamed)
                    named << QStringLiteral("sector %1/%2 had error %3")
                                 .arg(t)
                                 .arg(s)
                                 .arg(sectorErrors::described(code));
            }
    if (errors == 0)
        return QString();
    if (errors > kNamed)
        named << QStringLiteral("%1 more had errors").arg(errors - kNamed);
    return named.join(QStringLiteral(", ")) +
           (errors == 1 ? QStringLiteral("; its bytes are as the dump holds them")
                        : QStringLiteral("; their bytes are as the dump holds them"));
}
