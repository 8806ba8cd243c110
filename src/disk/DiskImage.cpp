/*
 * Keeps one disk image as bytes in memory and lists, reads, checks and changes its files. Reads
 * build a DosDirectory over the current bytes at each call, so nothing read is cached between
 * changes. A write lists the directory, picks the entry to replace, then lets claim() check the
 * disk, free the old sectors and find a slot; after that the data chains are allocated and filled,
 * and the directory entry comes last. Each write keeps a copy of the bytes and puts it back when a
 * step fails, so the image ends up either fully changed or as it was.
 */
#include "disk/DiskImage.h"

#include "convert/PetsciiRules.h"
#include "disk/CommodoreNames.h"
#include "disk/DiskCheck.h"
#include "disk/DiskDamage.h"
#include "disk/DosDirectory.h"
#include "disk/FileStructure.h"
#include "disk/SectorErrors.h"

#include <QSet>
#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kSector = DriveGeometry::kSectorBytes;
const QString kHolder = QStringLiteral("disk image");

// The refusal of a write under a name that may be any of several entries, which writes none of
// them, nor a new one beside them; empty for any other name.
QString ambiguousWrite(const QString& listedName, const Expected<DiskListing, QString>& listed) {
    // An unlistable directory is no ambiguity. The empty answer lets the write go on to claim(),
    // which gives the listing's own reason.
    if (!listed)
        return QString();
    const QStringList several = commodoreNames::ambiguousNames(listedName, listed->entries);
    return several.isEmpty() ? QString()
                             : commodoreNames::severalNamed(listedName, several, kHolder);
}
} // namespace

// Both the name and the size have to fit: a suffix of a known kind with a size that kind does not
// have gives nothing.
std::optional<DiskImage::Kind> DiskImage::kindOf(const QString& path, qint64 size) {
    const auto named = kindOfName(path);
    if (!named || !DriveGeometry::of(*named, size))
        return std::nullopt;
    return named;
}

std::optional<DiskImage::Kind> DiskImage::kindOfName(const QString& path) {
    // Asked of every name in a folder: no allocation, only the text after the last dot.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A slash after the last dot means the dot belongs to a folder, as in "disks.d64/readme", and
    // the file itself has no suffix.
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return std::nullopt;
    return DriveGeometry::kindOfSuffix(QStringView(path).mid(dot + 1));
}

Expected<DiskImage, QString> DiskImage::fromBytes(QByteArray bytes, Kind kind) {
    if (const auto geometry = DriveGeometry::of(kind, bytes.size()))
        return DiskImage(std::move(bytes), *geometry);
    return unexpected(sizeFault(kind, bytes.size()));
}

QString DiskImage::sizeFault(Kind kind, qint64 size) {
    // A size near one of a kind of several sizes, as a dump cut short or with bytes to spare, is
    // named beside the sizes it misses; any other is no image of the kind at all.
    const DiskGeometry& row = kind.row();
    // Measures the size against every track count, with and without error bytes. 200,000 bytes as
    // a d64 is 2,624 from the 197,376 of 40 tracks with error bytes, closer than any size of 35 or
    // 42 tracks, so 40 is the count named. On a tie the earlier count stays.
    int nearest = 0;
    qint64 distance = -1;
    for (int tracks : row.trackCounts)
        for (bool withErrors : {false, true})
            if (tracks > 0 && (!withErrors || row.errorBytes)) {
                const qint64 off = std::abs(size - row.imageBytes(tracks, withErrors));
                if (distance < 0 || off < distance)
                    distance = off, nearest = tracks;
            }
    const QString name = DriveGeometry::nameOf(kind);
    // A kind of one size says only that this is not it.
    const bool severalSizes = row.errorBytes || row.trackCounts[1] > 0;
    // Near means within a tenth of the nearest plain image: for 35 tracks of a d64, 174,848 bytes,
    // that is up to 17,484 bytes either way.
    if (!severalSizes || distance < 0 || distance > row.imageBytes(nearest, false) / 10)
        return QStringLiteral("It is not a disk image: no %1 has %2 bytes").arg(name).arg(size);
    const QString which = nearest == row.trackCounts[0]
                              ? QStringLiteral("a %1").arg(name)
                              : QStringLiteral("a %1 of %2 tracks").arg(name).arg(nearest);
    QString fault =
        QStringLiteral("%1 bytes is no %2: %3 holds %4 bytes")
            .arg(groupedCount(size), name, which, groupedCount(row.imageBytes(nearest, false)));
    if (row.errorBytes)
        fault += QStringLiteral(", or %1 with its error bytes")
                     .arg(groupedCount(row.imageBytes(nearest, true)));
    return fault;
}

