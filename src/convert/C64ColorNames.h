#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>

#include <cstdint>
#include <optional>

// The name of each of the sixteen colours, by its colour number ("black" ... "light grey").
QLatin1StringView colorName(std::uint8_t color);

// A colour given by its number (0-15) or its name, in any case, with a space, a hyphen or
// nothing between "light"/"dark" and the colour, "gray" for "grey"; nothing for anything else.
std::optional<std::uint8_t> colorNamed(QByteArrayView text);
