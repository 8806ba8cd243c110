#pragma once

#include <QByteArray>

#include <algorithm>

// The layout of the PET's 8050 (D80, 77 tracks) and 8250 (D82, 154 tracks) disks, which neither
// cc1541 nor cbmconvert makes, for the tests that build them.
namespace petDisk {

// The sectors of a track; the 8250's second side repeats the first's zones.
inline int sectorsOf(int track) {
    if (track > 77)
        track -= 77;
    return track <= 39 ? 29 : track <= 53 ? 27 : track <= 64 ? 25 : 23;
}

inline qsizetype offsetOf(int track, int sector) {
    qsizetype at = 0;
    for (int t = 1; t < track; ++t)
        at += sectorsOf(t) * 256;
    return at + sector * 256;
}

// Where a track's free count lies, its bitmap in the next bytes: 50 tracks a BAM sector, the
// sectors 38/0, 38/3, 38/6 and 38/9.
inline qsizetype countOf(int track) {
    return offsetOf(38, 3 * ((track - 1) / 50)) + 6 + 5 * ((track - 1) % 50);
}

// A blank disk as the 8050 formats it: the header at 39/0, named PET DISK with the ID 01 and the
// DOS type 2C, links to the BAM sectors, each covering 50 tracks, the last linking on to the
// empty directory at 39/1; the header, the BAM sectors and the directory are not free.
inline QByteArray blank(bool d82) {
    const int tracks = d82 ? 154 : 77;
    QByteArray bytes(d82 ? 1066496 : 533248, '\0');
    char* header = bytes.data() + offsetOf(39, 0);
    header[0] = 38;
    header[2] = 'C';
    std::fill(header + 6, header + 0x17, char(0xA0));
    std::copy_n("PET DISK", 8, header + 6);
    std::copy_n("01\xa0"
                "2C",
                5, header + 0x18);
    const int bamSectors = (tracks + 49) / 50;
    for (int i = 0; i < bamSectors; ++i) {
        char* bam = bytes.data() + offsetOf(38, 3 * i);
        const bool last = i + 1 == bamSectors;
        bam[0] = char(last ? 39 : 38);
        bam[1] = char(last ? 1 : 3 * (i + 1));
        bam[2] = 'C';
        bam[4] = char(1 + 50 * i);
        bam[5] = char(std::min(51 + 50 * i, tracks + 1));
    }
    for (int t = 1; t <= tracks; ++t) {
        bytes[countOf(t)] = char(sectorsOf(t));
        for (int s = 0; s < sectorsOf(t); ++s)
            bytes[countOf(t) + 1 + s / 8] = char(bytes[countOf(t) + 1 + s / 8] | (1 << (s % 8)));
    }
    const auto use = [&](int t, int s) {
        char& bits = bytes[countOf(t) + 1 + s / 8];
        bits = char(bits & ~(1 << (s % 8)));
        --bytes[countOf(t)];
    };
    use(39, 0);
    for (int i = 0; i < bamSectors; ++i)
        use(38, 3 * i);
    use(39, 1);
    bytes[offsetOf(39, 1) + 1] = char(0xFF);
    return bytes;
}

} // namespace petDisk