// The map's places are laid out from m_bytes, not from the moved-from parameter, so the class must
// declare m_bytes before m_bam.
DiskImage::DiskImage(QByteArray bytes, const DriveGeometry& geometry)
    : m_bytes(std::move(bytes)), m_geometry(geometry), m_bam(BamLayout::of(m_bytes, geometry)) {}

const unsigned char* DiskImage::sector(int track, int sector) const {
    return reinterpret_cast<const unsigned char*>(m_bytes.constData()) +
           m_geometry.offsetOf(track, sector);
}

// data() detaches the array when a copy shares it, which is what keeps a write's saved copy
// intact. The pointer holds only until m_bytes is next detached, resized or assigned.
unsigned char* DiskImage::sector(int track, int sector) {
    return reinterpret_cast<unsigned char*>(m_bytes.data()) + m_geometry.offsetOf(track, sector);
}

// Both conditions count: a track reserved from files is skipped even when the map describes it,
// and a track outside the map cannot record what is taken. The free block totals and allocate()
// share this test, so they speak of the same tracks.
bool DiskImage::writesOn(int track) const {
    return m_geometry.usableForFiles(track) && m_bam.describes(track);
}

// Looks at every track instead of stopping at the first one not described, and gives 0 when the
// map describes none.
int DiskImage::lastTrackInBam() const {
    int last = 0;
    for (int t = 1; t <= m_geometry.tracks(); ++t)
        if (m_bam.describes(t))
            last = t;
    return last;
}

QString DiskImage::notice() const {
    // A disk of more tracks than its BAM keeps, as a 1541 formats 35 and a copier writes more;
    // a full SpeedDOS or DolphinDOS disk looks the same, its map of the tracks after 35 all
    // used, and is written the same.
    const int kept = lastTrackInBam();
    // A faulty map is reported by freeBlocksIfKnown() and the checks, so no second message is
    // given here. A 40-track image whose map ends at 35 gets the notice; a map reaching the last
    // track needs none.
    if (!m_bam.fault().isEmpty() || kept == 0 || kept == m_geometry.tracks())
        return QString();
    return QStringLiteral("its BAM shows no free sector past track %1 of its %2: files are read "
                          "on every track and written on tracks 1 to %1 only")
        .arg(kept)
        .arg(m_geometry.tracks());
}

unsigned char DiskImage::errorByteOf(int track, int sector) const {
    return DosDirectory(m_bytes, m_geometry).errorByteOf(track, sector);
}

QString DiskImage::errorsOf(const Entry& entry) const {
    return sectorErrorsOf(DosDirectory(m_bytes, m_geometry), entry);
}

// Finds the sectors a write touched by comparing with the bytes before it, so it must run after
// the last change. A sector rewritten with the same contents keeps its error byte, and one changed
// in any byte, the map's and the directory's included, is marked as without error.
void DiskImage::markWritten(const QByteArray& before) {
    if (!m_geometry.hasErrorBytes())
        return;
    for (int t = 1; t <= m_geometry.tracks(); ++t)
        for (int s = 0; s < m_geometry.sectorsIn(t); ++s) {
            const qsizetype at = m_geometry.offsetOf(t, s);
            if (QByteArrayView(m_bytes).sliced(at, kSector) !=
                QByteArrayView(before).sliced(at, kSector))
                m_bytes[m_geometry.errorByteOf(t, s)] = char(sectorErrors::None);
        }
}

// Counts the bits of the map itself, while storedFreeBlocks() adds up the counts kept beside them.
// On a disk with wrong counts the two totals differ.
int DiskImage::freeBlocks() const {
    int free = 0;
    for (int t = 1; t <= m_geometry.tracks(); ++t)
        if (writesOn(t))
            free += m_bam.freeInBitmap(m_bytes, t);
    return free;
}

int DiskImage::storedFreeBlocks() const {
    int free = 0;
    for (int t = 1; t <= m_geometry.tracks(); ++t)
        if (writesOn(t))
            free += m_bam.storedCount(m_bytes, t);
    return free;
}

