// Random GEOS font records: a strike read from one never reaches outside the record, and its
// characters' pixels, asked of every code and past every edge, never outside its bits.
#include "FuzzCheck.h"
#include "disk/GeosFile.h"
#include "document/FontBook.h"
#include "document/GeosFont.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte chooses the point sizes the rest is split into.
    const int sizes = 1 + data[0] % 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    GeosFile file;
    file.setGeosType(geosfont::kGeosType);
    file.setStructure(GeosFile::Vlir);
    file.setInfoByte(geosfont::kIdAt, 42);
    const qsizetype part = bytes.size() / sizes;
    for (int n = 0; n < sizes; ++n)
        file.records[std::size_t(8 + n)] = {GeosFile::Record::State::Data,
                                            bytes.mid(n * part, n + 1 == sizes ? -1 : part)};
    const auto font = geosfont::read(file);
    if (!font)
        return 0;
    FontBook book;
    book.add(*font);
    for (const auto& [pointSize, strike] : font->sizes) {
        FUZZ_CHECK(strike.bits.size() == qsizetype(strike.bytesPerRow) * strike.height);
        for (int n = 0; n < geosfont::kIndexWords; ++n)
            FUZZ_CHECK(strike.index[std::size_t(n)] <= strike.bytesPerRow * 8);
        for (int code = 0; code < 256; ++code) {
            const int width = strike.width(std::uint8_t(code));
            FUZZ_CHECK(width >= 0 && width <= strike.bytesPerRow * 8);
            for (int y = -1; y <= strike.height; ++y)
                for (int x = -1; x <= width && x < 64; ++x)
                    static_cast<void>(strike.pixel(std::uint8_t(code), x, y));
        }
        const Face face = book.faceOf({42, pointSize}, 0xFF);
        FUZZ_CHECK(!face.standIn() && face.baseline < face.height && face.descent() >= 0);
    }
    return 0;
}
