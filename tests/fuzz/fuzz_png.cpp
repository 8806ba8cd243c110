// PNG files of random header fields over random picture data (packed as the format packs it, so
// that the filters, depths, palettes and interlacing are reached past the check sums), and real
// files overwritten anywhere: reading never reads outside the file nor crashes, a picture read
// has every pixel its size asks for, and fitted to the C64's colours it is made a geoPaint picture
// that reads back pixel for pixel.
#include "../PngLayout.h"
#include "FuzzCheck.h"
#include "convert/PngReader.h"
#include "document/GeoPaint.h"
#include "document/PictureFit.h"

#include <QByteArray>

#include <zlib.h>

#include <cstddef>
#include <cstdint>

using pngLayout::chunk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    const std::uint8_t* in = data;
    const int width = 1 + in[0] % 40, height = 1 + in[1] % 40;
    static const int kinds[][2] = {{0, 1},  {0, 2}, {0, 4},  {0, 8}, {0, 16}, {2, 8},
                                   {2, 16}, {3, 1}, {3, 2},  {3, 4}, {3, 8},  {4, 8},
                                   {4, 16}, {6, 8}, {6, 16}, {1, 8}, {3, 3}};
    const auto& kind = kinds[in[2] % std::size(kinds)];
    const int interlace = in[3] % 3;
    const int paletteColors = in[4] % 20;
    const int transparency = in[5] % 8;
    const bool damaged = in[6] & 1;
    const QByteArray rest(reinterpret_cast<const char*>(in) + 8, qsizetype(size) - 8);

    QByteArray file = pngLayout::signature();
    file += chunk("IHDR", pngLayout::header(width, height, kind[1], kind[0], interlace));
    if (paletteColors)
        file += chunk("PLTE", rest.left(3 * paletteColors).leftJustified(3 * paletteColors, 'p'));
    if (transparency)
        file += chunk("tRNS", rest.mid(7, transparency));
    // The picture data: the random bytes as the rows, compressed.
    QByteArray rows = rest.repeated(1 + 20000 / std::max<qsizetype>(1, rest.size())).left(20000);
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()));
    packed.truncate(qsizetype(packedSize));
    file += chunk("IDAT", packed.left(packed.size() / 2)) +
            chunk("IDAT", packed.mid(packed.size() / 2));
    file += chunk("IEND", {});
    if (damaged) {
        const qsizetype at = std::uint8_t(in[7]) * 7 % file.size();
        file.replace(at, std::min(rest.size(), file.size() - at), rest);
    }

    const auto image = png::read(file, 1 << 16);
    if (!image) {
        FUZZ_CHECK(!image.error().isEmpty());
        return 0;
    }
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    FUZZ_CHECK(image->pixels.size() == std::size_t(image->width) * std::size_t(image->height));
    const auto sized = png::sizeOf(file);
    FUZZ_CHECK(sized && sized->width == image->width && sized->height == image->height);
    // Fitted to a canvas just larger than the picture (the whole 640 × 720 would make each run
    // slow), and made a geoPaint file.
    const int canvasWidth = (image->width + 15) / 8 * 8;
    const Picture fitted =
        pictureFit::toC64(*image, canvasWidth, image->height + 3, (in[6] & 2) != 0);
    FUZZ_CHECK(fitted.width == canvasWidth && fitted.height == image->height + 3);
    const auto made = geopaint::make(fitted);
    FUZZ_CHECK(made);
    const geopaint::Decoded back = geopaint::decode(*made);
    FUZZ_CHECK(back.damage.isEmpty());
    for (int y = 0; y < fitted.height; ++y)
        for (int x = 0; x < fitted.width; ++x)
            FUZZ_CHECK(back.picture.colorAt(x, y) == fitted.colorAt(x, y));
    return 0;
}
