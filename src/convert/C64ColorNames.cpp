/*
 * Maps colour numbers to names and back through one table indexed by the colour number. A lookup
 * by name folds both the wanted text and each table entry, so spelling variants meet in one form.
 */
#include "convert/C64ColorNames.h"

#include <array>

namespace {

constexpr std::array<const char*, 16> kNames = {
    "black", "white",       "red",        "cyan",       "purple",    "green",
    "blue",  "yellow",      "orange",     "brown",      "light red", "dark grey",
    "grey",  "light green", "light blue", "light grey",
};

// The name folded for comparing: lower case, no spaces or hyphens, "gray" as "grey".
QByteArray folded(QByteArrayView text) {
    QByteArray out;
    for (const char c : text)
        if (c != ' ' && c != '-')
            out.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    // Runs after lowering the case because the replacement is case-sensitive: "Light-Gray" becomes
    // "lightgray", then "lightgrey".
    return out.replace("gray", "grey");
}

} // namespace

QLatin1StringView colorName(std::uint8_t color) {
    // The mask keeps the index inside the table, so 17 gives "white".
    return QLatin1StringView(kNames[color & 15]);
}

std::optional<std::uint8_t> colorNamed(QByteArrayView text) {
    bool number = false;
    const int value = text.toByteArray().toInt(&number);
    if (number)
        return value >= 0 && value <= 15 ? std::optional(std::uint8_t(value)) : std::nullopt;
    const QByteArray wanted = folded(text);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (!wanted.isEmpty() && folded(kNames[i]) == wanted)
            return std::uint8_t(i);
    return std::nullopt;
}