// With a map fault the bitmap's places cannot be relied on, so the reason is given in place of a
// number.
Expected<int, QString> DiskImage::freeBlocksIfKnown() const {
    if (!m_bam.fault().isEmpty())
        return unexpected(m_bam.fault());
    return freeBlocks();
}

// Takes one free sector and marks it used in the map, or gives nothing when no track has one. A
// nearTrack of 0 starts a new chain; otherwise the search goes on from the sector last taken.
std::optional<std::pair<int, int>> DiskImage::allocate(int nearTrack, int afterSector,
                                                       const QHash<int, QString>& used) {
    // Tracks by their distance from the directory, the lower first, as the drive spreads
    // files out from the middle of the disk; the current track first of all.
    const int directory = m_geometry.directoryTrack(), tracks = m_geometry.tracks();
    const int interleave = m_geometry.fileInterleave();
    QList<int> order;
    if (nearTrack > 0 && writesOn(nearTrack))
        order.append(nearTrack);
    // The distance starts at 1, so the directory track is never offered here. With the directory
    // on track 18 the order is 17, 19, 16, 20 and so on, and a side that has run off the disk is
    // skipped while the other continues.
    for (int d = 1; d < tracks; ++d)
        for (int t : {directory - d, directory + d})
            if (t >= 1 && t <= tracks && writesOn(t) && t != nearTrack)
                order.append(t);
    for (int t : order) {
        const int n = m_geometry.sectorsIn(t);
        // On the chain's own track the step is the interleave, wrapping at the end: on 21 sectors
        // with a step of 10, sector 0 is followed by 10, 20, then 30 % 21 = 9. A taken sector
        // moves the search on by one, so every sector of the track is tried.
        const int first = t == nearTrack ? (afterSector + interleave) % n : 0;
        for (int i = 0; i < n; ++i) {
            const int s = (first + i) % n;
            if (m_bam.isFree(m_bytes, t, s) && !used.contains(t * 256 + s)) {
                // Sectors taken during a write are not added to used; this mark alone keeps the
                // next call from giving the same one again.
                m_bam.setFree(m_bytes, t, s, false);
                return std::make_pair(t, s);
            }
        }
    }
    return std::nullopt;
}

Expected<DiskListing, QString> DiskImage::listing() const {
    const DosDirectory directory(m_bytes, m_geometry);
    auto chain = directory.chain();
    if (!chain)
        return unexpected(chain.error());
    // The chain is moved into the listing first, so the entries have to be read from
    // listed.directory and not from the emptied local. The listed names are filled in afterwards,
    // over the complete list of entries.
    DiskListing listed{std::move(*chain), {}};
    listed.entries = directory.entries(listed.directory);
    nameEntries(listed.entries);
    return listed;
}

Expected<QList<DiskImage::Entry>, QString> DiskImage::files() const {
    auto listed = listing();
    if (!listed)
        return unexpected(listed.error());
    return std::move(listed->entries);
}

// An entry the name clearly means comes first, then the refusal of a name that fits several, and
// only then the plain miss, so an ambiguous name is not reported as absent.
Expected<DiskImage::Entry, QString> DiskImage::find(const QString& listedName) const {
    const auto all = files();
    if (!all)
        return unexpected(all.error());
    if (const Entry* entry = commodoreNames::entryNamed(listedName, *all))
        return *entry;
    if (const QStringList several = commodoreNames::ambiguousNames(listedName, *all);
        !several.isEmpty())
        return unexpected(commodoreNames::severalNamed(listedName, several, kHolder));
    return unexpected(QStringLiteral("No such file in the disk image"));
}

Expected<QByteArray, QString> DiskImage::read(const Entry& entry) const {
    return fileBytes(DosDirectory(m_bytes, m_geometry), entry);
}

Expected<void, QString> DiskImage::check() const {
    const auto listed = listing();
    if (!listed)
        return unexpected(listed.error());
    const DosDirectory directory(m_bytes, m_geometry);
    if (const auto used = DiskCheck(directory, m_bam, m_bytes).check(*listed); !used)
        return unexpected(used.error());
    return {};
}

