#pragma once

#include "disk/GeosFile.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <utility>

// The layout of a CMD drive's disks (D1M, D2M, D4M) and of native partitions (a DNP image is
// one alone), which no tool of Debian's makes, for the tests that build them.
namespace cmdLayout {

enum Type { Native = 1, Emulated1541 = 2, Emulated1571 = 3, Emulated1581 = 4, System = 255 };

struct Partition {
    int type;
    QByteArray name;
    int blocks;       // of 512 bytes
    QByteArray bytes; // its sectors from its first on; the rest of its blocks are zero
    int start = -1;   // its first block; -1 for the block after the partition before it
};

// The bytes of an image of that many sectors a track (40 a D1M, 80 a D2M, 160 a D4M) without
// its error bytes: 81 tracks.
inline qsizetype dataBytes(int sectors) {
    return qsizetype(81) * sectors * 256;
}

// A name padded with $A0 to 16 bytes.
inline QByteArray padded(const QByteArray& name) {
    return name.left(16) + QByteArray(16 - std::min<qsizetype>(name.size(), 16), char(0xA0));
}

// A CMD disk as the real ones are laid out: each partition's sectors from its start, and the
// system partition on the last track, whose sectors 8 to 11 are the partition table: SYSTEM
// (type 255, start and size 0) first, then the partitions in order, each its type at +2, its
// name at +5, its start at +22 and its size at +30 in big-endian words of 512-byte blocks. With
// error bytes, $01 (no error) for every sector.
inline QByteArray image(int sectors, const QList<Partition>& partitions, bool errorBytes = false) {
    const qsizetype data = dataBytes(sectors);
    QByteArray bytes(data + (errorBytes ? data / 256 : 0), '\0');
    if (errorBytes)
        std::fill(bytes.begin() + data, bytes.end(), char(0x01));
    // The partitions' sectors first, cut at the system partition, then its table.
    const qsizetype system = qsizetype(80) * sectors * 256;
    int next = 0;
    QList<int> starts;
    for (const Partition& p : partitions) {
        const int start = p.start < 0 ? next : p.start;
        starts << start;
        const qsizetype at = qsizetype(start) * 512;
        const qsizetype room = std::clamp<qsizetype>(system - at, 0, p.bytes.size());
        std::copy_n(p.bytes.constData(), room, bytes.data() + at);
        next = start + p.blocks;
    }
    char* table = bytes.data() + system + 8 * 256;
    const auto entry = [&](int slot, int type, const QByteArray& name, int start, int size) {
        char* e = table + 32 * slot;
        e[2] = char(type);
        const QByteArray field = padded(name);
        std::copy(field.begin(), field.end(), e + 5);
        e[22] = char(start >> 8), e[23] = char(start);
        e[30] = char(size >> 8), e[31] = char(size);
    };
    entry(0, System, "SYSTEM", 0, 0);
    for (qsizetype i = 0; i < partitions.size(); ++i)
        entry(int(i) + 1, partitions[i].type, partitions[i].name, starts[i], partitions[i].blocks);
    return bytes;
}

// Where a sector lies in a native partition: tracks of 256 sectors from track 1.
inline qsizetype nativeOffset(int track, int sector) {
    return (qsizetype(track - 1) * 256 + sector) * 256;
}

using Sector = std::pair<int, int>;

// A native partition as a CMD drive formats it (1/0 the boot block, the root's header at 1/1,
// the BAM at 1/2 to 1/33, the root directory from 1/34), with files and directories put in:
// each takes the free sectors after the last one taken, and the BAM marks them used.
struct NativeDisk {
    static constexpr Sector kRoot{1, 1};
    QByteArray bytes;
    int tracks;
    Sector next{1, 35};

    NativeDisk(int trackCount, const QByteArray& name, const QByteArray& id)
        : bytes(qsizetype(trackCount) * 65536, '\0'), tracks(trackCount) {
        // Every sector free, then those of the boot block, header, BAM and directory used.
        for (int t = 1; t <= tracks; ++t)
            std::fill_n(bamOf(t), 32, char(0xFF));
        for (int s = 0; s <= 34; ++s)
            use({1, s});
        char* bam = at({1, 2});
        bam[2] = 'H', bam[3] = char('H' ^ 0xFF), bam[4] = id[0], bam[5] = id[1];
        bam[8] = char(tracks);
        header(kRoot, {1, 34}, name, id, {0, 0});
        at({1, 34})[1] = char(0xFF);
    }

