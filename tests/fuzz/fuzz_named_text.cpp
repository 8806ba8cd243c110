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
    std::optional<NamedTextError> failed;
    const auto same = [](const NamedTextError& a, const NamedTextError& b) {
        return a.line == b.line && a.column == b.column && a.what == b.what;
    };
    const auto readsTo = [](QByteArrayView named, const QByteArray& petscii) {
        const auto read = petsciiOfNamedText(named);
        return read && *read == petscii;
    };
    inRandomBlocks(text, input.seed, [&](QByteArrayView block) {
        const qsizetype had = codes.size();
        const auto read = reader.read(block, codes);
        given += block.size();
        FUZZ_CHECK(codes.startsWith(before));
        FUZZ_CHECK(codes.size() - before.size() <= given);
        // After a failure nothing more is read, and every later block gives the same error.
        FUZZ_CHECK(!failed || (!read && codes.size() == had && same(read.error(), *failed)));
        if (!failed && !read)
            failed = read.error();
    });
    const auto finished = reader.finish();
    FUZZ_CHECK(!failed || (!finished && same(finished.error(), *failed)));
    if (!failed && !finished)
        failed = finished.error();
    codes.remove(0, before.size());

    const auto inOnePiece = petsciiOfNamedText(text);
    FUZZ_CHECK(inOnePiece.ok() == !failed);
    if (!failed) {
        FUZZ_CHECK(*inOnePiece == codes);
        FUZZ_CHECK(readsTo(namedTextOf(codes), codes));
        FUZZ_CHECK(readsTo(namedTextOf(codes, LineEnds::CrLf), codes));
        return 0;
    }
    const NamedTextError& error = *failed;
    FUZZ_CHECK(same(error, inOnePiece.error()));
    FUZZ_CHECK(!error.text().isEmpty());
    // The error names its brace; the text before it reads to exactly the codes kept.
    const qsizetype brace = offsetOf(text, error.line, error.column);
    FUZZ_CHECK(brace >= 0 && text[brace] == '{');
    FUZZ_CHECK(readsTo(text.first(brace), codes));
    return 0;
}
