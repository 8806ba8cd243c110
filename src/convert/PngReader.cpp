/*
 * Decodes a PNG file held in memory into 32-bit ARGB pixels, with zlib for the check sums and the
 * unpacking. read checks the signature, gathers the chunks, tests the header and the pixel limit,
 * and then hands over to Decoder, which unpacks the picture data into one buffer, undoes the row
 * filters there and converts pixel by pixel. The gathered chunks are views into the caller's
 * bytes, which have to stay in place until read returns. Helpers give their reasons as half
 * sentences that read completes with a common opening. sizeOf takes the size from the header
 * alone.
 */
#include "convert/PngReader.h"

#include <QByteArray>

#include <zlib.h>

#include <array>
#include <cstring>

namespace png {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureBytes = 8;

// The caller makes sure that at + 3 lies inside. The casts to unsigned keep a byte such as 0x89
// from spreading its sign over the higher ones.
std::uint32_t bigEndian(QByteArrayView bytes, qsizetype at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

struct Header {
    std::uint32_t width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
};

// Colour types as the header numbers them, and the samples a pixel has in each.
enum ColorType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };
int channelsOf(int colorType) {
    switch (colorType) {
    case Rgb:
        return 3;
    case GreyAlpha:
        return 2;
    case Rgba:
        return 4;
    default:
        return 1;
    }
}

// Checks the colour type as well, since an unknown one allows no depth; sample and eightBits rely
// on the depths let through here.
bool depthAllowed(int colorType, int depth) {
    switch (colorType) {
    case Grey:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case Palette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case Rgb:
    case GreyAlpha:
    case Rgba:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// The seven passes of an interlaced picture: first column and row, and the steps between.
struct Pass {
    int x0, y0, dx, dy;
};
// Together the passes reach each pixel once: in an 8 × 8 picture they hold 1, 1, 2, 4, 8, 16 and
// 32 pixels, 64 in all.
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                         {4, 0, 8, 8},
                                         {0, 4, 4, 8},
                                         {2, 0, 4, 4},
                                         {0, 2, 2, 4},
                                         {1, 0, 2, 2},
                                         {0, 1, 1, 2}}};
constexpr std::array<Pass, 1> kWhole = {{{0, 0, 1, 1}}};

// Picks whichever of left, up and upper left is nearest to left + up - upper left. With 10, 20 and
// 12 the target is 18 and the result 20. Ties go to a, then b, an order the decoder has to share
// with the encoder.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// What the chunks before IEND hold for the picture.
struct Chunks {
    std::optional<Header> header;
    QByteArrayView palette;
    QByteArrayView transparency;
    // In file order; together they form one zlib stream, which may be split at any byte.
    std::vector<QByteArrayView> data;
};

// Walks the chunks up to IEND, or until fewer than 12 bytes are left. A chunk it does not know is
// passed over when its type starts with a small letter, which has the bit 0x20 set, and refused
// when it starts with a capital.
Expected<Chunks, QString> chunksOf(QByteArrayView file) {
    Chunks chunks;
    qsizetype at = kSignatureBytes;
    while (at + 12 <= file.size()) {
        const std::uint32_t length = bigEndian(file, at);
        const QByteArrayView type = file.sliced(at + 4, 4);
        // Compared with what is left before the data are sliced; the loop condition keeps that
        // remainder from being negative.
        if (length > std::uint32_t(file.size() - at - 12))
            return unexpected(QStringLiteral("its %1 chunk runs past the end of the file")
                                  .arg(QString::fromLatin1(type.toByteArray())));
        const QByteArrayView data = file.sliced(at + 8, length);
        const std::uint32_t stored = bigEndian(file, at + 8 + length);
        // The check sum covers the type and the data but not the length, hence length + 4 bytes
        // from the type on.
        const auto* checked = reinterpret_cast<const Bytef*>(file.data() + at + 4);
        if (std::uint32_t(crc32(crc32(0, nullptr, 0), checked, uInt(length + 4))) != stored)
            return unexpected(QStringLiteral("its %1 chunk is damaged: its check sum is wrong")
                                  .arg(QString::fromLatin1(type.toByteArray())));
        at += 12 + qsizetype(length);
        if (type == "IEND")
            break;
        if (type == "IHDR") {
            // Has to precede the reads below, which go up to byte 12.
            if (length != 13)
                return unexpected(QStringLiteral("its header is %1 bytes, not 13").arg(length));
            chunks.header = Header{bigEndian(data, 0), bigEndian(data, 4), std::uint8_t(data[8]),
                                   std::uint8_t(data[9]), std::uint8_t(data[12])};
            if (data[10] != 0 || data[11] != 0)
                return unexpected(QStringLiteral("it names a compression or filter method that "
                                                 "PNG does not have"));
        } else if (!chunks.header) {
            return unexpected(QStringLiteral("it does not start with its header"));
        } else if (type == "PLTE") {
            chunks.palette = data;
        } else if (type == "tRNS") {
            chunks.transparency = data;
        } else if (type == "IDAT") {
            chunks.data.push_back(data);
        } else if (!(type[0] & 0x20)) {
            // A chunk the picture cannot be drawn without.
            return unexpected(QStringLiteral("it holds a %1 chunk, which this reader does not "
                                             "know")
                                  .arg(QString::fromLatin1(type.toByteArray())));
        }
    }
    if (!chunks.header)
        return unexpected(QStringLiteral("it has no header"));
    if (chunks.data.empty())
        return unexpected(QStringLiteral("it holds no picture data"));
    return chunks;
}

// The picture data inflated: exactly `size` bytes, or the reason.
Expected<QByteArray, QString> inflated(const std::vector<QByteArrayView>& parts, qsizetype size) {
    // Left unset, as the buffer is handed out only when all `size` bytes have been written.
    QByteArray out(size, Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return unexpected(QStringLiteral("its picture data could not be unpacked"));
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(size);
    int status = Z_OK;
    // One z_stream runs through all the parts, so a part may end in the middle of a code.
    for (const QByteArrayView part : parts) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
        z.avail_in = uInt(part.size());
        while (z.avail_in > 0 && z.avail_out > 0 && status == Z_OK)
            status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK || z.avail_out == 0)
            break;
    }
    const qsizetype made = size - qsizetype(z.avail_out);
    const QString message = z.msg ? QString::fromLatin1(z.msg) : QString();
    inflateEnd(&z);
    // Running out of input is no damage here; the count of bytes made reports it below.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        return unexpected(QStringLiteral("its picture data are damaged (%1)").arg(message));
    if (made < size)
        return unexpected(
            QStringLiteral("its picture data end after %1 of their %2 bytes").arg(made).arg(size));
    return out;
}

