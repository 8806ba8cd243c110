/*
 * Shifts bytes into the printable range or drops them, singly or for a whole document.
 */
#include "convert/WW5Filter.h"

std::optional<std::uint8_t> FilterWW5Byte(std::uint8_t code) {
    // The second test sees what the first left: 193 becomes 97 and stays, while 127 becomes 31,
    // then 127 again, and is dropped.
    int c = code;
    if (c > 126)
        c -= 96;
    if (c < 32)
        c += 96;
    if (c < 127)
        return std::uint8_t(c);
    return std::nullopt;
}

PaneText filterWW5Document(QByteArrayView document) {
    PaneText text;
    text.reserve(document.size() + 1);
    text.append(' ');
    for (const char byte : document)
        if (const auto kept = FilterWW5Byte(std::uint8_t(byte)))
            text.append(char(*kept));
    return text;
}