// Takes every track the map describes, the directory's too, which the free block totals may leave
// out.
void DiskImage::countFromBitmaps() {
    for (int t = 1; t <= m_geometry.tracks(); ++t)
        if (m_bam.describes(t))
            m_bam.setStoredCount(m_bytes, t, m_bam.freeInBitmap(m_bytes, t));
}

// Stricter than check() on counts: there a count above its bitmap passes, here any difference
// fails. The counts are compared before the map's own fault is looked at, so theirs is the reason
// given when both are wrong.
Expected<void, QString> DiskImage::bamAgrees() const {
    const DosDirectory directory(m_bytes, m_geometry);
    const DiskCheck checker(directory, m_bam, m_bytes);
    if (const auto counts = checker.countsAgree(); !counts)
        return counts;
    if (!m_bam.fault().isEmpty())
        return unexpected(m_bam.fault());
    const auto listed = listing();
    if (!listed)
        return unexpected(listed.error());
    return checker.noneUsedFree(*listed);
}

namespace {
// The entry of that PETSCII name and type; -1 for none or a directory that cannot be listed.
qsizetype entryOf(const Expected<DiskListing, QString>& listed, const QByteArray& name, int type) {
    // The match is on the exact name bytes and the type together, so a PRG does not replace a SEQ
    // of the same name: the write adds an entry beside it.
    if (!listed)
        return -1;
    for (qsizetype i = 0; i < listed->entries.size(); ++i)
        if (listed->entries[i].name == name && listed->entries[i].type == type)
            return i;
    return -1;
}
} // namespace

Expected<void, QString> DiskImage::write(const QByteArray& name, int type, QByteArrayView data) {
    // A directory that cannot be listed replaces nothing; the write itself then says why.
    const auto listed = listing();
    return writeAt(name, type, data, listed, entryOf(listed, name, type));
}

Expected<void, QString> DiskImage::write(const QString& listedName, QByteArrayView data) {
    // The entry a read of this name would read is the one replaced, whatever bytes its name
    // holds ($A0 inside, codes that list alike); a REL file is never replaced by a plain one.
    const auto listed = listing();
    if (listed) {
        // entryNamed() points into the listed entries, and listed is const, so data() does not
        // detach and the pointer difference is the entry's index. The entry's own name and type
        // are written back, not those read from listedName.
        if (const Entry* entry = commodoreNames::entryNamed(listedName, listed->entries);
            entry && entry->type != Rel)
            return writeAt(entry->name, entry->type, data, listed, entry - listed->entries.data());
    }
    if (const QString several = ambiguousWrite(listedName, listed); !several.isEmpty())
        return unexpected(several);
    const auto named = commodoreNames::nameAndTypeOf(listedName);
    if (!named)
        return unexpected(named.error());
    return writeAt(named->first, named->second, data, listed,
                   entryOf(listed, named->first, named->second));
}

// What claim() hands to the rest of a write. The slot is one of the eight 32-byte entries of a
// directory sector, 0 to 7, and -1 until one is found. A replaced file's sectors are no longer in
// used.
struct DiskImage::Claim {
    QHash<int, QString> used; // every sector a file or the directory owns, by owner
    int slotTrack = 0, slotSector = 0, slot = -1;
};

