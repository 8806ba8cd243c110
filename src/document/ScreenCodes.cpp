/*
 * Maps screen codes to characters, characters to codes, and codes to PETSCII, by ranges where both
 * sides run in step and by a switch for the rest. textOf and codeOf must stay mirrors: the code of
 * a character, given to textOf, yields that character again.
 */
#include "document/ScreenCodes.h"

namespace screencodes {

QChar textOf(std::uint8_t code) {
    code &= 0x7F;
    if (code >= 0x01 && code <= 0x1A)
        return QChar(u'a' + code - 1);
    if (code >= 0x41 && code <= 0x5A)
        return QChar(u'A' + code - 0x41);
    if (code >= 0x20 && code <= 0x3F)
        return QChar(char16_t(code));
    switch (code) {
    case 0x00:
        return QChar(u'@');
    case 0x1B:
        return QChar(u'[');
    case 0x1C:
        return QChar(u'\u00A3');
    case 0x1D:
        return QChar(u']');
    case 0x1E:
        return QChar(u'\u2191');
    case 0x1F:
        return QChar(u'\u2190');
    default:
        // After the mask, $40 and $5B-$7F end here.
        return QChar();
    }
}

int codeOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 1;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 0x41;
    if (u >= 0x20 && u <= 0x3F)
        return u;
    switch (u) {
    case u'@':
        return 0x00;
    case u'[':
        return 0x1B;
    case u'\u00A3':
        return 0x1C;
    case u']':
        return 0x1D;
    case u'\u2191':
        return 0x1E;
    case u'\u2190':
        return 0x1F;
    default:
        // Not 0, which is the code of @, so callers must test for a negative value.
        return -1;
    }
}

std::uint8_t petsciiOf(std::uint8_t code) {
    code &= 0x7F;
    // $01 gives $41, $41 gives $C1 and $60 gives $A0.
    if (code < 0x20)
        return code + 0x40;
    if (code < 0x40)
        return code;
    if (code < 0x60)
        return code + 0x80; // $C0-$DF: capitals in the lower/upper-case set
    return code + 0x40;     // $A0-$BF
}

} // namespace screencodes
