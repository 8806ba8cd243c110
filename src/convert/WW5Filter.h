#pragma once

#include "convert/PaneText.h"

#include <QByteArrayView>
#include <cstdint>
#include <optional>

// The Word Writer 5 byte rule: codes above 126 lose 96, codes then below 32 gain 96, and what is
// then below 127 is kept; everything else is dropped. The result is always 32..126.
std::optional<std::uint8_t> FilterWW5Byte(std::uint8_t code);

// A blank followed by the kept characters of a document, in order.
PaneText filterWW5Document(QByteArrayView document);
