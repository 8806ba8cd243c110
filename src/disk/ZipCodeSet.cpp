/*
 * Converts between the bytes of a 35-track D64 and the four files of a ZipCode set, and serves the
 * unpacked disk as a read-only container. Reading runs from fromParts() to diskOfParts(), where
 * unpackPart() writes each part's records into one shared disk buffer; the bytes then become a
 * DiskImageContainer that answers for the set. Packing runs through partsOfDisk(), which walks
 * each part's tracks in packingOrder() and appends what recordOf() gives for each sector. Both
 * directions take tracks and load addresses from kShapes and sector offsets from geometry(), so a
 * change to either affects both.
 */
#include "disk/ZipCodeSet.h"

#include "disk/DriveGeometry.h"

#include <algorithm>
#include <array>

namespace {
constexpr int kSectorBytes = DriveGeometry::kSectorBytes;

// The tracks each part holds, and the address it loads at.
struct PartShape {
    // Both ends of the track range are included. Records start at address $0400 in each part: the
    // first loads two bytes lower to make room for its disk ID.
    int firstTrack, lastTrack, load;
};
// Indexed by the part number from 0. The ranges join without gap or overlap, so the parts hold
// 168, 168, 172 and 175 sectors, together the disk's 683.
constexpr std::array<PartShape, ZipCodeSet::kParts> kShapes = {
    {{1, 8, 0x03fe}, {9, 16, 0x0400}, {17, 25, 0x0400}, {26, 35, 0x0400}}};

// A record's mode, in the top two bits of its track byte.
enum Mode { Stored = 0, Filled = 1, Packed = 2 };

const DriveGeometry& geometry() {
    // Built once, at the first call, so the reference returned stays valid. The lookup is
    // dereferenced untested: kDiskBytes has to be a size DriveGeometry knows for a D64.
    static const DriveGeometry d64 = *DriveGeometry::of(DiskKind::D64, ZipCodeSet::kDiskBytes);
    return d64;
}

QString ordinal(int part) {
    // The part counts from 0 here, and the index is not checked.
    static const char* const names[] = {"first", "second", "third", "fourth"};
    return QString::fromLatin1(names[part]);
}

QString sectorName(int track, int sector) {
    return QStringLiteral("sector %1/%2").arg(track).arg(sector);
}

// The order the sectors of a track are packed in: 0, then the first of the track's second
// half, 1, the next of the second half, and so on (0 11 1 12 ... 10 on a track of 21).
QList<int> packingOrder(int sectors) {
    QList<int> order;
    // Rounded up, so an odd count gives the first half one sector more: 21 sectors give 11, while
    // 18 give 9 (0 9 1 10 ... 8 17).
    const int half = (sectors + 1) / 2;
    for (int i = 0; i < half; ++i) {
        order.append(i);
        // On an odd count the last sector of the first half has no partner: of 21 sectors, 10
        // would pair with 21, which does not exist.
        if (i + half < sectors)
            order.append(i + half);
    }
    return order;
}

// A sector as its record: one fill byte when all 256 are the same; else packed when that is
// shorter than the sector by more than the two bytes packing adds, the marker the byte that
// occurs least (the lowest of those), and every run of four or more, and every marker byte,
// as marker, count, byte; else the 256 bytes.
QByteArray recordOf(int track, int sector, QByteArrayView bytes) {
    QByteArray record;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::all_of(data, data + kSectorBytes, [&](unsigned char b) { return b == data[0]; })) {
        // The shift binds tighter than the or: track 18 ($12) becomes $52 here and $92 when
        // packed.
        record.append(char(track | Filled << 6)).append(char(sector)).append(char(data[0]));
        return record;
    }
    std::array<int, 256> counts{};
    for (int i = 0; i < kSectorBytes; ++i)
        ++counts[data[i]];
    // The first of equal minimums is the lowest value. The marker is a byte the sector lacks,
    // unless all 256 values occur once each; then it is 0, packing saves nothing and the sector is
    // stored.
    const int marker = int(std::min_element(counts.begin(), counts.end()) - counts.begin());
    QByteArray packed;
    for (int i = 0; i < kSectorBytes;) {
        int run = 1;
        // The count has to fit one byte. A sector of 256 equal bytes has already left as a fill,
        // so no run here is longer than 255.
        while (i + run < kSectorBytes && data[i + run] == data[i] && run < 255)
            ++run;
        // A run costs three bytes, so three equal bytes gain nothing and are copied. A marker byte
        // is written as a run at any length, or the reader would take it for the start of one.
        if (run >= 4 || data[i] == marker)
            packed.append(char(marker)).append(char(run)).append(char(data[i]));
        else
            packed.append(reinterpret_cast<const char*>(data + i), run);
        i += run;
    }
    // With its four leading bytes a packing of 253 makes a record of 257, one less than the 258 of
    // a stored one; 254 would only tie. The limit also keeps the length within its single byte.
    if (packed.size() < kSectorBytes - 2) {
        record.append(char(track | Packed << 6)).append(char(sector));
        // As an example, 200 zero bytes followed by the values 1 to 56 get marker 57, the lowest
        // value absent, and pack to 3 + 56 = 59 bytes: a record of 63.
        record.append(char(packed.size())).append(char(marker));
        return record + packed;
    }
    // Stored is mode 0, so the track byte is the plain track number.
    record.append(char(track)).append(char(sector));
    return record.append(bytes.data(), kSectorBytes);
}

