// Random geoWrite page records in every version: reading never crashes nor reads outside the
// record, and every output takes what was read.
#include "FuzzCheck.h"
#include "document/DocumentOutput.h"
#include "document/GeoWriteReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const GeoWriteVersion version = GeoWriteVersion(data[0] % 3);
    const QByteArray record(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const geowrite::TextRecord text = geowrite::readTextRecord(
        record, version, data[0] & 4, [](int picture) { return picture == 64 ? 0 : -1; },
        QStringLiteral("Page 1"), data[0] & 8);
    Document document;
    document.pages.push_back(Page{text.paragraphs});
    document.pictures.push_back(Picture{8, 1, QByteArray(1, '\x81'), QByteArray(1, '\x10')});
    FUZZ_CHECK(plainTextOf(document).bytes.size() <= record.size() * 4 + 8);
    (void)markdownOf(document);
    (void)htmlOf(document, FontBook(), QString());
    return 0;
}
