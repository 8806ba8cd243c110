// Random CVT files: reading never crashes nor reads outside the input; what reads builds a
// CVT that reads back as the same GEOS file, and the geoWrite reader takes whatever it holds.
#include "FuzzCheck.h"
#include "disk/CvtFile.h"
#include "document/DocumentKind.h"
#include "document/DocumentOutput.h"
#include "document/GeoWriteReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Most inputs carry the signature, so the reader gets past it.
    if (size > 0 && data[0] & 1 && bytes.size() >= 0x3A)
        bytes.replace(cvt::kSignatureAt, 28, "PRG formatted GEOS file V1.0");
    const auto read = cvt::read(bytes);
    if (!read) {
        FUZZ_CHECK(!read.error().isEmpty());
        return 0;
    }
    const auto again = cvt::read(cvt::build(read->file));
    FUZZ_CHECK(again && again->dropped.isEmpty());
    GeosFile expected = read->file;
    for (int at : {1, 2, 19, 20})
        expected.entry[at] = '\0';
    FUZZ_CHECK(again->file == expected);
    (void)documentKindOf(bytes);
    GeosFile asDocument = read->file;
    asDocument.setStructure(GeosFile::Vlir);
    const QByteArray className = size % 3 == 0   ? "Write Image V1.1"
                                 : size % 3 == 1 ? "Write Image V2.0"
                                                 : "Write Image V2.1";
    asDocument.setInfoBytes(GeosFile::kClassAt, className.leftJustified(20, '\0'));
    const auto document = geowrite::read(asDocument);
    FUZZ_CHECK(document.ok());
    (void)plainTextOf(*document);
    (void)markdownOf(*document);
    (void)htmlOf(*document, FontBook(), QString(),
                 [](const Picture& picture) { return picture.paletteRows(); });
    return 0;
}
