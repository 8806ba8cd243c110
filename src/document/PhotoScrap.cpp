/*
 * Unpacks a compacted picture into bitmap and colours, and packs bytes into such a stream.
 * decodePhotoScrap works out from the size how many bytes are due, has decodeSimple fill one
 * buffer up to that number and cuts it in two. If data runs short, the picture keeps its full
 * size, with the gaps filled and a note in damage where bytes were lost. compactPhotoData writes
 * only runs and literal stretches.
 */
#include "document/PhotoScrap.h"

#include "document/ByteSlice.h"

#include <algorithm>

namespace {

constexpr int kHeaderBytes = 3;
constexpr int kDefaultColor = 0x01; // black on white
// Nearly three times geoWrite's largest picture (80 cards by 144 lines) and four times a whole
// screen's: more is no photo scrap.
constexpr qsizetype kLargestBitmap = 1 << 15;

// Decodes count bytes of the first two forms from in[at, end) until `out` holds `needed`
// bytes; false when the data ended inside a form or held a form it may not.
bool decodeSimple(QByteArrayView in, qsizetype& at, qsizetype end, QByteArray& out,
                  qsizetype needed, bool allowPatterns) {
    // Each turn takes at least the count byte, so the loop ends on any input. Output is clipped at
    // needed, even in the middle of a form.
    while (at < end && out.size() < needed) {
        const int count = std::uint8_t(in[at++]);
        if (count < 0x80) {
            if (at >= end)
                return false;
            out.append(std::min<qsizetype>(count, needed - out.size()), in[at++]);
        } else if (count < 0xDC) {
            const qsizetype n = count - 0x80;
            if (end - at < n) {
                // A literal stretch cut short still gives the bytes that are there before the
                // failure is returned.
                out.append(sliceOf(in, at, std::min(end - at, needed - out.size())));
                at = end;
                return false;
            }
            out.append(sliceOf(in, at, std::min(n, needed - out.size())));
            at += n;
        } else {
            if (!allowPatterns || at >= end)
                return false;
            const int repeats = std::uint8_t(in[at++]);
            // For $DE $04 and two more bytes, n is 222 - 220 = 2, and those two bytes are decoded
            // four times.
            const qsizetype n = count - 220;
            if (end - at < n)
                return false;
            for (int r = 0; r < repeats && out.size() < needed; ++r) {
                // Each repeat reads from the same start through its own position; at moves past
                // the pattern once, after the last. Patterns are refused inside, so the recursion
                // goes one level deep.
                qsizetype inner = at;
                if (!decodeSimple(in, inner, at + n, out, needed, false) && out.size() < needed)
                    return false;
            }
            at += n;
        }
    }
    return true;
}

} // namespace

DecodedPicture decodePhotoScrap(QByteArrayView scrap) {
    DecodedPicture result;
    if (scrap.size() < kHeaderBytes) {
        result.damage = QStringLiteral("the picture's size is missing");
        return result;
    }
    const int cards = std::uint8_t(scrap[0]);
    const int height = std::uint8_t(scrap[1]) | std::uint8_t(scrap[2]) << 8;
    Picture& picture = result.picture;
    picture.width = cards * 8;
    picture.height = height;
    const qsizetype bitmapBytes = qsizetype(cards) * height;
    // A colour byte covers eight lines of a card, and a part card counts whole: 10 cards by 20
    // lines give 200 bitmap bytes and 10 * 3 = 30 colour bytes.
    const qsizetype colorBytes = qsizetype(cards) * ((height + 7) / 8);
    // Tested before memory is reserved, since the three header bytes alone can ask for 255 * 65535
    // bytes. The picture is emptied so that it does not keep a size without data.
    if (bitmapBytes > kLargestBitmap) {
        picture = Picture();
        result.damage = QStringLiteral("the picture's size (%1 by %2 pixels) is too large")
                            .arg(cards * 8)
                            .arg(height);
        return result;
    }
    QByteArray out;
    out.reserve(bitmapBytes + colorBytes);
    qsizetype at = kHeaderBytes;
    const bool whole = decodeSimple(scrap, at, scrap.size(), out, bitmapBytes + colorBytes, true);
    // The sizes decide, not the return value alone: decodeSimple can return false on a cut literal
    // that still filled the buffer.
    if (out.size() < bitmapBytes) {
        result.damage = QStringLiteral("the picture's data ends after %1 of %2 bitmap bytes")
                            .arg(out.size())
                            .arg(bitmapBytes);
    } else if (!whole && out.size() < bitmapBytes + colorBytes) {
        result.damage = QStringLiteral("the picture's colours are damaged");
    }
    // Missing bitmap bytes become zero, so the bitmap always has the length its width and height
    // call for.
    picture.bitmap = out.left(bitmapBytes).leftJustified(bitmapBytes, '\0');
    // A stream that ends with the bitmap has no colours: black on white.
    picture.colors =
        out.mid(std::min(bitmapBytes, out.size())).leftJustified(colorBytes, char(kDefaultColor));
    return result;
}

QByteArray compactPhotoData(QByteArrayView bytes) {
    QByteArray out;
    qsizetype at = 0;
    qsizetype literalStart = 0;
    // Writes the bytes from literalStart up to end in stretches of at most $DB - $80 = 91: a
    // hundred bytes become $DB with 91 of them, then $89 with 9.
    const auto flushLiteral = [&](qsizetype end) {
        while (literalStart < end) {
            const qsizetype n = std::min<qsizetype>(end - literalStart, 0xDB - 0x80);
            out.append(char(0x80 + n)).append(sliceOf(bytes, literalStart, n));
            literalStart += n;
        }
    };
    while (at < bytes.size()) {
        qsizetype run = 1;
        // A run stops at 127, the largest repeat count: 200 equal bytes become runs of 127 and 73.
        while (at + run < bytes.size() && run < 0x7F && bytes[at + run] == bytes[at])
            ++run;
        // Two equal bytes would take two bytes as a run as well and would split the literal
        // stretch around them, so runs start at three.
        if (run >= 3) {
            // The waiting literals come before the run in the data, so they must be written first.
            flushLiteral(at);
            out.append(char(run)).append(bytes[at]);
            at += run;
            literalStart = at;
        } else {
            // literalStart stays where it is, so these bytes join the waiting literals.
            at += run;
        }
    }
    flushLiteral(bytes.size());
    return out;
}