// Reads one part's records into the disk's bytes; the reason, naming the part, when it cannot.
Expected<void, QString> unpackPart(int part, const QString& name, const QByteArray& bytes,
                                   QByteArray& disk) {
    // The disk has to be kDiskBytes long already, as sectors are written in place. After a failure
    // it may hold some of this part's sectors, so the caller must drop it.
    const PartShape& shape = kShapes[size_t(part)];
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The first part's disk ID is stepped over, not read.
    const qsizetype start = part == 0 ? 4 : 2;
    // The size test comes first so that the two address bytes exist when they are read, low byte
    // first.
    if (bytes.size() < start || (data[0] | data[1] << 8) != shape.load)
        return unexpected(
            QStringLiteral("%1 is no %2 part of a ZipCode disk set: it does not start with the "
                           "load address $%3%4")
                .arg(name, ordinal(part))
                .arg(shape.load, 4, 16, QLatin1Char('0'))
                .arg(part == 0 ? QStringLiteral(" and a disk ID") : QString()));
    // Messages are joined to this with + after their own arg() calls, so a file name that contains
    // %1 is not taken for a placeholder.
    const QString damaged = QStringLiteral("%1 is damaged: ").arg(name);
    const DriveGeometry& d64 = geometry();
    // Where each sector's record was found, by the sector's place on the disk.
    QList<qsizetype> seenAt(ZipCodeSet::kDiskBytes / kSectorBytes, -1);
    // Counts the part's sectors whose place in seenAt is still -1. Each pass of the loop below
    // either lowers it by one or returns, so the loop ends.
    qsizetype missing = 0;
    for (int track = shape.firstTrack; track <= shape.lastTrack; ++track)
        missing += d64.sectorsIn(track);
    qsizetype at = start;
    // A part ends after its tracks' last sector; bytes after that (the padding of a transfer)
    // are no records.
    while (missing > 0) {
        // With a sector still missing, the search below is bound to find one and return. It names
        // the first in track order, which need not be the next in packing order.
        if (at >= bytes.size()) {
            for (int track = shape.firstTrack; track <= shape.lastTrack; ++track)
                for (int sector = 0; sector < d64.sectorsIn(track); ++sector)
                    if (seenAt[d64.offsetOf(track, sector) / kSectorBytes] < 0)
                        return unexpected(
                            damaged +
                            QStringLiteral("it ends without %1").arg(sectorName(track, sector)));
        }
        if (at + 2 > bytes.size())
            return unexpected(damaged +
                              QStringLiteral("it ends inside the record at byte %1").arg(at));
        const int track = data[at] & 0x3f;
        const int mode = data[at] >> 6;
        const int sector = data[at + 1];
        const qsizetype recordAt = at;
        // Has to come before the sector test, which asks the geometry about this track.
        if (track < shape.firstTrack || track > shape.lastTrack)
            return unexpected(damaged + QStringLiteral("its record at byte %1 is for track %2, "
                                                       "but the %3 part holds tracks %4-%5")
                                            .arg(recordAt)
                                            .arg(track)
                                            .arg(ordinal(part))
                                            .arg(shape.firstTrack)
                                            .arg(shape.lastTrack));
        // Past this test the offset lies on the disk, so it can index seenAt and place the write.
        if (sector >= d64.sectorsIn(track))
            return unexpected(damaged + QStringLiteral("its record at byte %1 is for sector %2 "
                                                       "of track %3, which has sectors 0-%4")
                                            .arg(recordAt)
                                            .arg(sector)
                                            .arg(track)
                                            .arg(d64.sectorsIn(track) - 1));
        qsizetype& seen = seenAt[d64.offsetOf(track, sector) / kSectorBytes];
        // A repeated sector must not lower the count again, or the loop would end with another
        // sector never read.
        if (seen >= 0)
            return unexpected(damaged + QStringLiteral("it holds %1 twice, at bytes %2 and %3")
                                            .arg(sectorName(track, sector))
                                            .arg(seen)
                                            .arg(recordAt));
        seen = recordAt;
        --missing;
        at += 2;
        const QString cut = damaged + QStringLiteral("it ends inside its record of %1 at byte %2")
                                          .arg(sectorName(track, sector))
                                          .arg(recordAt);
        char* target = disk.data() + d64.offsetOf(track, sector);
        switch (mode) {
        case Stored:
            // By now at is past the track and sector bytes and points to the record's content.
            if (at + kSectorBytes > bytes.size())
                return unexpected(cut);
            std::copy_n(bytes.constData() + at, kSectorBytes, target);
            at += kSectorBytes;
            break;
        case Filled:
            if (at + 1 > bytes.size())
                return unexpected(cut);
            std::fill_n(target, kSectorBytes, bytes[at]);
            at += 1;
            break;
        case Packed: {
            // The first test makes sure the length byte exists before the second one reads it. The
            // length counts neither itself nor the marker.
            if (at + 2 > bytes.size() || at + 2 + data[at] > bytes.size())
                return unexpected(cut);
            const qsizetype end = at + 2 + data[at];
            const unsigned char marker = data[at + 1];
            int filled = 0;
            for (at += 2; at < end;) {
                int count = 1;
                unsigned char value = data[at];
                if (value == marker) {
                    // Measured against the end of this record, not of the file, so a run cut short
                    // does not take its count or value from the next record.
                    if (at + 3 > end)
                        return unexpected(damaged +
                                          QStringLiteral("its record of %1 at byte %2 ends inside "
                                                         "a run")
                                              .arg(sectorName(track, sector))
                                              .arg(recordAt));
                    count = data[at + 1];
                    value = data[at + 2];
                    at += 3;
                } else {
                    ++at;
                }
                // Tested before the fill, so that no run writes past this sector into the next one
                // or off the end of the disk.
                if (filled + count > kSectorBytes)
                    break;
                std::fill_n(target + filled, count, char(value));
                filled += count;
            }
            if (at < end || filled != kSectorBytes)
                return unexpected(
                    damaged +
                    QStringLiteral("its record of %1 at byte %2 unpacks to %3 "
                                   "bytes, not a sector's 256")
                        .arg(sectorName(track, sector))
                        .arg(recordAt)
                        .arg(at < end ? QStringLiteral("more than 256") : QString::number(filled)));
            break;
        }
        default:
            // Two bits leave 3 as the one value without a case.
            return unexpected(damaged + QStringLiteral("its record of %1 at byte %2 has the "
                                                       "unknown mode 3")
                                            .arg(sectorName(track, sector))
                                            .arg(recordAt));
        }
    }
    return {};
}
} // namespace

