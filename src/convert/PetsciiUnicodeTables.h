#pragma once

// The Unicode character each PETSCII code prints as in the C64's two character sets, 0 for the
// control codes. Built from the published interchange maps.
extern const char32_t kUpperGraphics[256];
extern const char32_t kLowerUpper[256];
