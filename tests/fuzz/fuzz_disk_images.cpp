// Disk images with random directory tracks: listing, reading and writing never hang, crash or
// read outside the image, and a write that succeeds leaves an image whose BAM agrees with every
// chain and whose new file reads back.
#include "FuzzCheck.h"
#include "disk/DiskImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const struct {
        DiskImage::Kind kind;
        qsizetype size;
        qsizetype directory; // offset of the directory track
    } kinds[] = {{DiskImage::Kind::D64, 174848, 357 * 256},
                 {DiskImage::Kind::D64, 196608, 357 * 256},
                 {DiskImage::Kind::D71, 349696, 357 * 256},
                 {DiskImage::Kind::D81, 819200, 39 * 40 * 256}};
    const auto& k = kinds[data[0] % 4];
    QByteArray bytes(k.size, '\0');
    const qsizetype length = std::min<qsizetype>(qsizetype(size) - 1, k.size - k.directory);
    std::copy(data + 1, data + 1 + length, bytes.data() + k.directory);
    QString reason;
    auto image = DiskImage::fromBytes(bytes, k.kind, &reason);
    FUZZ_CHECK(image.has_value());
    if (const auto entries = image->files(&reason))
        for (const DiskImage::Entry& entry : *entries)
            (void)image->read(entry, &reason);
    (void)image->freeBlocks();
    const QByteArray text(600, 'x');
    const bool sound = image->check(&reason);
    if (image->write("FUZZ", DiskImage::Seq, text, &reason)) {
        FUZZ_CHECK(sound);
        FUZZ_CHECK(image->check(&reason));
        const auto found = image->find(QStringLiteral("fuzz.seq"), &reason);
        FUZZ_CHECK(found.has_value());
        FUZZ_CHECK(image->read(*found, &reason) == text);
    } else {
        FUZZ_CHECK(image->bytes() == bytes);
    }
    return 0;
}