// Undoes the rows' filters in place: each row is its filter byte and `rowBytes` bytes.
Expected<void, QString> unfilter(char* rows, int count, qsizetype rowBytes, int pixelBytes) {
    // Null for the first row, whose upper neighbours then count as 0. Each interlace pass starts
    // afresh in this way.
    std::uint8_t* previous = nullptr;
    for (int y = 0; y < count; ++y) {
        auto* filter = reinterpret_cast<std::uint8_t*>(rows + qsizetype(y) * (rowBytes + 1));
        std::uint8_t* row = filter + 1;
        // Left to right and top to bottom, because the neighbours have to be restored bytes: with
        // filter 1 and one byte a pixel, 5, 1, 1 becomes 5, 6, 7.
        for (qsizetype i = 0; i < rowBytes; ++i) {
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            const int up = previous ? previous[i] : 0;
            const int upLeft = previous && i >= pixelBytes ? previous[i - pixelBytes] : 0;
            switch (*filter) {
            case 0:
                break;
            case 1:
                // Sums wrap at 256: 200 + 100 gives 44.
                row[i] = std::uint8_t(row[i] + left);
                break;
            case 2:
                row[i] = std::uint8_t(row[i] + up);
                break;
            case 3:
                row[i] = std::uint8_t(row[i] + (left + up) / 2);
                break;
            case 4:
                row[i] = std::uint8_t(row[i] + paeth(left, up, upLeft));
                break;
            default:
                return unexpected(QStringLiteral("a row names the filter %1, which PNG does "
                                                 "not have")
                                      .arg(*filter));
            }
        }
        previous = row;
    }
    return {};
}

// Works for one picture, whose header read has already checked. It keeps references to the header
// and the chunks, so both have to outlive it.
class Decoder {
public:
    Decoder(const Header& header, const Chunks& chunks) : m_header(header), m_chunks(chunks) {
        m_channels = channelsOf(header.colorType);
        m_bits = m_channels * header.depth;
    }

    // Rows fill whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
    qsizetype rowBytes(int width) const { return (qsizetype(width) * m_bits + 7) / 8; }

