#include "convert/PetsciiRules.h"

std::uint8_t ToSEQCode(std::uint8_t code) {
    int c = code;
    if (c > 64 && c < 91)
        c += 128;
    if (c > 96 && c < 123)
        c -= 32;
    return static_cast<std::uint8_t>(c);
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

template <std::uint8_t (*Rule)(std::uint8_t)> PaneText mapText(QByteArrayView source) {
    PaneText target(source.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(target.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(source.data());
    const qsizetype length = source.size();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = Rule(in[i]);
    return target;
}
} // namespace

PaneText toSEQText(QByteArrayView source) {
    return mapText<toSEQFast>(source);
}

PaneText fromSEQText(QByteArrayView source) {
    return mapText<fromSEQFast>(source);
}
