// The {names} notation reader over random text in random blocks: it writes no more codes than
// it is given characters, reads the same in blocks as in one piece, and on an error keeps
// exactly the codes of the text before the failing brace. What it reads writes back as
// notation that reads the same.
#include "FuzzBlocks.h"
#include "FuzzCheck.h"
#include "convert/NamedCodes.h"

#include <cstddef>
#include <cstdint>

namespace {

// Where a line and column (both from 1; a column counts bytes; LF, CR LF and a lone CR each end
// a line) fall in the text.
qsizetype offsetOf(QByteArrayView text, int line, int column) {
    int atLine = 1, atColumn = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && i > 0 && text[i - 1] == '\r')
            continue;
        ++atColumn;
        if (atLine == line && atColumn == column)
            return i;
        if (c == '\r' || c == '\n') {
            ++atLine;
            atColumn = 0;
        }
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SeededStream input(data, size);
    const QByteArrayView text = input.bytes;

    NamedTextReader reader;
    const QByteArray before("before");
    QByteArray codes = before;
    qsizetype given = 0;
    bool ok = true;
    inRandomBlocks(text, input.seed, [&](QByteArrayView block) {
        const qsizetype had = codes.size();
        const bool read = reader.read(block, codes);
        given += block.size();
        FUZZ_CHECK(codes.startsWith(before));
        FUZZ_CHECK(codes.size() - before.size() <= given);
        // After a failure nothing more is read.
        FUZZ_CHECK(ok || (!read && codes.size() == had));
        FUZZ_CHECK(read == !reader.error().has_value());
        ok = ok && read;
    });
    ok = ok && reader.finish(codes);
    FUZZ_CHECK(ok == !reader.error().has_value());
    codes.remove(0, before.size());

    NamedTextError whole;
    const std::optional<QByteArray> inOnePiece = petsciiOfNamedText(text, &whole);
    FUZZ_CHECK(inOnePiece.has_value() == ok);
    if (ok) {
        FUZZ_CHECK(*inOnePiece == codes);
        NamedTextError none;
        FUZZ_CHECK(petsciiOfNamedText(namedTextOf(codes), &none) == codes);
        FUZZ_CHECK(petsciiOfNamedText(namedTextOf(codes, LineEnds::CrLf), &none) == codes);
        return 0;
    }
    const NamedTextError& error = *reader.error();
    FUZZ_CHECK(error.line == whole.line && error.column == whole.column);
    FUZZ_CHECK(error.what == whole.what);
    FUZZ_CHECK(!error.text().isEmpty());
    // The error names its brace; the text before it reads to exactly the codes kept.
    const qsizetype brace = offsetOf(text, error.line, error.column);
    FUZZ_CHECK(brace >= 0 && text[brace] == '{');
    NamedTextError none;
    FUZZ_CHECK(petsciiOfNamedText(text.first(brace), &none) == codes);
    return 0;
}
