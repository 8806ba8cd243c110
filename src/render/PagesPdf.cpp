/*
 * Builds a PDF by appending numbered objects to one growing byte buffer and noting where each
 * starts. Every page adds a compressed four-bit image, a content stream that paints it and may lay
 * text over it, and a page object tying the two together. The catalog, page tree and font have
 * fixed numbers, so pages can refer to them before they are written. Finishing fills in those
 * three, then writes the cross-reference table from the noted offsets, so it must come after the
 * last page.
 */
#include "render/PagesPdf.h"

#include "convert/C64Colors.h"

#include <QByteArrayList>

#include <algorithm>

namespace pagesPdf {
namespace {

constexpr double kCourierAdvance = 0.6; // every Courier character is 600/1000 of its size wide

// Fixed notation, since PDF numbers allow no exponent. Trimming stops once the point is gone, so
// 100.000 becomes 100 and keeps its own zeros, while 87.500 becomes 87.5.
QByteArray number(double value) {
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text;
}

// The picture in four bits a pixel, rows padded to a byte, `scale` pixels a document pixel.
QByteArray imageBytes(const pagePicture::Pixels& pixels, int scale) {
    const int width = pixels.width * scale;
    // Rounded up, so an odd width leaves the last low nibble zero: 5 pixels take 3 bytes.
    const qsizetype rowBytes = (width + 1) / 2;
    QByteArray rows(rowBytes * pixels.height * scale, '\0');
    QByteArray row(rowBytes, '\0');
    for (int y = 0; y < pixels.height; ++y) {
        row.fill('\0');
        for (int x = 0; x < width; ++x) {
            const int color = pixels.at(x / scale, y);
            // The left pixel of a pair goes in the high nibble: colours 1 and 14 give 0x1E. The OR
            // relies on the row being cleared first and on colours staying within 0-15.
            row[x / 2] = char(std::uint8_t(row[x / 2]) | (x % 2 ? color : color << 4));
        }
        for (int repeat = 0; repeat < scale; ++repeat)
            std::copy(row.cbegin(), row.cend(),
                      rows.begin() + (qsizetype(y) * scale + repeat) * rowBytes);
    }
    // qCompress gives a zlib stream after four bytes of length.
    return qCompress(rows).mid(4);
}

QByteArray palette() {
    QByteArray hex;
    // The extra leading 1 keeps the zeros that hex output would drop: 0x0000FF prints as 10000ff,
    // and cutting the first digit leaves 0000FF.
    for (std::uint32_t rgb : kC64Rgb)
        hex += QByteArray::number(rgb | 0x1000000, 16).mid(1).toUpper();
    return '<' + hex + '>';
}

// The text of the page's runs, invisible (render mode 3), each stretched to its drawn width.
QByteArray textOf(const layout::Page& page) {
    QByteArray text;
    const auto runs = [&](const std::vector<layout::Line>& lines) {
        for (const layout::Line& line : lines)
            for (const layout::GlyphRun& run : line.runs) {
                if (run.text.isEmpty() || run.width <= 0)
                    continue;
                const int size = std::max(1, run.font.pointSize);
                // Ten characters at size 12 are naturally 72 points wide, so a run 90 wide gets
                // 125 percent.
                const double stretch =
                    100.0 * run.width / (double(run.text.size()) * kCourierAdvance * size);
                // The matrix places each run absolutely, whatever came before it. PDF counts y
                // upwards from the bottom, hence the flip: baseline 99 on a page 800 high lands at
                // 700.
                text += "BT /F1 " + QByteArray::number(size) + " Tf " + number(stretch) +
                        " Tz 1 0 0 1 " + QByteArray::number(run.x) + ' ' +
                        QByteArray::number(page.height - run.baseline - 1) + " Tm " +
                        pdfString(run.text) + " Tj ET\n";
            }
    };
    runs(page.header);
    runs(page.body);
    runs(page.footer);
    // The render mode outlasts each BT/ET pair, so setting it once covers all runs.
    return text.isEmpty() ? text : "3 Tr\n" + text;
}

QByteArray reference(int id) {
    return QByteArray::number(id) + " 0 R";
}

} // namespace

// Writes one code per UTF-16 unit, so the count matches the text size that textOf divides by; a
// surrogate pair becomes two question marks. Parentheses and backslashes are escaped because they
// would otherwise delimit the string.
QByteArray pdfString(const QString& text) {
    QByteArray out = "(";
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            u = u'?';
        if (u == u'(' || u == u')' || u == u'\\')
            out += '\\';
        out += char(u);
    }
    return out + ')';
}