    template <std::size_t N>
    qsizetype dataBytes(const std::array<Pass, N>& passes, int& passWidth, int& passHeight,
                        std::size_t pass) const {
        const Pass& p = passes[pass];
        const int w = int(m_header.width), h = int(m_header.height);
        // Counts the columns from x0 in steps of dx, rounding up: for the pass that starts at
        // column 4 with step 8, a width of 5 gives 1 and a width of 4 gives 0.
        passWidth = w > p.x0 ? (w - p.x0 + p.dx - 1) / p.dx : 0;
        passHeight = h > p.y0 ? (h - p.y0 + p.dy - 1) / p.dy : 0;
        return passWidth == 0 || passHeight == 0 ? 0 : passHeight * (1 + rowBytes(passWidth));
    }

    template <std::size_t N> Expected<Image, QString> decode(const std::array<Pass, N>& passes) {
        if (m_header.colorType == Palette) {
            if (m_chunks.palette.isEmpty() || m_chunks.palette.size() % 3 ||
                m_chunks.palette.size() > 3 * 256)
                return unexpected(QStringLiteral("its palette is missing or damaged"));
        }
        // The passes lie one after another in a single zlib stream, so their sizes are added up
        // before unpacking.
        qsizetype total = 0;
        int w = 0, h = 0;
        for (std::size_t pass = 0; pass < N; ++pass)
            total += dataBytes(passes, w, h, pass);
        auto data = inflated(m_chunks.data, total);
        if (!data)
            return unexpected(data.error());
        Image image;
        image.width = int(m_header.width);
        image.height = int(m_header.height);
        image.pixels.assign(std::size_t(image.width) * std::size_t(image.height), 0);
        char* at = data->data();
        // The distance the filters look back: 6 for true colour at 16 bits, and 1 when several
        // pixels share a byte.
        const int pixelBytes = std::max(1, m_bits / 8);
        for (std::size_t pass = 0; pass < N; ++pass) {
            const qsizetype bytes = dataBytes(passes, w, h, pass);
            if (bytes == 0)
                continue;
            const qsizetype stride = 1 + rowBytes(w);
            // Comes before any sample is read, as the rows may still hold differences until then.
            if (auto done = unfilter(at, h, rowBytes(w), pixelBytes); !done)
                return unexpected(done.error());
            const Pass& p = passes[pass];
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const std::uint8_t*>(at + y * stride + 1);
                for (int x = 0; x < w; ++x) {
                    const auto pixel = pixelOf(row, x);
                    if (!pixel)
                        return unexpected(pixel.error());
                    // Spreads the pass over the picture: with x0 = 4 and dx = 8, x = 1 lands in
                    // column 12.
                    image.pixels[std::size_t(p.y0 + y * p.dy) * image.width + p.x0 + x * p.dx] =
                        *pixel;
                }
            }
            at += bytes;
        }
        return image;
    }

