#pragma once

#include <QChar>
#include <cstdint>

// Screen codes of the lower/upper-case set, as the word processors that store them use them.
namespace screencodes {

// The text character a screen code (bit 7, reverse, ignored) shows: a-z at 1-26, A-Z at 65-90,
// @ [ £ ] ↑ ← and the signs and digits at 32-63; a null character for a graphic.
QChar textOf(std::uint8_t code);
// The screen code for a character, or -1 when the set has no such text character.
int codeOf(QChar c);
// The PETSCII code that prints as the screen code (bit 7 dropped).
std::uint8_t petsciiOf(std::uint8_t code);

} // namespace screencodes
