// G64 track copies: a real-shaped one, of a disk with a directory and a file, whose bytes the
// input overwrites from a random place (header, track table, the GCR of any track), or, the
// first byte odd, one whose header and track table are the input's own. Decoding never crashes,
// hangs or reads outside the file; a G64 that opens lists what it reads, refuses every write
// and stays as it was; what it decodes is a D64 of one of its sizes.
#include "../GcrBytes.h"
#include "FuzzCheck.h"
#include "disk/DiskImage.h"
#include "disk/G64Image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {
int sectorsOf(int track) {
    return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

// A 35-track disk of one SEQ file, "FUZZ", of 300 bytes on track 17, as its G64: the tracks
// that hold something, and two more.
QByteArray shape() {
    QByteArray d64(174848, '\0');
    const auto offset = [](int track, int sector) {
        qsizetype at = 0;
        for (int t = 1; t < track; ++t)
            at += sectorsOf(t) * 256;
        return at + sector * 256;
    };
    char* bam = d64.data() + offset(18, 0);
    bam[0] = 18, bam[1] = 1, bam[2] = 'A';
    for (int t = 1; t <= 35; ++t) {
        const int free = t == 18 ? sectorsOf(t) - 2 : t == 17 ? sectorsOf(t) - 2 : sectorsOf(t);
        bam[4 * t] = char(free);
        for (int s = 0; s < sectorsOf(t); ++s) {
            const bool used = (t == 18 && s < 2) || (t == 17 && s < 2);
            if (!used)
                bam[4 * t + 1 + s / 8] = char(bam[4 * t + 1 + s / 8] | (1 << (s % 8)));
        }
    }
    std::fill(bam + 0x90, bam + 0xAB, char(0xA0));
    char* directory = d64.data() + offset(18, 1);
    directory[1] = char(0xFF);
    directory[2] = char(0x81), directory[3] = 17, directory[4] = 0;
    std::fill(directory + 5, directory + 21, char(0xA0));
    std::copy_n("FUZZ", 4, directory + 5);
    directory[30] = 2;
    char* first = d64.data() + offset(17, 0);
    first[0] = 17, first[1] = 1;
    std::fill(first + 2, first + 256, 'x');
    char* second = d64.data() + offset(17, 1);
    second[1] = char(1 + 300 - 254);
    std::fill(second + 2, second + 2 + 46, 'y');

    constexpr int kEntries = 84, kTrackBytes = 7928;
    QByteArray g64 = QByteArray("GCR-1541\0", 9) + char(kEntries) +
                     QByteArray(1, char(kTrackBytes & 0xFF)) + char(kTrackBytes >> 8);
    QByteArray offsets, speeds, tracks;
    const qsizetype start = 12 + 8 * kEntries;
    for (int entry = 0; entry < kEntries; ++entry) {
        const int t = entry / 2 + 1;
        quint32 at = 0;
        // The tracks of the directory and the file, and a first and a last one; the others
        // absent, so that each run decodes few.
        if (entry % 2 == 0 && (t == 1 || t == 17 || t == 18 || t == 35)) {
            at = quint32(start + tracks.size());
            QByteArray track;
            for (int s = 0; s < sectorsOf(t); ++s) {
                QByteArray header("\x08\0\0\0\x41\x32\x0f\x0f", 8);
                header[2] = char(s), header[3] = char(t);
                header[1] = char(header[2] ^ header[3] ^ header[4] ^ header[5]);
                const QByteArray data = d64.mid(offset(t, s), 256);
                char check = 0;
                for (char c : data)
                    check = char(check ^ c);
                track += QByteArray(5, char(0xFF)) + gcr(header) + QByteArray(9, 0x55) +
                         QByteArray(5, char(0xFF)) +
                         gcr(QByteArray(1, 0x07) + data + check + QByteArray(2, '\0')) +
                         QByteArray(8, 0x55);
            }
            tracks += char(track.size() & 0xFF);
            tracks += char(track.size() >> 8);
            tracks += track.leftJustified(kTrackBytes, 0x55);
        }
        const int zone = t <= 17 ? 3 : t <= 24 ? 2 : t <= 30 ? 1 : 0;
        for (int i = 0; i < 4; ++i) {
            offsets += char(at >> (8 * i));
            speeds += char(i == 0 ? zone : 0);
        }
    }
    return g64 + offsets + speeds + tracks;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    static const QByteArray real = shape();
    const char* random = reinterpret_cast<const char*>(data) + 4;
    const qsizetype length = qsizetype(size) - 4;
    QByteArray bytes;
    if (data[0] & 1) {
        bytes = QByteArray("GCR-1541\0", 9) + QByteArray(random, length);
    } else {
        bytes = real;
        const qsizetype at = (qsizetype(data[1]) << 16 | data[2] << 8 | data[3]) % bytes.size();
        bytes.replace(at, std::min(length, bytes.size() - at), QByteArray(random, length));
    }
    const auto decoded = g64::toD64(bytes);
    if (!decoded) {
        FUZZ_CHECK(!decoded.error().isEmpty());
        return 0;
    }
    const qsizetype sizes[] = {174848, 175531, 196608, 197376, 205312, 206114};
    FUZZ_CHECK(std::find(std::begin(sizes), std::end(sizes), decoded->d64.size()) !=
               std::end(sizes));
    auto image = G64Image::fromBytes(bytes);
    FUZZ_CHECK(image.ok());
    FUZZ_CHECK((*image)->d64() == decoded->d64);
    // Each file reads as the D64's own model reads it, or says why not; a write changes nothing.
    Container& container = **image;
    const auto disk = DiskImage::fromBytes(decoded->d64, DiskImage::Kind::D64);
    FUZZ_CHECK(disk.ok());
    const auto files = disk->files();
    FUZZ_CHECK(files.ok() == container.listingFault().isEmpty());
    for (const Container::Entry& entry : container.entries()) {
        const auto bytes = container.read(entry);
        const DiskImage::Entry& file = files->at(entry.index);
        const auto direct = disk->read(file);
        if (file.structure == DiskImage::Structure::Chain)
            FUZZ_CHECK(bytes.ok() == direct.ok() && (!bytes || *bytes == *direct));
        FUZZ_CHECK(bytes || !bytes.error().isEmpty());
        FUZZ_CHECK(entry.warning == disk->errorsOf(file));
        (void)container.readGeos(entry);
    }
    const QByteArray old = container.bytes();
    FUZZ_CHECK(!container.writeNamed("fuzz.seq", "x"));
    FUZZ_CHECK(!container.writeGeosNamed("fuzz", GeosFile()));
    FUZZ_CHECK(container.bytes() == old);
    return 0;
}
