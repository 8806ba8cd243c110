// Random geoWrite pages laid out with a random font: every character of the text but the blanks
// is placed on a line of a page, in order, each run's characters left to right, and every line but
// one alone on its page within the room between header and footer.
#include "FuzzCheck.h"
#include "document/FontBook.h"
#include "document/GeoWriteReader.h"
#include "document/GeosFont.h"
#include "document/PageLayout.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

// The characters that are no blanks: a word too long for a line is cut in two.
QString inkOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).remove(blanks);
}

// A font of id 1 at 10 points, its characters' widths from the input.
geosfont::Strike strikeOf(QByteArrayView widths) {
    geosfont::Strike strike;
    strike.pointSize = 10;
    strike.height = 10;
    strike.baseline = 7;
    int x = 0;
    for (int n = 0; n < geosfont::kCodes; ++n) {
        strike.index[std::size_t(n)] = x;
        x += n < widths.size() ? std::uint8_t(widths[n]) % 24 : 5;
    }
    strike.index.back() = x;
    strike.bytesPerRow = (x + 7) / 8;
    strike.bits = QByteArray(qsizetype(strike.bytesPerRow) * strike.height, '\x55');
    return strike;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const int version = data[0] % 3;
    Document document;
    document.pageWidth = version == 2 ? 640 : 480;
    document.page.height = data[1] * 4;
    document.page.headerHeight = data[2] % 64;
    document.page.footerHeight = data[3] % 64;
    document.pictures.push_back(
        Picture{8 * (1 + data[4] % 4), 1 + data[5], QByteArray(), QByteArray()});
    document.pictures.back().bitmap =
        QByteArray(document.pictures.back().width / 8 * document.pictures.back().height, '\0');
    document.pictures.back().colors = QByteArray(
        document.pictures.back().width / 8 * ((document.pictures.back().height + 7) / 8), '\x10');
    geosfont::Font font;
    font.id = 1;
    font.sizes.emplace(10, strikeOf(input.sliced(6, std::min<qsizetype>(96, input.size() - 6))));
    FontBook book;
    book.add(font);
    const QByteArrayView text = input.sliced(6);
    const auto pictureOf = [](int record) { return record % 2 == 0 ? 0 : -1; };
    // The text split into two pages at its middle, each read as geoWrite reads a page record.
    const GeoWriteVersion read = version == 0   ? GeoWriteVersion::V1
                                 : version == 1 ? GeoWriteVersion::V20
                                                : GeoWriteVersion::V21;
    std::vector<geowrite::TextRecord> records;
    for (const QByteArrayView half : {text.first(text.size() / 2), text.sliced(text.size() / 2)})
        records.push_back(
            geowrite::readTextRecord(half, read, true, pictureOf, QStringLiteral("x")));
    QString expected;
    for (geowrite::TextRecord& record : records) {
        for (const Paragraph& paragraph : record.paragraphs)
            expected += inkOf(paragraph.text());
        document.pages.push_back(Page{std::move(record.paragraphs)});
        document.texts.push_back(std::move(record.text));
    }

    const layout::DocumentLayout pages = layout::layOut(document, book);
    FUZZ_CHECK(pages.pages.size() >= document.pages.size());
    QString placed;
    for (const layout::Page& page : pages.pages) {
        const int top = page.body.empty() ? 0 : page.body.front().top;
        for (const layout::Line& line : page.body) {
            FUZZ_CHECK(line.height > 0 && line.top >= top);
            // Only a line alone on its page passes its foot.
            FUZZ_CHECK(line.top + line.height <= page.height || page.body.size() == 1 ||
                       &line == &page.body.front());
            for (const layout::GlyphRun& run : line.runs) {
                FUZZ_CHECK(run.offsets.size() == std::size_t(run.text.size()));
                for (std::size_t i = 1; i < run.offsets.size(); ++i)
                    FUZZ_CHECK(run.offsets[i] >= run.offsets[i - 1]);
            }
            placed += inkOf(line.text());
        }
    }
    FUZZ_CHECK(placed == expected);
    return 0;
}
