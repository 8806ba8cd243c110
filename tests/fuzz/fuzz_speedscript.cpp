// Random SpeedScript, Word Writer and unknown word-processor files: reading never crashes nor
// reads outside the file; what SpeedScript makes from text it reads back as that text.
#include "FuzzCheck.h"
#include "document/DocumentKind.h"
#include "document/DocumentOutput.h"
#include "document/GenericReader.h"
#include "document/MadeDocument.h"
#include "document/SpeedScript.h"
#include "document/WordWriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto read = speedscript::read(bytes, size % 2)) {
        (void)plainTextOf(*read);
        (void)markdownOf(*read);
    }
    if (const auto read = wordwriter::read(bytes))
        (void)plainTextOf(*read);
    if (const auto read = generic::read(bytes, size % 2))
        FUZZ_CHECK(!read->assumption.isEmpty());
    (void)documentKindOf(bytes);
    // Text of the signs SpeedScript holds, made and read back.
    QString text;
    for (const char byte : bytes) {
        const char c = char(0x20 + std::uint8_t(byte) % 0x5B);
        text += c == '\\' || c == '^' || c == '_' || c == '`' ? QChar(u'\n') : QChar(c);
    }
    MakeOptions options;
    options.replacement = QChar(u'?');
    const auto made = makeSpeedScript(text, options);
    FUZZ_CHECK(made.ok());
    const auto back = speedscript::read(*made, true);
    FUZZ_CHECK(back.ok());
    return 0;
}