    char* at(Sector place) { return bytes.data() + nativeOffset(place.first, place.second); }
    // Where a track's bitmap lies: eight tracks a BAM sector from 1/2, track 0's place the BAM's
    // own fields.
    char* bamOf(int track) { return at({1, 2 + track / 8}) + 32 * (track % 8); }
    void use(Sector place) {
        char& bits = bamOf(place.first)[place.second / 8];
        bits = char(bits & ~(0x80 >> (place.second % 8)));
    }
    Sector take() {
        const Sector taken = next;
        use(taken);
        next = next.second == 255 ? Sector{next.first + 1, 0} : Sector{next.first, next.second + 1};
        return taken;
    }
    // A directory's header sector: its first directory sector, "H", its name, ID and DOS type,
    // itself and its parent's header.
    void header(Sector place, Sector directory, const QByteArray& name, const QByteArray& id,
                Sector parent) {
        char* h = at(place);
        h[0] = char(directory.first), h[1] = char(directory.second);
        h[2] = 'H';
        const QByteArray field = padded(name);
        std::copy(field.begin(), field.end(), h + 4);
        std::fill_n(h + 20, 2, char(0xA0));
        h[22] = id[0], h[23] = id[1], h[24] = char(0xA0), h[25] = '1', h[26] = 'H';
        h[32] = char(place.first), h[33] = char(place.second);
        h[34] = char(parent.first), h[35] = char(parent.second);
    }
    // A free entry of a directory (the header of it given), a new sector linked on when the
    // last is full.
    char* slot(Sector directory) {
        Sector s{std::uint8_t(at(directory)[0]), std::uint8_t(at(directory)[1])};
        for (;;) {
            char* data = at(s);
            for (int i = 0; i < 8; ++i)
                if (data[32 * i + 2] == 0)
                    return data + 32 * i;
            if (data[0] == 0) {
                const Sector fresh = take();
                data[0] = char(fresh.first), data[1] = char(fresh.second);
                at(fresh)[1] = char(0xFF);
            }
            s = {std::uint8_t(data[0]), std::uint8_t(data[1])};
        }
    }
    // The bytes as a chain of sectors, 254 a sector, the last saying how many it uses.
    QList<Sector> chain(const QByteArray& data) {
        QList<Sector> sectors;
        const qsizetype blocks = std::max<qsizetype>(1, (data.size() + 253) / 254);
        for (qsizetype i = 0; i < blocks; ++i)
            sectors << take();
        for (qsizetype i = 0; i < blocks; ++i) {
            char* out = at(sectors[i]);
            const QByteArray part = data.mid(i * 254, 254);
            std::copy(part.begin(), part.end(), out + 2);
            if (i + 1 < blocks)
                out[0] = char(sectors[i + 1].first), out[1] = char(sectors[i + 1].second);
            else
                out[0] = 0, out[1] = char(part.size() + 1);
        }
        return sectors;
    }
    void entry(char* e, int type, Sector first, const QByteArray& name, int blocks) {
        e[2] = char(type);
        e[3] = char(first.first), e[4] = char(first.second);
        const QByteArray field = padded(name);
        std::copy(field.begin(), field.end(), e + 5);
        e[30] = char(blocks), e[31] = char(blocks >> 8);
    }
    // A closed file of that type (1 SEQ, 2 PRG, 3 USR) in the directory.
    void addFile(Sector directory, const QByteArray& name, int type, const QByteArray& data) {
        char* e = slot(directory);
        const QList<Sector> sectors = chain(data);
        entry(e, 0x80 | type, sectors.first(), name, int(sectors.size()));
    }
    // A subdirectory of the directory: its header and first directory sector, its entry (type
    // $86) in the parent leading to its header. Its header sector, a directory to add to.
    Sector addDirectory(Sector parent, const QByteArray& name) {
        char* e = slot(parent);
        const Sector place = take(), first = take();
        header(place, first, name, "SD", parent);
        at(first)[1] = char(0xFF);
        entry(e, 0x86, place, name, 2);
        return place;
    }
    // A GEOS file of records (VLIR) in the directory: its info block, its record index and
    // each record's chain, its entry with the GEOS fields the file carries.
    void addGeos(Sector directory, const GeosFile& file) {
        char* e = slot(directory);
        std::copy(file.entry.begin(), file.entry.end(), e + 2);
        const Sector info = take();
        at(info)[1] = char(0xFF);
        std::copy(file.info.begin(), file.info.end(), at(info) + 2);
        const Sector index = take();
        char* pairs = at(index);
        pairs[1] = char(0xFF);
        int blocks = 2;
        for (int n = 0; n < GeosFile::kRecordSlots; ++n) {
            const GeosFile::Record& record = file.records[n];
            if (record.state == GeosFile::Record::State::Empty) {
                pairs[2 + 2 * n + 1] = char(0xFF);
            } else if (record.state == GeosFile::Record::State::Data) {
                const QList<Sector> sectors = chain(record.bytes);
                pairs[2 + 2 * n] = char(sectors.first().first);
                pairs[2 + 2 * n + 1] = char(sectors.first().second);
                blocks += int(sectors.size());
            }
        }
        e[2] = char(0x80 | (file.cbmType() & 0x07));
        e[3] = char(index.first), e[4] = char(index.second);
        e[21] = char(info.first), e[22] = char(info.second);
        e[23] = char(GeosFile::Vlir);
        e[30] = char(blocks), e[31] = char(blocks >> 8);
    }
    // The free sectors the BAM shows.
    int freeSectors() {
        int free = 0;
        for (int t = 1; t <= tracks; ++t)
            for (int i = 0; i < 32; ++i)
                free += __builtin_popcount(std::uint8_t(bamOf(t)[i]));
        return free;
    }
};

} // namespace cmdLayout