std::optional<QStringList> ZipCodeSet::partNames(QStringView name) {
    // The length test guards the two index reads and asks for at least one character after the
    // '!'.
    if (name.size() < 3 || name[1] != QLatin1Char('!') || name[0] < QLatin1Char('1') ||
        name[0] > QLatin1Char(char('0' + kParts)))
        return std::nullopt;
    QStringList names;
    for (int part = 1; part <= kParts; ++part)
        names << QString::number(part) + name.mid(1).toString();
    return names;
}

Expected<QByteArray, QString>
ZipCodeSet::diskOfParts(const QStringList& names, const QList<std::optional<QByteArray>>& parts) {
    Q_ASSERT(names.size() == kParts && parts.size() == kParts);
    // All four are looked for before any is unpacked, so a missing part is reported ahead of
    // damage in an earlier one.
    for (int part = 0; part < kParts; ++part)
        if (!parts[part])
            return unexpected(QStringLiteral("%1 is missing: a ZipCode disk set is read from its "
                                             "four files, %2 to %3")
                                  .arg(names[part], names.first(), names.last()));
    // The parts share this buffer but no tracks; once all four succeed, each sector has been
    // written exactly once and none of the zeros are left over from here.
    QByteArray disk(kDiskBytes, '\0');
    for (int part = 0; part < kParts; ++part)
        if (auto unpacked = unpackPart(part, names[part], *parts[part], disk); !unpacked)
            return unexpected(unpacked.error());
    return disk;
}