private:
    // Sample `i` of a row, as stored (up to 16 bits).
    int sample(const std::uint8_t* row, qsizetype i) const {
        const int depth = m_header.depth;
        if (depth == 16)
            return row[2 * i] << 8 | row[2 * i + 1];
        if (depth == 8)
            return row[i];
        // The leftmost sample sits in the highest bits: at depth 2, sample 1 starts at bit 2 and
        // is shifted down by 4.
        const qsizetype bit = i * depth;
        return row[bit / 8] >> (8 - depth - int(bit % 8)) & ((1 << depth) - 1);
    }

    // Scales to 0..255 so that the largest value becomes 255: at 4 bits, 7 gives 7 * 255 / 15 =
    // 119. 16 bits keep their high byte.
    int eightBits(int value) const {
        const int depth = m_header.depth;
        if (depth == 16)
            return value >> 8;
        return depth == 8 ? value : value * 255 / ((1 << depth) - 1);
    }

    // The transparent colour's sample `i` of tRNS (grey: one, true colour: three).
    std::optional<int> transparentSample(int i) const {
        // tRNS stores two bytes a sample at any depth; too short a chunk gives nothing, which
        // equals no sample.
        const QByteArrayView t = m_chunks.transparency;
        if (t.size() < 2 * (i + 1))
            return std::nullopt;
        return std::uint8_t(t[2 * i]) << 8 | std::uint8_t(t[2 * i + 1]);
    }

    Expected<std::uint32_t, QString> pixelOf(const std::uint8_t* row, int x) const {
        const qsizetype first = qsizetype(x) * m_channels;
        const auto argb = [](int a, int r, int g, int b) {
            return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 |
                   std::uint32_t(b);
        };
        switch (m_header.colorType) {
        case Grey: {
            const int v = sample(row, first);
            // Compared as stored: at 16 bits, 0x1200 and 0x12FF would look the same after
            // eightBits.
            const bool clear = m_chunks.transparency.size() >= 2 && transparentSample(0) == v;
            const int g = eightBits(v);
            return argb(clear ? 0 : 255, g, g, g);
        }
        case Rgb: {
            const int r = sample(row, first), g = sample(row, first + 1),
                      b = sample(row, first + 2);
            const bool clear = m_chunks.transparency.size() >= 6 && transparentSample(0) == r &&
                               transparentSample(1) == g && transparentSample(2) == b;
            return argb(clear ? 0 : 255, eightBits(r), eightBits(g), eightBits(b));
        }
        case Palette: {
            const int index = sample(row, first);
            const QByteArrayView palette = m_chunks.palette;
            // Tests the last of the colour's three bytes: with 48 bytes, index 15 ends at 47 and
            // passes, 16 would need byte 50.
            if (3 * index + 2 >= palette.size())
                return unexpected(QStringLiteral("a pixel names colour %1 of its palette of %2")
                                      .arg(index)
                                      .arg(palette.size() / 3));
            const QByteArrayView t = m_chunks.transparency;
            // tRNS may list fewer entries than the palette; the remaining colours are opaque.
            const int alpha = index < t.size() ? std::uint8_t(t[index]) : 255;
            return argb(alpha, std::uint8_t(palette[3 * index]),
                        std::uint8_t(palette[3 * index + 1]), std::uint8_t(palette[3 * index + 2]));
        }
        case GreyAlpha: {
            const int g = eightBits(sample(row, first));
            return argb(eightBits(sample(row, first + 1)), g, g, g);
        }
        default:
            return argb(eightBits(sample(row, first + 3)), eightBits(sample(row, first)),
                        eightBits(sample(row, first + 1)), eightBits(sample(row, first + 2)));
        }
    }

    const Header& m_header;
    const Chunks& m_chunks;
    int m_channels = 1;
    int m_bits = 8;
};

bool hasSignature(QByteArrayView file) {
    return file.size() >= kSignatureBytes &&
           std::memcmp(file.data(), kSignature, kSignatureBytes) == 0;
}

} // namespace

// Needs just the first 24 bytes of a file and does not test the check sum, so a size given here
// does not mean that read will succeed.
std::optional<Size> sizeOf(QByteArrayView file) {
    // The header is the first chunk: its length, "IHDR", the width and the height.
    if (!hasSignature(file) || file.size() < kSignatureBytes + 16 ||
        file.sliced(kSignatureBytes + 4, 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t width = bigEndian(file, kSignatureBytes + 8);
    const std::uint32_t height = bigEndian(file, kSignatureBytes + 12);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return Size{int(width), int(height)};
}

Expected<Image, QString> read(QByteArrayView file, qint64 largestPixels) {
    if (!hasSignature(file))
        return unexpected(QStringLiteral("It is no PNG file: it does not start with the PNG "
                                         "signature"));
    const auto chunks = chunksOf(file);
    if (!chunks)
        return unexpected(QStringLiteral("The PNG file cannot be read: ") + chunks.error());
    const Header& header = *chunks->header;
    const auto refused = [](const QString& why) {
        return unexpected(QStringLiteral("The PNG file cannot be read: ") + why);
    };
    // Has to come before the product below and the conversions to int in Decoder.
    if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFF ||
        header.height > 0x7FFFFFFF)
        return refused(QStringLiteral("its header gives a size of %1 × %2 pixels")
                           .arg(header.width)
                           .arg(header.height));
    if (!depthAllowed(header.colorType, header.depth))
        return refused(QStringLiteral("its header names colour type %1 at %2 bits, which PNG "
                                      "does not have")
                           .arg(header.colorType)
                           .arg(header.depth));
    if (header.interlace > 1)
        return refused(QStringLiteral("it names the interlace method %1, which PNG does not have")
                           .arg(header.interlace));
    // Two factors below 2^31 cannot overflow 64 bits. Tested before decode reserves memory that
    // grows with the size.
    if (qint64(header.width) * header.height > largestPixels)
        return unexpected(QStringLiteral("The picture is %1 × %2 pixels, more than the %3 pixels "
                                         "read here")
                              .arg(header.width)
                              .arg(header.height)
                              .arg(largestPixels));
    Decoder decoder(header, *chunks);
    auto image = header.interlace ? decoder.decode(kAdam7) : decoder.decode(kWhole);
    if (!image)
        return refused(image.error());
    return image;
}

} // namespace png