// Prepares the disk for one new file. The listing must be of the current bytes and replaced an
// index into its entries, or -1 for a new file. It may already have changed the map when it fails,
// so a caller has to keep the old bytes and restore them.
Expected<DiskImage::Claim, QString> DiskImage::claim(const QByteArray& name,
                                                     const Expected<DiskListing, QString>& listed,
                                                     qsizetype replaced) {
    if (auto fits = commodoreNames::nameFits(name); !fits)
        return unexpected(fits.error());
    if (!listed)
        return unexpected(listed.error());
    // A disk that passes the check has every chain whole and no sector shared.
    auto checked = DiskCheck(DosDirectory(m_bytes, m_geometry), m_bam, m_bytes).check(*listed);
    if (!checked)
        return unexpected(checked.error());
    Claim claim;
    claim.used = std::move(checked->owners);
    QHash<int, QString>& used = claim.used;
    // The check lets a count above its bitmap pass, and this puts it right before sectors are
    // freed or taken. It has to follow the check, which would otherwise see counts already
    // corrected and miss one that is too low.
    countFromBitmaps();

    // A replaced file's sectors, all it owns, go back to the free map and its slot is reused.
    if (replaced >= 0) {
        // The check lists the files in the order of the listing, so one index serves both. Freeing
        // these before any allocation lets a file be replaced on a full disk, its new data going
        // into its own old sectors.
        const FileSectors& old = checked->files[replaced];
        for (const SectorChain* part : {&old.data, &old.structure})
            for (const auto& [t, s] : *part) {
                m_bam.setFree(m_bytes, t, s, true);
                used.remove(t * 256 + s);
            }
        const Entry& entry = listed->entries[replaced];
        claim.slotTrack = entry.directoryTrack;
        claim.slotSector = entry.directorySector;
        claim.slot = entry.slot;
    }
    const SectorChain& chain = listed->directory;
    if (claim.slot < 0) {
        for (const auto& [t, s] : chain) {
            // Byte 2 of an entry is its file type, and 0 there marks the slot as free. The first
            // such slot along the chain is taken, so gaps left by deleted files fill up before the
            // directory grows.
            for (int i = 0; i < 8 && claim.slot < 0; ++i)
                if (sector(t, s)[32 * i + 2] == 0) {
                    claim.slotTrack = t;
                    claim.slotSector = s;
                    claim.slot = i;
                }
            if (claim.slot >= 0)
                break;
        }
    }
    if (claim.slot < 0) {
        // A sector holds 8 entries, so a d64's limit of 144 is reached at 18 directory sectors.
        if (chain.size() * 8 >= m_geometry.maxEntries())
            return unexpected(QStringLiteral("The disk image's directory is full"));
        // A new directory sector on the directory track, linked after the last. A D80's or
        // D82's directory goes three sectors on, as the 8050 chains its own.
        const int dir = m_geometry.directoryTrack();
        const int interleave = m_geometry.directoryInterleave();
        const auto [lastT, lastS] = chain.last();
        int found = -1;
        // On a d64's 19 sectors with a step of 3, sector 1 is followed by 4, 7, 10, 13 and 16,
        // then the count wraps. The loop reaches every sector only because step and sector count
        // share no factor; a new geometry row must keep to that.
        for (int i = 1; i <= m_geometry.sectorsIn(dir) && found < 0; ++i) {
            const int s = (lastS + interleave * i) % m_geometry.sectorsIn(dir);
            if (!used.contains(dir * 256 + s) && m_bam.isFree(m_bytes, dir, s))
                found = s;
        }
        if (found < 0)
            return unexpected(QStringLiteral("The disk image's directory is full"));
        m_bam.setFree(m_bytes, dir, found, false);
        used.insert(dir * 256 + found, QStringLiteral("the directory"));
        unsigned char* fresh = sector(dir, found);
        std::fill(fresh, fresh + kSector, 0);
        // A link of (0, $FF) ends the directory here, and the zeros leave all eight slots free.
        // The former last sector is then pointed at this one, replacing its own end link.
        fresh[1] = 0xFF;
        sector(lastT, lastS)[0] = static_cast<unsigned char>(dir);
        sector(lastT, lastS)[1] = static_cast<unsigned char>(found);
        claim.slotTrack = dir;
        claim.slotSector = found;
        claim.slot = 0;
    }
    return claim;
}

// Allocates every sector before filling any, since each one has to name its successor. When space
// runs out the map keeps the marks already made, and the caller's undo takes them back.
std::optional<SectorChain> DiskImage::writeChain(QByteArrayView data,
                                                 const QHash<int, QString>& used) {
    SectorChain sectors;
    // Two of the 256 bytes are the link, leaving 254 for data; 300 bytes take (300 + 253) / 254 =
    // 2 sectors. Empty data still takes one, because a directory entry needs a first sector to
    // point at.
    const qsizetype blocks = data.isEmpty() ? 1 : (data.size() + 253) / 254;
    int t = 0, s = 0;
    for (qsizetype i = 0; i < blocks; ++i) {
        const auto next = allocate(t, s, used);
        if (!next)
            return std::nullopt;
        std::tie(t, s) = *next;
        sectors.append(*next);
    }
    for (qsizetype i = 0; i < sectors.size(); ++i) {
        unsigned char* out = sector(sectors[i].first, sectors[i].second);
        std::fill(out, out + kSector, 0);
        const qsizetype from = i * 254;
        const qsizetype length = std::min<qsizetype>(254, data.size() - from);
        if (length > 0)
            std::copy(data.data() + from, data.data() + from + length, out + 2);
        if (i + 1 < sectors.size()) {
            out[0] = static_cast<unsigned char>(sectors[i + 1].first);
            out[1] = static_cast<unsigned char>(sectors[i + 1].second);
        } else {
            out[0] = 0;
            // In the last sector the second byte is the index of the last byte in use. For 300
            // bytes the second sector holds 46, at 2 to 47, and gets 47; a full one gets 255 and
            // an empty file's 1.
            out[1] = static_cast<unsigned char>(std::max<qsizetype>(length, 0) + 1);
        }
    }
    return sectors;
}

