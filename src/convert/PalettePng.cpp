/*
 * Writes a PNG front to back into a growing byte array: signature, IHDR and PLTE in the
 * constructor, IDAT chunks while addRows takes rows, the rest and IEND in finish. Each row is
 * packed into m_row and pushed through one zlib stream, whose output deflateInto wraps in chunks.
 * Failures go through fail, which keeps the first reason and drops both file and compressor; a set
 * m_failure then stops addRows and finish before they touch either.
 */
#include "convert/PalettePng.h"

#include <zlib.h>

#include <new>
#include <utility>

namespace {

constexpr qsizetype kChunkBytes = 64 * 1024; // the most compressed bytes held before an IDAT

// PNG stores the high byte first: a width of 320 becomes 00 00 01 40.
void appendBigEndian(QByteArray& bytes, std::uint32_t value) {
    const char four[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    bytes.append(four, 4);
}

} // namespace

// zlib's state points back to its z_stream, so the stream must keep its address. open is set once
// deflateInit has succeeded, so the destructor ends only a stream that was started.
struct PalettePng::Compressor {
    z_stream stream{};
    bool open = false;
    QByteArray out = QByteArray(kChunkBytes, Qt::Uninitialized);
    ~Compressor() {
        if (open)
            deflateEnd(&stream);
    }
};

PalettePng::PalettePng(int width, int height, std::span<const std::uint32_t> palette)
    : m_width(width), m_height(height), m_rowsLeft(height) {
    // The format allows up to 2^31 - 1 pixels each way, and nothing empty.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 16) {
        fail(QStringLiteral("A picture of %1 by %2 pixels in %3 colours cannot be made")
                 .arg(width)
                 .arg(height)
                 .arg(palette.size()));
        return;
    }
    try {
        m_zlib = std::make_unique<Compressor>();
        // The filter byte plus the pixels in pairs, rounded up: a width of 5 needs 1 + 3 = 4
        // bytes.
        m_row.resize(1 + (qsizetype(width) + 1) / 2);
        m_row[0] = 0; // no filter: the usual best for a palette picture
        m_file.append("\x89PNG\r\n\x1a\n", 8);
        QByteArray header;
        appendBigEndian(header, std::uint32_t(width));
        appendBigEndian(header, std::uint32_t(height));
        // 4 bits a pixel, palette colours, deflate, the adaptive filters, not interlaced.
        header.append("\x04\x03\x00\x00\x00", 5);
        chunk("IHDR", header);
        QByteArray colors;
        for (const std::uint32_t color : palette) {
            const char rgb[] = {char(color >> 16), char(color >> 8), char(color)};
            colors.append(rgb, 3);
        }
        chunk("PLTE", colors);
    } catch (const std::bad_alloc&) {
        fail(QStringLiteral("There is not enough memory for the picture"));
        return;
    }
    if (deflateInit(&m_zlib->stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        fail(QStringLiteral("The picture's compression could not start"));
        return;
    }
    m_zlib->open = true;
}

PalettePng::~PalettePng() = default;

bool PalettePng::fail(const QString& reason) {
    if (m_failure.isEmpty())
        m_failure = reason;
    m_file.clear();
    m_file.squeeze();
    m_zlib.reset();
    return false;
}

void PalettePng::chunk(const char type[4], const QByteArray& data) {
    appendBigEndian(m_file, std::uint32_t(data.size()));
    // The length written above counts the data alone, but the checksum covers type and data, so
    // start is taken here. The pointer is formed after the appends because they may move the
    // buffer.
    const qsizetype start = m_file.size();
    m_file.append(type, 4);
    m_file.append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(m_file.constData() + start);
    appendBigEndian(
        m_file, std::uint32_t(crc32(crc32(0, nullptr, 0), checked, uInt(m_file.size() - start))));
}

// Compresses what the stream holds; each full output buffer, and at the end the rest, becomes
// an IDAT chunk.
bool PalettePng::deflateInto(int flush) {
    z_stream& z = m_zlib->stream;
    QByteArray& out = m_zlib->out;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const int status = deflate(&z, flush);
        // Z_BUF_ERROR is no failure: it comes when the previous pass filled the buffer exactly and
        // nothing was left to do.
        if (status == Z_STREAM_ERROR)
            return fail(QStringLiteral("The picture could not be compressed"));
        const qsizetype made = out.size() - qsizetype(z.avail_out);
        if (made > 0)
            chunk("IDAT", out.left(made));
        // Room left in the output means the input is used up, so m_row can take the next row.
        // Finishing has to go on until zlib reports the end of the stream.
        if (flush == Z_FINISH ? status == Z_STREAM_END : z.avail_out != 0)
            return true;
    }
}

bool PalettePng::addRows(const std::uint8_t* rows, int count, qsizetype stride) {
    if (!m_failure.isEmpty())
        return false;
    if (count < 0 || count > m_rowsLeft)
        return fail(QStringLiteral("The picture has more rows than its %1").arg(m_height));
    try {
        for (int y = 0; y < count; ++y, rows += stride) {
            auto* packed = reinterpret_cast<std::uint8_t*>(m_row.data()) + 1;
            int x = 0;
            // The left pixel takes the high half: 3 and 10 give 0x3a. The mask keeps a number
            // above 15 out of its neighbour's half, and an odd last pixel leaves the low half 0.
            for (; x + 1 < m_width; x += 2)
                *packed++ = std::uint8_t((rows[x] & 15) << 4 | (rows[x + 1] & 15));
            if (x < m_width)
                *packed = std::uint8_t((rows[x] & 15) << 4);
            z_stream& z = m_zlib->stream;
            z.next_in = reinterpret_cast<Bytef*>(m_row.data());
            z.avail_in = uInt(m_row.size());
            if (!deflateInto(Z_NO_FLUSH))
                return false;
        }
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("There is not enough memory for the picture"));
    }
    m_rowsLeft -= count;
    return true;
}

QByteArray PalettePng::finish() {
    if (m_failure.isEmpty() && m_rowsLeft != 0)
        fail(QStringLiteral("The picture lacks %1 of its %2 rows").arg(m_rowsLeft).arg(m_height));
    if (!m_failure.isEmpty())
        return {};
    try {
        if (!deflateInto(Z_FINISH))
            return {};
        chunk("IEND", {});
    } catch (const std::bad_alloc&) {
        fail(QStringLiteral("There is not enough memory for the picture"));
        return {};
    }
    m_zlib.reset();
    return std::exchange(m_file, {});
}
