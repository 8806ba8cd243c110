/*
 * Feeds random UTF-8 text to patternFromExtensionText and checks the answer against the places of
 * the first "(" and the first ")".
 */
#include "FuzzCheck.h"
#include "convert/PatternRule.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto pattern = patternFromExtensionText(text);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (!pattern) {
        // Only a text without ")" or with its first ")" before its first "(" holds none.
        FUZZ_CHECK(close < 0 || close < open);
        return 0;
    }
    FUZZ_CHECK(close >= 0 && close >= open);
    // Without a "(" open is -1, so "abc)" must give mid(0, 3), which is "abc".
    FUZZ_CHECK(*pattern == text.mid(open + 1, close - open - 1));
    FUZZ_CHECK(!pattern->contains(QLatin1Char(')')));
    return 0;
}
