#pragma once

#include <QByteArray>

// A blank 35-track 1541 disk as the drive formats it: the BAM at 18/0 with every sector free but
// 18/0 and 18/1, the disk's name and ID, and an empty directory at 18/1.
inline QByteArray blankD64(const QByteArray& name = "BLANK", const QByteArray& id = "ID") {
    QByteArray disk(174848, '\0');
    const auto sectorsIn = [](int track) {
        return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
    };
    qsizetype bamAt = 0;
    for (int track = 1; track < 18; ++track)
        bamAt += sectorsIn(track) * 256;
    char* bam = disk.data() + bamAt;
    bam[0] = 18;
    bam[1] = 1;
    bam[2] = 'A';
    for (int track = 1; track <= 35; ++track) {
        unsigned bits = (1u << sectorsIn(track)) - 1;
        if (track == 18)
            bits &= ~3u;
        char* entry = bam + 4 * track;
        entry[0] = char(__builtin_popcount(bits));
        entry[1] = char(bits & 0xff);
        entry[2] = char(bits >> 8 & 0xff);
        entry[3] = char(bits >> 16);
    }
    QByteArray header = name.leftJustified(16, '\xa0');
    header +=
        QByteArray(2, '\xa0') + id.leftJustified(2, '\xa0') + '\xa0' + "2A" + QByteArray(4, '\xa0');
    std::copy(header.begin(), header.end(), bam + 0x90);
    char* directory = bam + 256;
    directory[1] = char(0xff);
    return disk;
}
