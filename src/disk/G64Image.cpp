#include "disk/G64Image.h"

#include "disk/DiskGeometries.h"
#include "disk/SectorErrors.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace {
constexpr QByteArrayView kSignature = "GCR-1541";
constexpr int kHeaderBytes = 12;
constexpr int kLargestTracks = 42;

QString damaged(const QString& what) {
    return QStringLiteral("The G64 is damaged: ") + what;
}

quint32 wordAt(QByteArrayView bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

// The nibble each 5-bit GCR code stands for; -1 for codes no nibble has.
int nibbleOf(unsigned code) {
    static constexpr signed char kNibbles[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 8,  0,
                                                 1,  -1, 12, 4,  5,  -1, -1, 2,  3,  -1, 15,
                                                 6,  7,  -1, 9,  10, 11, -1, 13, 14, -1};
    return kNibbles[code & 31];
}

// One track's bits, read round and round as the disk turns under the head: held one a byte,
// the track's start again after its end, so that a sector across the end reads straight on.
class TrackBits {
public:
    // The most bits read from one place: a data block's 260 bytes.
    static constexpr qsizetype kLongestRead = 2600;

    explicit TrackBits(QByteArrayView bytes) : m_bits(bytes.size() * 8) {
        if (m_bits == 0)
            return;
        m_bit.reserve(m_bits + kLongestRead);
        while (qsizetype(m_bit.size()) < m_bits + kLongestRead)
            for (qsizetype i = 0; i < bytes.size(); ++i)
                for (int b = 7; b >= 0; --b)
                    m_bit.push_back(std::uint8_t(bytes[i]) >> b & 1);
    }
    qsizetype size() const { return m_bits; }
    // A bit at most kLongestRead past a place on the track.
    int bit(qsizetype at) const { return m_bit[at]; }
    // The positions just after each sync (ten or more one bits), in track order.
    QList<qsizetype> syncs() const {
        QList<qsizetype> ends;
        if (m_bits == 0)
            return ends;
        // Start on a zero bit, so that a sync across the track's end is seen whole.
        qsizetype start = 0;
        while (start < m_bits && bit(start))
            ++start;
        if (start == m_bits)
            return ends; // all ones: no sync ends anywhere
        int ones = 0;
        for (qsizetype i = 1; i <= m_bits; ++i) {
            const qsizetype at = (start + i) % m_bits;
            if (bit(at)) {
                ++ones;
            } else {
                if (ones >= 10)
                    ends.append(at);
                ones = 0;
            }
        }
        return ends;
    }
    // Whether the bits from a position start a sector header: $08 in GCR, 01010 01001.
    bool startsWithHeader(qsizetype from) const {
        unsigned code = 0;
        for (int b = 0; b < 10; ++b)
            code = code << 1 | bit(from + b);
        return code == 0x149;
    }
    // Decodes GCR bytes from a position: 10 bits a byte. False when a code is no nibble's; the
    // bytes decoded so far stand, the others left 0.
    bool decode(qsizetype from, int count, QByteArray& out) const {
        out = QByteArray(count, '\0');
        bool whole = true;
        for (int i = 0; i < count; ++i) {
            int value = 0;
            for (int half = 0; half < 2; ++half) {
                unsigned code = 0;
                for (int b = 0; b < 5; ++b)
                    code = code << 1 | bit(from + 10 * i + 5 * half + b);
                const int nibble = nibbleOf(code);
                if (nibble < 0)
                    whole = false;
                value = value << 4 | std::max(nibble, 0);
            }
            out[i] = char(value);
        }
        return whole;
    }

private:
    qsizetype m_bits;
    std::vector<std::uint8_t> m_bit;
};

// A sector as a track gave it: its bytes and the drive's error code, None when it decoded.
struct Sector {
    QByteArray data = QByteArray(256, '\0');
    unsigned char error = sectorErrors::HeaderNotFound;
    bool found = false; // a header of it was seen
};

// Decodes one track's sectors: each header found, then the data block after the next sync.
QList<Sector> decodeTrack(QByteArrayView bytes, int track) {
    // The sectors of the track, by the 1541's speed zones, which the D64 it becomes has.
    QList<Sector> sectors(DiskKind::D64.row().sectorsIn(track));
    const TrackBits bits(bytes);
    const QList<qsizetype> syncs = bits.syncs();
    if (syncs.isEmpty()) {
        for (Sector& sector : sectors)
            sector.error = sectorErrors::NoSync;
        return sectors;
    }
    // A sector's data block is decoded a few times at most, so that a track of many copies of
    // one header takes no longer than a real one.
    constexpr int kTries = 4;
    QList<int> tries(sectors.size(), 0);
    for (qsizetype i = 0; i < syncs.size(); ++i) {
        QByteArray header;
        if (!bits.startsWithHeader(syncs[i]) || !bits.decode(syncs[i], 8, header))
            continue;
        const int number = std::uint8_t(header[2]);
        if (std::uint8_t(header[3]) != track || number >= sectors.size())
            continue;
        Sector& sector = sectors[number];
        if (sector.error == sectorErrors::None || tries[number] == kTries)
            continue; // read well already, or tried enough
        const unsigned char sum = header[2] ^ header[3] ^ header[4] ^ header[5];
        if (std::uint8_t(header[1]) != sum) {
            if (!sector.found)
                sector.error = sectorErrors::HeaderChecksum;
            sector.found = true;
            continue;
        }
        sector.found = true;
        // The data block starts after the next sync, which lies before the next header's.
        if (syncs.size() < 2) {
            sector.error = sectorErrors::NoDataBlock;
            continue;
        }
        ++tries[number];
        const qsizetype data = syncs[(i + 1) % syncs.size()];
        QByteArray block;
        const bool whole = bits.decode(data, 260, block);
        if (block[0] != 0x07) {
            sector.error = sectorErrors::NoDataBlock;
            continue;
        }
        sector.data = block.mid(1, 256);
        unsigned char check = 0;
        for (char c : std::as_const(sector.data))
            check ^= std::uint8_t(c);
        sector.error = !whole                              ? sectorErrors::ByteDecoding
                       : std::uint8_t(block[257]) != check ? sectorErrors::DataChecksum
                                                           : sectorErrors::None;
    }
    return sectors;
}
} // namespace

