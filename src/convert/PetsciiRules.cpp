#include "convert/PetsciiRules.h"

#include <array>

std::uint8_t ToSEQCode(std::uint8_t code) {
    int c = code;
    if (c > 64 && c < 91)
        c += 128;
    if (c > 96 && c < 123)
        c -= 32;
    return static_cast<std::uint8_t>(c);
}

const std::uint8_t* toSEQTable() {
    static const auto table = [] {
        std::array<std::uint8_t, 256> codes{};
        for (int c = 0; c < 256; ++c)
            codes[size_t(c)] = ToSEQCode(std::uint8_t(c));
        return codes;
    }();
    return table.data();
}

std::uint8_t FromSEQCode(std::uint8_t code) {
    int c = code;
    if (c < 91 && c > 64)
        c += 32;
    if (c > 128)
        c -= 128;
    return static_cast<std::uint8_t>(c);
}

namespace {
// The same rules as above, written without branches or tables so that the compiler turns the
// loops into vector code: whole panes convert at memory speed.
inline std::uint8_t toSEQFast(std::uint8_t c) {
    const std::uint8_t capital = std::uint8_t(c - 65) < 26 ? 128 : 0;
    const std::uint8_t small = std::uint8_t(c - 97) < 26 ? 224 : 0; // minus 32, modulo 256
    return std::uint8_t(c + capital + small);
}

inline std::uint8_t fromSEQFast(std::uint8_t c) {
    const std::uint8_t lowered = std::uint8_t(c + (std::uint8_t(c - 65) < 26 ? 32 : 0));
    return lowered > 128 ? std::uint8_t(lowered - 128) : lowered;
}

template <std::uint8_t (*Rule)(std::uint8_t)>
[[gnu::always_inline]] inline void mapInto(QByteArrayView source, char* target) {
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    const auto* in = reinterpret_cast<const std::uint8_t*>(source.data());
    const qsizetype length = source.size();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = Rule(in[i]);
}
} // namespace

// Built twice, for AVX2 and for any x86-64, the processor choosing at load time. GCC only:
// Debian 12's clang leaves the clones of a C++ function unresolved at link time.
#if defined(__x86_64__) && defined(__linux__) && !defined(__clang__)
#define TEXTCONVERT_WIDEST_VECTORS [[gnu::target_clones("avx2", "default")]]
#else
#define TEXTCONVERT_WIDEST_VECTORS
#endif

TEXTCONVERT_WIDEST_VECTORS void toSEQInto(QByteArrayView source, char* target) {
    mapInto<toSEQFast>(source, target);
}

TEXTCONVERT_WIDEST_VECTORS void fromSEQInto(QByteArrayView source, char* target) {
    mapInto<fromSEQFast>(source, target);
}

PaneText toSEQText(QByteArrayView source) {
    PaneText target(source.size(), Qt::Uninitialized);
    toSEQInto(source, target.data());
    return target;
}

PaneText fromSEQText(QByteArrayView source) {
    PaneText target(source.size(), Qt::Uninitialized);
    fromSEQInto(source, target.data());
    return target;
}
