// Random photo scraps: decoding never crashes nor reads outside the scrap, and the picture
// always has the bitmap and colours its size asks for.
#include "FuzzCheck.h"
#include "document/PhotoScrap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray scrap(reinterpret_cast<const char*>(data), qsizetype(size));
    const DecodedPicture decoded = decodePhotoScrap(scrap);
    const Picture& picture = decoded.picture;
    const qsizetype cards = picture.width / 8;
    FUZZ_CHECK(picture.bitmap.size() == cards * picture.height);
    FUZZ_CHECK(picture.colors.size() == cards * ((picture.height + 7) / 8));
    FUZZ_CHECK(picture.paletteRows().size() == qsizetype(picture.width) * picture.height);
    // What a scrap of the decoded bytes gives back is those bytes.
    const QByteArray whole = picture.bitmap + picture.colors;
    QByteArray again = scrap.left(3) + compactPhotoData(whole);
    if (scrap.size() >= 3 && decoded.picture.width > 0) {
        const DecodedPicture back = decodePhotoScrap(again);
        FUZZ_CHECK(back.damage.isEmpty() && back.picture == picture);
    }
    return 0;
}