namespace g64 {

Expected<Decoded, QString> toD64(QByteArrayView g64) {
    if (!g64.startsWith(kSignature))
        return unexpected(QStringLiteral("It is not a G64: it lacks the \"GCR-1541\" signature"));
    if (g64.size() < kHeaderBytes)
        return unexpected(damaged(QStringLiteral("its header is cut short")));
    const int entries = std::uint8_t(g64[9]);
    const qsizetype table = kHeaderBytes + qsizetype(entries) * 8;
    if (table > g64.size())
        return unexpected(damaged(QStringLiteral("its table of %1 tracks runs past the file's "
                                                 "end at byte %2")
                                      .arg(entries / 2)
                                      .arg(g64.size())));
    // Every track's place, whole tracks and half tracks, checked to lie in the file.
    const auto place = [&](int entry) { return wordAt(g64, kHeaderBytes + 4 * entry, 4); };
    const auto name = [](int entry) {
        return entry % 2 ? QStringLiteral("half track %1.5").arg(entry / 2 + 1)
                         : QStringLiteral("track %1").arg(entry / 2 + 1);
    };
    QStringList halfTracks;
    int lastTrack = 0;
    for (int entry = 0; entry < entries; ++entry) {
        const quint32 at = place(entry);
        const quint32 speed = wordAt(g64, kHeaderBytes + 4 * (entries + entry), 4);
        if (speed > 3 && speed >= quint64(g64.size()))
            return unexpected(damaged(QStringLiteral("the speeds of %1 lie at byte %2, past the "
                                                     "file's end at byte %3")
                                          .arg(name(entry))
                                          .arg(speed)
                                          .arg(g64.size())));
        if (at == 0)
            continue;
        if (quint64(at) + 2 > quint64(g64.size()))
            return unexpected(damaged(QStringLiteral("%1 lies at byte %2, past the file's end at "
                                                     "byte %3")
                                          .arg(name(entry))
                                          .arg(at)
                                          .arg(g64.size())));
        const quint32 length = wordAt(g64, at, 2);
        if (quint64(at) + 2 + length > quint64(g64.size()))
            return unexpected(damaged(QStringLiteral("%1 of %2 bytes at byte %3 runs past the "
                                                     "file's end at byte %4")
                                          .arg(name(entry))
                                          .arg(length)
                                          .arg(at)
                                          .arg(g64.size())));
        const QByteArrayView track = g64.sliced(at + 2, length);
        const bool holdsData =
            std::any_of(track.begin(), track.end(), [](char c) { return c != 0; });
        if (entry % 2 && holdsData)
            halfTracks << QStringLiteral("%1.5").arg(entry / 2 + 1);
        else if (entry % 2 == 0 && holdsData && entry / 2 + 1 <= kLargestTracks)
            lastTrack = std::max(lastTrack, entry / 2 + 1);
    }
    const int tracks = lastTrack > 40 ? 42 : lastTrack > 35 ? 40 : 35;
    QByteArray d64, errors;
    for (int t = 1; t <= tracks; ++t) {
        const int entry = 2 * (t - 1);
        const quint32 at = entry < entries ? place(entry) : 0;
        const QByteArrayView track =
            at == 0 ? QByteArrayView() : g64.sliced(at + 2, wordAt(g64, at, 2));
        for (const Sector& sector : decodeTrack(track, t)) {
            d64 += sector.data;
            errors += char(sector.error);
        }
    }
    Decoded decoded;
    decoded.d64 = std::move(d64);
    if (std::any_of(errors.begin(), errors.end(),
                    [](char c) { return sectorErrors::isError(std::uint8_t(c)); }))
        decoded.d64 += errors;
    if (!halfTracks.isEmpty())
        decoded.notice = (halfTracks.size() == 1 ? QStringLiteral("half track %1 holds data, "
                                                                  "which is not read")
                                                 : QStringLiteral("half tracks %1 hold data, "
                                                                  "which is not read"))
                             .arg(halfTracks.join(QStringLiteral(", ")));
    return decoded;
}

} // namespace g64

