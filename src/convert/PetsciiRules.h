#pragma once

#include "convert/PaneText.h"

#include <QByteArrayView>

#include <cstdint>

// ASCII to PETSCII: capitals 65..90 become 193..218, small letters 97..122 become 65..90,
// every other code stays.
std::uint8_t ToSEQCode(std::uint8_t code);

// The same as a table of the 256 codes, for text converted a byte at a time among other work.
const std::uint8_t* toSEQTable();

// PETSCII to ASCII: 65..90 become 97..122, then anything above 128 loses 128. Result is 0..128.
std::uint8_t FromSEQCode(std::uint8_t code);

// Whole texts, one output byte per input byte, in order.
PaneText toSEQText(QByteArrayView source);
PaneText fromSEQText(QByteArrayView source);
// The same into a buffer of the source's length, which may be the source itself.
void toSEQInto(QByteArrayView source, char* target);
void fromSEQInto(QByteArrayView source, char* target);
