/*
 * Reads random bytes as UTF-8 text and holds three readings of that answer to each other: a number
 * must be finite, a face needs the number 1, 2 or 3, and a size needs a number.
 */
#include "FuzzCheck.h"
#include "prefs/FontAnswer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = answerValue(answer);
    if (value)
        FUZZ_CHECK(std::isfinite(*value));
    if (const auto face = faceForAnswer(answer)) {
        FUZZ_CHECK(value && (*value == 1 || *value == 2 || *value == 3));
        FUZZ_CHECK(*face == "Arial" || *face == "Courier New" || *face == "MS Sans Serif");
    }
    // A number that gives no size must lie outside 5 to 40, so 5 and 40 themselves have to be
    // accepted.
    if (const auto points = sizeForAnswer(answer))
        FUZZ_CHECK(value && *points >= 5 && *points <= 40);
    else if (value)
        FUZZ_CHECK(*value < 5 || *value > 40);
    return 0;
}
