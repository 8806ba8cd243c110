#include "FuzzCheck.h"
#include "convert/SaveExtension.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString extension = saveExtensionFromBox(text);
    // Always one leading dot, then a name part that cannot leave the directory or match others.
    FUZZ_CHECK(extension.size() >= 2 && extension.startsWith(QLatin1Char('.')));
    FUZZ_CHECK(!extension.mid(1).startsWith(QLatin1Char('.')));
    for (const char bad : {'*', '?', '/', '\\', ':'})
        FUZZ_CHECK(!extension.contains(QLatin1Char(bad)));
    return 0;
}
