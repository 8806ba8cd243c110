// Disk images with random directory tracks, and random error bytes where the image has them:
// listing, reading and writing never hang, crash or read outside the image, and a write that
// succeeds, of a plain file or a GEOS file, leaves an image its own check calls sound, whose new
// file reads back and whose error bytes mark each sector it wrote as without error. 40- and
// 42-track D64s get random BAMs of their extra tracks with the rest. D80 and D82 images get random
// bytes either from their BAM track on, or from the directory on behind a blank disk's header and
// BAM (a D82's on both sides or on its first side only).
#include "FuzzCheck.h"
#include "disk/DiskImage.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {
int petSectors(int track) {
    if (track > 77)
        track -= 77;
    return track <= 39 ? 29 : track <= 53 ? 27 : track <= 64 ? 25 : 23;
}

qsizetype petOffset(int track, int sector) {
    qsizetype sectors = 0;
    for (int t = 1; t < track; ++t)
        sectors += petSectors(t);
    return (sectors + sector) * 256;
}

// A blank 8050 or 8250 disk's header and BAM: every sector free but the header's, the BAM's and
// the first directory sector's.
void formatPet(QByteArray& bytes, int tracks) {
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    data[petOffset(39, 0)] = 38;
    const int bamSectors = (tracks + 49) / 50;
    for (int i = 0; i < bamSectors; ++i) {
        unsigned char* bam = data + petOffset(38, 3 * i);
        const bool last = i + 1 == bamSectors;
        bam[0] = last ? 0 : 38;
        bam[1] = static_cast<unsigned char>(last ? 0xFF : 3 * (i + 1));
        bam[4] = static_cast<unsigned char>(1 + 50 * i);
        bam[5] = static_cast<unsigned char>(std::min(51 + 50 * i, tracks + 1));
        for (int t = bam[4]; t < bam[5]; ++t) {
            unsigned char* entry = bam + 6 + 5 * (t - bam[4]);
            const int used = t == 39 ? 2 : t == 38 ? bamSectors : 0;
            entry[0] = static_cast<unsigned char>(petSectors(t) - used);
            for (int s = 0; s < petSectors(t); ++s) {
                const bool taken =
                    (t == 39 && s < 2) || (t == 38 && s % 3 == 0 && s / 3 < bamSectors);
                if (!taken)
                    entry[1 + s / 8] |= static_cast<unsigned char>(1 << (s % 8));
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const struct {
        DiskImage::Kind kind;
        qsizetype size;
        qsizetype directory;  // where the random bytes go: the directory track, or the BAM's
        int formattedTracks;  // a D80 or D82 formatted first, for its tracks; 0 for none
        qsizetype errors = 0; // where the error bytes start, which the random bytes fill too
    } kinds[] = {{DiskImage::Kind::D64, 174848, 357 * 256, 0},
                 {DiskImage::Kind::D64, 196608, 357 * 256, 0},
                 {DiskImage::Kind::D64, 205312, 357 * 256, 0},
                 {DiskImage::Kind::D64, 175531, 357 * 256, 0, 174848},
                 {DiskImage::Kind::D64, 197376, 357 * 256, 0, 196608},
                 {DiskImage::Kind::D64, 206114, 357 * 256, 0, 205312},
                 {DiskImage::Kind::D71, 351062, 357 * 256, 0, 349696},
                 {DiskImage::Kind::D81, 822400, 39 * 40 * 256, 0, 819200},
                 {DiskImage::Kind::D71, 349696, 357 * 256, 0},
                 {DiskImage::Kind::D81, 819200, 39 * 40 * 256, 0},
                 {DiskImage::Kind::D80, 533248, petOffset(38, 0), 0},
                 {DiskImage::Kind::D82, 1066496, petOffset(38, 0), 0},
                 {DiskImage::Kind::D80, 533248, petOffset(39, 1), 77},
                 {DiskImage::Kind::D82, 1066496, petOffset(39, 1), 154},
                 // an 8250 disk formatted on one side, as an 8050's
                 {DiskImage::Kind::D82, 1066496, petOffset(39, 1), 77}};
    const auto& k = kinds[data[0] % std::size(kinds)];
    QByteArray bytes(k.size, '\0');
    if (k.formattedTracks > 0)
        formatPet(bytes, k.formattedTracks);
    const qsizetype length = std::min<qsizetype>(qsizetype(size) - 1, k.size - k.directory);
    std::copy(data + 1, data + 1 + length, bytes.data() + k.directory);
    if (k.errors > 0)
        std::copy(data + 1, data + 1 + std::min<qsizetype>(length, k.size - k.errors),
                  bytes.data() + k.errors);
    auto image = DiskImage::fromBytes(bytes, k.kind);
    FUZZ_CHECK(image.ok());
    if (const auto entries = image->files())
        for (const DiskImage::Entry& entry : *entries) {
            (void)image->read(entry);
            (void)image->readGeos(entry);
            (void)image->geosClassOf(entry);
            (void)image->errorsOf(entry);
        }
    (void)image->freeBlocks();
    (void)image->notice();
    // After a write every sector it changed is marked read without error, and every other
    // keeps the error byte it had.
    const auto errorsKept = [&](const QByteArray& old) {
        const DriveGeometry& geometry = image->geometry();
        if (!geometry.hasErrorBytes())
            return true;
        for (int t = 1; t <= geometry.tracks(); ++t)
            for (int s = 0; s < geometry.sectorsIn(t); ++s) {
                const qsizetype at = geometry.offsetOf(t, s), error = geometry.errorByteOf(t, s);
                const bool changed = old.mid(at, 256) != image->bytes().mid(at, 256);
                if (image->bytes()[error] != (changed ? '\x01' : old[error]))
                    return false;
            }
        return true;
    };
    const QByteArray text(600, 'x');
    const bool sound = image->check().ok();
    if (image->write("FUZZ", DiskImage::Seq, text)) {
        FUZZ_CHECK(sound);
        FUZZ_CHECK(image->check().ok());
        FUZZ_CHECK(errorsKept(bytes));
        const auto found = image->find(QStringLiteral("fuzz.seq"));
        FUZZ_CHECK(found.ok());
        const auto read = image->read(*found);
        FUZZ_CHECK(read && *read == text);
    } else {
        FUZZ_CHECK(image->bytes() == bytes);
    }
    // A GEOS file goes in whole or not at all; once in, the image's own check calls it sound and
    // it reads back as it went in. Its type, structure and record states come from the input's
    // last bytes, so that files the disk would not read back as written are tried too.
    const QByteArray before = image->bytes();
    const auto from = [&](std::size_t back) { return back < size ? data[size - 1 - back] : 0; };
    GeosFile geos;
    geos.setCbmType(0x83);
    geos.setStructure(from(0) & 1 ? GeosFile::Sequential : GeosFile::Vlir);
    geos.setGeosType(from(0) & 2 ? 0 : 7);
    geos.setInfoBytes(GeosFile::kClassAt, "Write Image V2.1");
    geos.data = text;
    for (int n = 0; n < 8; ++n) {
        const int state = from(1 + n) % 4;
        if (state == 1)
            geos.records[n] = {GeosFile::Record::State::Empty, {}};
        else if (state >= 2)
            geos.records[n] = {GeosFile::Record::State::Data, text.left(100 * (state - 2) + n)};
    }
    if (image->writeGeos(QStringLiteral("Fuzz GEOS"), geos)) {
        FUZZ_CHECK(image->check().ok());
        FUZZ_CHECK(errorsKept(before));
        FUZZ_CHECK(geos.diskFault().isEmpty());
        const auto found = image->find(QStringLiteral("Fuzz GEOS.usr"));
        FUZZ_CHECK(found.ok());
        const auto read = image->readGeos(*found);
        FUZZ_CHECK(read && read->info == geos.info && read->isVlir() == geos.isVlir());
        if (geos.isVlir()) {
            // The index ends at the first absent record: the empty ones after it are not kept.
            std::vector<GeosFile::Record> kept = geos.records;
            bool ended = false;
            for (GeosFile::Record& record : kept) {
                ended = ended || record.state == GeosFile::Record::State::Absent;
                if (ended)
                    record = {};
            }
            FUZZ_CHECK(read->records == kept);
        } else {
            FUZZ_CHECK(read->data == geos.data);
        }
    } else {
        FUZZ_CHECK(image->bytes() == before);
    }
    return 0;
}