// Objects 1 to 3 are the catalog, the page tree and the font; the pages' objects follow, and
// the information last.
constexpr int kCatalog = 1, kTree = 2, kFont = 3;

// Three offsets are set aside for the fixed objects, so the first one numbered by object() is 4.
Writer::Writer(int scale)
    : m_scale(std::clamp(scale, 1, pagePicture::kLargestScale)),
      m_bytes("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"), m_offsets(3, 0) {}

// The id must already have its slot in m_offsets. The offset is taken before appending, so it
// points at the object's first byte.
void Writer::place(int id, const QByteArray& body) {
    m_offsets[std::size_t(id - 1)] = m_bytes.size();
    m_bytes += QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n";
}

int Writer::object(const QByteArray& body) {
    m_offsets.push_back(0);
    const int id = int(m_offsets.size());
    place(id, body);
    return id;
}

int Writer::stream(QByteArray dictionary, const QByteArray& data) {
    // The dictionary passed in must therefore end in exactly these two characters.
    dictionary.chop(2); // the closing ">>"
    return object(dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" +
                  data + "\nendstream");
}

void Writer::addPage(const pagePicture::Pixels& pixels, const layout::Page* text) {
    const QByteArray width = QByteArray::number(pixels.width);
    const QByteArray height = QByteArray::number(pixels.height);
    const int image = stream("<< /Type /XObject /Subtype /Image /Width " +
                                 QByteArray::number(pixels.width * m_scale) + " /Height " +
                                 QByteArray::number(pixels.height * m_scale) +
                                 " /ColorSpace [/Indexed /DeviceRGB 15 " + palette() +
                                 "] /BitsPerComponent 4 /Interpolate false /Filter /FlateDecode >>",
                             imageBytes(pixels, m_scale));
    // An image fills a unit square, which the matrix enlarges to the unscaled page size. Q
    // restores the coordinates before the text, which is placed in points.
    const int contents = stream("<< >>", "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n" +
                                             (text ? textOf(*text) : QByteArray()));
    m_pages.push_back(object("<< /Type /Page /Parent " + reference(kTree) + " /MediaBox [0 0 " +
                             width + ' ' + height + "] /Resources << /XObject << /Im0 " +
                             reference(image) + " >> /Font << /F1 " + reference(kFont) +
                             " >> >> /Contents " + reference(contents) + " >>"));
}

QByteArray Writer::finish(const QString& title) {
    QByteArrayList kids;
    for (int page : m_pages)
        kids << reference(page);
    place(kCatalog, "<< /Type /Catalog /Pages " + reference(kTree) + " >>");
    place(kTree, "<< /Type /Pages /Kids [" + kids.join(' ') + "] /Count " +
                     QByteArray::number(kids.size()) + " >>");
    place(kFont, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding "
                 "/WinAnsiEncoding >>");
    // This takes the last number, so it has to precede the count and the table's position below.
    const int info = object("<< /Producer (TextConvert) /Title " + pdfString(title) + " >>");
    const qsizetype xref = m_bytes.size();
    // One more than the objects, for the free entry 0: a single page makes seven objects and a
    // count of 8.
    const QByteArray count = QByteArray::number(qsizetype(m_offsets.size()) + 1);
    m_bytes += "xref\n0 " + count + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, including the space before the newline, because readers
    // seek by entry number.
    for (qsizetype offset : m_offsets)
        m_bytes += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    m_bytes += "trailer\n<< /Size " + count + " /Root " + reference(kCatalog) + " /Info " +
               reference(info) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    // Only the buffer is emptied; the offsets and page list remain, so another file needs a new
    // Writer.
    return std::exchange(m_bytes, QByteArray());
}

} // namespace pagesPdf
