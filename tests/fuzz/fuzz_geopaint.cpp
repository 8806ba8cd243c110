// geoPaint records of random bytes and real-shaped strips overwritten anywhere: a record's stream
// never reads outside it and gives its 1,448 bytes or says why, what it gives packs and unpacks
// to itself, and a picture of such records is always 640 × 720 with a sentence for each strip
// drawn white.
#include "FuzzCheck.h"
#include "disk/GeosFile.h"
#include "document/GeoPaint.h"

#include <cstddef>
#include <cstdint>

namespace {
// A strip whose stream uses every code: literals, patterns and runs across the bitmap's end.
QByteArray realShapedStrip() {
    QByteArray strip;
    for (int i = 0; i < geopaint::kStripBytes; ++i)
        strip.append(char(i < 600 ? i * 37 % 251 : i < 900 ? (i % 8) * 3 : i < 1300 ? 0 : 0xBF));
    return geopaint::packStrip(strip);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const QByteArray random(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
    static const QByteArray real = realShapedStrip();
    // The first byte odd: the random bytes are the record; else they overwrite a real one.
    QByteArray record = random;
    if (!(data[0] & 1)) {
        record = real;
        const qsizetype at = data[1] % real.size();
        record.replace(at, std::min(random.size(), real.size() - at), random);
    }
    const auto strip = geopaint::unpackStrip(record);
    if (strip) {
        FUZZ_CHECK(strip->size() == geopaint::kStripBytes);
        FUZZ_CHECK(*geopaint::unpackStrip(geopaint::packStrip(*strip)) == *strip);
    } else {
        FUZZ_CHECK(!strip.error().isEmpty());
    }

    GeosFile file;
    file.setStructure(GeosFile::Vlir);
    file.setGeosType(geopaint::kGeosType);
    file.setInfoBytes(GeosFile::kClassAt, "Paint Image V1.1");
    const int filled = 1 + data[0] / 2 % 64;
    for (int n = 0; n < filled; ++n)
        file.records[std::size_t(n * 2)] = {GeosFile::Record::State::Data,
                                            n % 2 ? record : record.mid(n)};
    const geopaint::Decoded decoded = geopaint::decode(file);
    const Picture& picture = decoded.picture;
    FUZZ_CHECK(picture.width == 640 && picture.height == 720);
    FUZZ_CHECK(picture.bitmap.size() == 80 * 720 && picture.colors.size() == 80 * 90);
    int failing = 0;
    for (int n = 0; n < filled; ++n)
        failing += n * 2 >= geopaint::kStrips ||
                   !geopaint::unpackStrip(file.records[std::size_t(n * 2)].bytes);
    FUZZ_CHECK(decoded.damage.size() == failing);
    const auto document = geopaint::read(file);
    FUZZ_CHECK(document && document->pages.size() == 1 && document->pictures.size() == 1);
    return 0;
}