Expected<void, QString> DiskImage::writeAt(const QByteArray& name, int type, QByteArrayView data,
                                           const Expected<DiskListing, QString>& listed,
                                           qsizetype replaced) {
    // The copy shares its storage until the first change. The map lies in these same bytes, which
    // m_bam is handed at each call, so restoring them also takes back every allocation and
    // directory change.
    const QByteArray before = m_bytes;
    auto undo = [&](const QString& why) -> Expected<void, QString> {
        m_bytes = before;
        return unexpected(why);
    };
    auto claimed = claim(name, listed, replaced);
    if (!claimed)
        return undo(claimed.error());
    // The chain of data sectors, 254 bytes each, the last one saying how much of it is used.
    const auto sectors = writeChain(data, claimed->used);
    if (!sectors)
        return undo(QStringLiteral("No space left in the disk image"));

    unsigned char* e = sector(claimed->slotTrack, claimed->slotSector) + 32 * claimed->slot;
    // Starts at byte 2 because the first two bytes of slot 0 are the directory sector's link;
    // clearing them would cut the chain after this sector.
    std::fill(e + 2, e + 32, 0);
    // Bit 7 marks the file as properly closed, so a PRG's type 2 is stored as $82.
    e[2] = static_cast<unsigned char>(0x80 | type);
    e[3] = static_cast<unsigned char>(sectors->first().first);
    e[4] = static_cast<unsigned char>(sectors->first().second);
    for (int i = 0; i < 16; ++i)
        e[5 + i] = i < name.size() ? static_cast<unsigned char>(name[i]) : 0xA0;
    // The block count is stored low byte first: 300 blocks become 44 and 1.
    e[30] = static_cast<unsigned char>(sectors->size() & 0xFF);
    e[31] = static_cast<unsigned char>(sectors->size() >> 8);
    markWritten(before);
    return {};
}

QByteArray DiskImage::geosClassOf(const Entry& entry) const {
    return ::geosClassOf(DosDirectory(m_bytes, m_geometry), entry);
}

Expected<GeosFile, QString> DiskImage::readGeos(const Entry& entry) const {
    return geosFileOf(DosDirectory(m_bytes, m_geometry), entry);
}