QByteArray ZipCodeSet::idOfDisk(const QByteArray& disk) {
    // Track 18 follows 17 tracks of 21 sectors, so its sector 0 is at 357 × 256 = 91392 and the ID
    // at 91554.
    return disk.mid(geometry().offsetOf(18, 0) + 0xa2, 2);
}

Expected<QList<QByteArray>, QString> ZipCodeSet::partsOfDisk(const QByteArray& disk,
                                                             const QByteArray& id) {
    const DriveGeometry& d64 = geometry();
    constexpr qint64 kSectors = kDiskBytes / kSectorBytes;
    // Either the 174848 bytes alone or 175531 with one error byte for each of the 683 sectors.
    if (disk.size() != kDiskBytes && disk.size() != kDiskBytes + kSectors) {
        // A disk of 40 or 42 tracks has tracks no part holds.
        if (const auto other = DriveGeometry::of(DiskKind::D64, disk.size()))
            return unexpected(QStringLiteral("A ZipCode disk set holds a disk of 35 tracks, and "
                                             "this one has %1")
                                  .arg(other->tracks()));
        return unexpected(QStringLiteral("A ZipCode disk set holds a D64 of 35 tracks, %1 or %2 "
                                         "bytes with its error bytes; this image has %3")
                              .arg(kDiskBytes)
                              .arg(kDiskBytes + kSectors)
                              .arg(disk.size()));
    }
    // Error bytes that mark no error (1, or 0 as some tools write) are nothing a set loses.
    if (disk.size() > kDiskBytes)
        for (int track = 1; track <= d64.tracks(); ++track)
            for (int sector = 0; sector < d64.sectorsIn(track); ++sector) {
                // Error bytes follow the data in the order of the sectors on the disk, so a
                // sector's offset divided by 256 finds its own. The cast keeps values from $80 up
                // from turning negative.
                const int error =
                    std::uint8_t(disk[kDiskBytes + d64.offsetOf(track, sector) / kSectorBytes]);
                if (error > 1)
                    return unexpected(
                        QStringLiteral("A ZipCode disk set keeps no error bytes, and %1 is "
                                       "marked with the error byte $%2")
                            .arg(sectorName(track, sector))
                            .arg(error, 2, 16, QLatin1Char('0')));
            }
    QList<QByteArray> parts;
    for (int part = 0; part < kParts; ++part) {
        const PartShape& shape = kShapes[size_t(part)];
        QByteArray bytes;
        // Low byte first, as unpackPart() reads it back.
        bytes.append(char(shape.load & 0xff)).append(char(shape.load >> 8));
        // Cut or padded with zero bytes to exactly two, since the records have to start at byte 4.
        if (part == 0)
            bytes.append(id.leftJustified(2, '\0', true));
        for (int track = shape.firstTrack; track <= shape.lastTrack; ++track)
            for (const int sector : packingOrder(d64.sectorsIn(track)))
                bytes += recordOf(
                    track, sector,
                    QByteArrayView(disk).sliced(d64.offsetOf(track, sector), kSectorBytes));
        parts.append(bytes);
    }
    return parts;
}

Expected<std::unique_ptr<ZipCodeSet>, QString>
ZipCodeSet::fromParts(const QStringList& names, const QList<std::optional<QByteArray>>& parts) {
    auto bytes = diskOfParts(names, parts);
    if (!bytes)
        return unexpected(bytes.error());
    auto disk = DiskImageContainer::fromBytes(std::move(*bytes), DiskKind::D64);
    if (!disk)
        return unexpected(disk.error());
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<ZipCodeSet>(new ZipCodeSet(std::move(*disk)));
}

// The base is initialised before m_disk, so disk->bytes() is read while the parameter still owns
// the disk. The pointer must not be null.
ZipCodeSet::ZipCodeSet(std::unique_ptr<DiskImageContainer> disk)
    : Container(disk->bytes()), m_disk(std::move(disk)) {
    // Fault and entries come from the inner disk, so an entry listed here is one that m_disk can
    // be asked to read.
    setListingFault(m_disk->listingFault());
    setListedEntries(m_disk->entries());
}

QString ZipCodeSet::writeRefusal() const {
    return QStringLiteral("A ZipCode disk set is not written into: it is read only; convert it "
                          "to a D64 to write into the disk it holds");
}

Expected<void, QString> ZipCodeSet::write(const QByteArray&, int, QByteArrayView) {
    return unexpected(writeRefusal());
}
