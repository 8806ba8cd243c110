#include "disk/DosDirectory.h"

#include "disk/CommodoreNames.h"
#include "disk/DiskDamage.h"
#include "disk/SectorErrors.h"

#include <QSet>

unsigned char DosDirectory::errorByteOf(int track, int sector) const {
    const qsizetype at = m_geometry.errorByteOf(track, sector);
    return at < 0 ? static_cast<unsigned char>(sectorErrors::None)
                  : static_cast<unsigned char>(m_image[at]);
}

Expected<SectorChain, QString> DosDirectory::walk(int track, int sector,
                                                  const QString& subject) const {
    // Every chain ends in a sector whose link track is 0; on the way it must stay on the disk
    // and never come back to a sector it has passed.
    SectorChain chain;
    QSet<int> seen;
    for (int t = track, s = sector; t != 0;) {
        if (!m_geometry.valid(t, s))
            return unexpected(damagedDisk(subject + QStringLiteral(" leaves the disk")));
        if (seen.contains(t * 256 + s))
            return unexpected(damagedDisk(subject + QStringLiteral(" loops")));
        seen.insert(t * 256 + s);
        chain.append({t, s});
        const unsigned char* data = this->sector(t, s);
        t = data[0];
        s = data[1];
    }
    return chain;
}

Expected<SectorChain, QString> DosDirectory::chain() const {
    return walk(m_geometry.directoryTrack(), m_geometry.firstDirectorySector(),
                QStringLiteral("the directory"));
}

namespace {
// What a file's entry says it is made of. A REL file has side sectors; a GEOS file (its info
// block set at bytes 21-22, a structure byte of 0 or 1 and a GEOS type) has an info block and,
// when it is made of records, an index of their chains.
DiskImage::Structure structureOf(const unsigned char* e, int type) {
    if (type == DiskImage::Rel)
        return DiskImage::Structure::Relative;
    if (e[21] != 0 && e[23] <= 1 && e[24] != 0)
        return e[23] == 1 ? DiskImage::Structure::GeosRecords
                          : DiskImage::Structure::GeosSequential;
    return DiskImage::Structure::Chain;
}
} // namespace

QList<DiskImage::Entry> DosDirectory::entries(const SectorChain& directory) const {
    QList<DiskImage::Entry> entries;
    for (const auto& [t, s] : directory) {
        const unsigned char* data = sector(t, s);
        for (int slot = 0; slot < 8; ++slot) {
            const unsigned char* e = data + 32 * slot;
            const int type = e[2] & 0x07;
            if (!(e[2] & 0x80) || type < DiskImage::Seq || type > DiskImage::Rel)
                continue;
            DiskImage::Entry entry;
            int length = 16;
            while (length > 0 && e[5 + length - 1] == 0xA0)
                --length;
            entry.name = QByteArray(reinterpret_cast<const char*>(e + 5), length);
            entry.type = type;
            entry.track = e[3];
            entry.sector = e[4];
            entry.blocks = e[30] | (e[31] << 8);
            entry.locked = (e[2] & 0x40) != 0;
            entry.directoryTrack = t;
            entry.directorySector = s;
            entry.slot = slot;
            entry.structure = structureOf(e, type);
            if (entry.structure != DiskImage::Structure::Chain) {
                entry.linkTrack = e[21];
                entry.linkSector = e[22];
            }
            if (entry.structure == DiskImage::Structure::Relative)
                entry.recordLength = e[23];
            entries.append(entry);
        }
    }
    return entries;
}

void nameEntries(QList<DiskImage::Entry>& entries) {
    commodoreNames::UniqueNames names;
    for (DiskImage::Entry& entry : entries)
        entry.listedName = names.take(entry.structure == DiskImage::Structure::GeosSequential ||
                                              entry.structure == DiskImage::Structure::GeosRecords
                                          ? commodoreNames::geosListedNameOf(entry.name, entry.type)
                                          : commodoreNames::listedNameOf(entry.name, entry.type));
}
