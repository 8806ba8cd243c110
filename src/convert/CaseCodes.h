#pragma once

#include <cstdint>

// The two codes that switch the Commodore's character set: to lower and upper case, and back
// to upper case and graphics.
inline constexpr std::uint8_t kToLowerUpper = 14;
inline constexpr std::uint8_t kToUpperGraphics = 142;