Expected<std::unique_ptr<G64Image>, QString> G64Image::fromBytes(QByteArray bytes) {
    auto decoded = g64::toD64(bytes);
    if (!decoded)
        return unexpected(decoded.error());
    auto disk = DiskImageContainer::fromBytes(std::move(decoded->d64), DiskKind::D64);
    if (!disk)
        return unexpected(disk.error());
    return std::unique_ptr<G64Image>(
        new G64Image(std::move(bytes), std::move(*disk), std::move(decoded->notice)));
}

G64Image::G64Image(QByteArray bytes, std::unique_ptr<DiskImageContainer> disk, QString notice)
    : Container(std::move(bytes)), m_disk(std::move(disk)), m_notice(std::move(notice)) {
    setListingFault(m_disk->listingFault());
    setListedEntries(m_disk->entries());
}

QString G64Image::writeRefusal() const {
    return QStringLiteral("A G64 is read only: it holds the disk's tracks as the drive reads "
                          "them, which a write would have to encode anew");
}

Expected<void, QString> G64Image::write(const QByteArray&, int, QByteArrayView) {
    return unexpected(writeRefusal());
}

Expected<GeosFile, QString> G64Image::readGeos(const Entry& entry) const {
    return m_disk->readGeos(entry);
}

QString G64Image::notice() const {
    const QString disk = m_disk->notice();
    if (m_notice.isEmpty() || disk.isEmpty())
        return m_notice + disk;
    return m_notice + QStringLiteral("; ") + disk;
}

Expected<QByteArray, QString> G64Image::readable(const Entry& entry) const {
    return m_disk->read(entry);
}
