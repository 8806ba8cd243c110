// UTF-8 read into PETSCII and into a document's text, over random bytes in random blocks: the
// reader writes no more codes than it is given bytes, reads the same in blocks as in one piece,
// and takes exactly the texts Qt's own decoding takes; the document's text is the same text,
// refused with the same error.
#include "FuzzBlocks.h"
#include "FuzzCheck.h"
#include "convert/PetsciiOfUnicode.h"
#include "convert/Utf8Reader.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

struct Read {
    QByteArray petscii;
    std::optional<UnicodeTextError> error;
    std::vector<ReplacedCharacter> replaced;
};

bool same(const UnicodeTextError& a, const UnicodeTextError& b) {
    return a.line == b.line && a.column == b.column && a.what == b.what;
}

template <typename Blocks> Read readInBlocks(UnicodeReading reading, Blocks&& blocks) {
    UnicodeTextReader reader(reading);
    Read read;
    qsizetype given = 0;
    blocks([&](QByteArrayView block) {
        const qsizetype had = read.petscii.size();
        const auto result = reader.read(block, read.petscii);
        given += block.size();
        FUZZ_CHECK(read.petscii.size() <= given + 1); // the switch code 14 at most is more
        // After a failure nothing more is written, and every later block gives the same error.
        FUZZ_CHECK(!read.error ||
                   (!result && read.petscii.size() == had && same(result.error(), *read.error)));
        if (!read.error && !result)
            read.error = result.error();
    });
    if (const auto finished = reader.finish(read.petscii); !read.error && !finished)
        read.error = finished.error();
    read.replaced = reader.replaced();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SeededStream input(data, size);
    const QByteArrayView text = input.bytes;
    const UnicodeReading reading{input.seed & 1 ? CharSet::LowerUpper : CharSet::UpperGraphics,
                                 input.seed & 2 ? std::optional<std::uint8_t>(63) : std::nullopt};

    const Read inBlocks =
        readInBlocks(reading, [&](const auto& take) { inRandomBlocks(text, input.seed, take); });
    const Read whole = readInBlocks(reading, [&](const auto& take) { take(text); });
    FUZZ_CHECK(inBlocks.petscii == whole.petscii);
    FUZZ_CHECK(inBlocks.error.has_value() == whole.error.has_value());
    FUZZ_CHECK(!whole.error || same(*inBlocks.error, *whole.error));
    FUZZ_CHECK(inBlocks.replaced.size() == whole.replaced.size());
    for (size_t i = 0; i < whole.replaced.size(); ++i) {
        const ReplacedCharacter& a = inBlocks.replaced[i];
        const ReplacedCharacter& b = whole.replaced[i];
        FUZZ_CHECK(a.character == b.character && a.line == b.line && a.column == b.column &&
                   a.count == b.count);
    }

    // Qt takes the same texts as UTF-8, a byte order mark at the start left out.
    const bool bom = text.startsWith("\xef\xbb\xbf");
    const QByteArrayView rest = bom ? text.sliced(3) : text;
    QString decoded = QString::fromUtf8(rest);
    if (rest.startsWith("\xef\xbb\xbf"))
        decoded.prepend(QChar(0xFEFF)); // Qt drops a second one too
    const bool utf8 = decoded.toUtf8() == rest;

    const auto document = documentTextOf(text);
    FUZZ_CHECK(document.ok() == utf8);
    if (!utf8) {
        // The reader with a replacement for every character stops at the same byte.
        const Read replacing = readInBlocks({CharSet::UpperGraphics, std::uint8_t(63)},
                                            [&](const auto& take) { take(text); });
        FUZZ_CHECK(replacing.error && same(*replacing.error, document.error()));
        return 0;
    }
    // The document's text is Qt's, each character beyond U+FFFF one stand-in.
    QString expected;
    char32_t firstWide = 0;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        if (decoded[i].isHighSurrogate()) {
            if (firstWide == 0)
                firstWide = QChar::surrogateToUcs4(decoded[i], decoded[i + 1]);
            expected += QChar(DocumentText::kWideStandIn);
            ++i;
        } else {
            expected += decoded[i];
        }
    }
    FUZZ_CHECK(document->text == expected);
    FUZZ_CHECK(document->firstWide == firstWide);
    return 0;
}