// Writes the info block, then the data or the records with their index, and last the directory
// entry that points at them. An existing file found by its listed name keeps its name bytes and
// its slot, and a REL file found that way is refused.
Expected<void, QString> DiskImage::writeGeos(const QString& listedName, const GeosFile& file) {
    // The file as the disk's own check will see it once written, before anything is.
    if (const QString fault = file.diskFault(); !fault.isEmpty())
        return unexpected(fault);
    const auto listed = listing();
    QByteArray name;
    qsizetype replaced = -1;
    if (listed) {
        if (const Entry* entry = commodoreNames::entryNamed(listedName, listed->entries); entry) {
            if (entry->type == Rel)
                return unexpected(QStringLiteral("\"%1\" is a REL file, which a GEOS file does "
                                                 "not replace")
                                      .arg(entry->listedName));
            name = entry->name;
            replaced = entry - listed->entries.data();
        }
    }
    // This is also the way when the directory could not be listed; claim() then refuses with that
    // reason before changing anything.
    if (replaced < 0) {
        if (const QString several = ambiguousWrite(listedName, listed); !several.isEmpty())
            return unexpected(several);
        auto named = commodoreNames::geosNameOf(listedName);
        if (!named)
            return unexpected(named.error());
        name = std::move(*named);
        replaced = -1;
        // An entry of that very name is the one replaced, as a write of a plain file does.
        if (listed)
            for (qsizetype i = 0; i < listed->entries.size(); ++i)
                if (listed->entries[i].name == name && listed->entries[i].type != Rel) {
                    replaced = i;
                    break;
                }
    }
    const QByteArray before = m_bytes;
    auto undo = [&](const QString& why) -> Expected<void, QString> {
        m_bytes = before;
        return unexpected(why);
    };
    auto claimed = claim(name, listed, replaced);
    if (!claimed)
        return undo(claimed.error());
    const QString full = QStringLiteral("No space left in the disk image");
    // One sector holding the bytes after an end link of (0, $FF).
    const auto block = [&](QByteArrayView bytes) -> std::optional<std::pair<int, int>> {
        // Starts a search of its own from the tracks nearest the directory, since the block
        // belongs to no chain. Shorter contents are followed by zeros, and bytes past 254 are left
        // out.
        const auto at = allocate(0, 0, claimed->used);
        if (!at)
            return std::nullopt;
        unsigned char* out = sector(at->first, at->second);
        std::fill(out, out + kSector, 0);
        out[1] = 0xFF;
        std::copy(bytes.begin(), bytes.begin() + std::min<qsizetype>(bytes.size(), 254), out + 2);
        return at;
    };
    const auto info = block(file.info);
    if (!info)
        return undo(full);
    std::pair<int, int> first;
    // Starts at 1 for the info block. A VLIR file adds its index and every record's sectors:
    // records of 300 and 100 bytes make 1 + 2 + 1 + 1 = 5.
    int blocks = 1;
    if (!file.isVlir()) {
        const auto chain = writeChain(file.data, claimed->used);
        if (!chain)
            return undo(full);
        first = chain->first();
        blocks += int(chain->size());
    } else {
        // A slot the file does not use stays (0, 0), an empty record becomes (0, $FF), and a
        // record with data gets its first track and sector. Tracks count from 1, so a first byte
        // of 0 cannot be taken for a chain.
        QByteArray pairs(2 * GeosFile::kRecordSlots, '\0');
        for (int n = 0; n < GeosFile::kRecordSlots && n < int(file.records.size()); ++n) {
            const GeosFile::Record& record = file.records[n];
            if (record.state == GeosFile::Record::State::Empty) {
                pairs[2 * n + 1] = char(0xFF);
            } else if (record.state == GeosFile::Record::State::Data) {
                const auto chain = writeChain(record.bytes, claimed->used);
                if (!chain)
                    return undo(full);
                pairs[2 * n] = char(chain->first().first);
                pairs[2 * n + 1] = char(chain->first().second);
                blocks += int(chain->size());
            }
        }
        // The index can only be written now, when the first sector of every record is known.
        const auto index = block(pairs);
        if (!index)
            return undo(full);
        first = *index;
        ++blocks;
    }

    unsigned char* e = sector(claimed->slotTrack, claimed->slotSector) + 32 * claimed->slot;
    // Takes over the file's own entry whole, then the lines below replace what depends on this
    // disk: type, first sector, name, info block, structure and block count. Bytes 24 to 29 stay
    // as the file brought them.
    std::copy(file.entry.begin(), file.entry.begin() + GeosFile::kEntryBytes, e + 2);
    // A closed file of a type a disk lists, the lock kept.
    const int type = (file.cbmType() & 0x07) >= Seq && (file.cbmType() & 0x07) <= Usr
                         ? file.cbmType() & 0x47
                         : Usr;
    // A locked USR file's $C3 is cut to $43 and closed again as $C3, while a type outside SEQ to
    // USR, such as $84, becomes a plain closed USR, $83.
    e[2] = static_cast<unsigned char>(0x80 | type);
    e[3] = static_cast<unsigned char>(first.first);
    e[4] = static_cast<unsigned char>(first.second);
    for (int i = 0; i < 16; ++i)
        e[5 + i] = i < name.size() ? static_cast<unsigned char>(name[i]) : 0xA0;
    e[21] = static_cast<unsigned char>(info->first);
    e[22] = static_cast<unsigned char>(info->second);
    e[23] = static_cast<unsigned char>(file.isVlir() ? GeosFile::Vlir : GeosFile::Sequential);
    // For a VLIR file the first sector stored above is its index, so this byte must agree with the
    // branch taken there, or a reader would take the index for data.
    e[30] = static_cast<unsigned char>(blocks & 0xFF);
    e[31] = static_cast<unsigned char>(blocks >> 8);
    markWritten(before);
    return {};
}
