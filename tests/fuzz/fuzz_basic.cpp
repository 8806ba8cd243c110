// BASIC programs both ways over random bytes: the bytes as a PRG list with warnings or without
// loss, and the bytes as a listing either make a program whose listing makes it again, or fail
// with a place inside the text. The first byte picks the dialect.
#include "FuzzCheck.h"
#include "convert/BasicProgram.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    BasicListingOptions listOptions;
    BasicProgramOptions makeOptions;
    listOptions.dialect = makeOptions.dialect =
        (data[0] & 1) ? BasicDialect::Basic4 : BasicDialect::V2;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const BasicListing listing = listingOfProgram(bytes, listOptions);
    if (listing.warnings.isEmpty()) {
        const auto made = programOfListing(listing.text, makeOptions);
        FUZZ_CHECK(made && *made == bytes);
    }

    // What a maker is told needs a listing that makes a program.
    QStringList told;
    if (const auto prg = programOfListing(bytes, makeOptions, &told)) {
        const BasicListing again = listingOfProgram(*prg, listOptions);
        FUZZ_CHECK(again.warnings.isEmpty());
        const auto remade = programOfListing(again.text, makeOptions);
        FUZZ_CHECK(remade && *remade == *prg);
    } else {
        FUZZ_CHECK(told.isEmpty());
        const NamedTextError& error = prg.error();
        FUZZ_CHECK(error.line >= 1 && error.column >= 1 && !error.what.isEmpty());
    }
    return 0;
}
