#include "convert/ScreenCharSet.h"

#include "convert/CaseCodes.h"

namespace {

bool isUnshiftedLetter(std::uint8_t code) {
    return code >= 0x41 && code <= 0x5A;
}
bool isShiftedLetter(std::uint8_t code) {
    return (code >= 0xC1 && code <= 0xDA) || (code >= 0x61 && code <= 0x7A);
}

bool startsWord(std::uint8_t before) {
    return before < 0x41 || (before >= 0x80 && before < 0xA0);
}

} // namespace

bool caseCodeComesFirst(QByteArrayView petscii) {
    for (const char byte : petscii) {
        const auto code = std::uint8_t(byte);
        if (code == kToLowerUpper || code == kToUpperGraphics)
            return true;
        if (isUnshiftedLetter(code) || isShiftedLetter(code))
            return false;
    }
    return false;
}

CharSet suggestedSet(QByteArrayView petscii) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(petscii.data());
    const qsizetype size = petscii.size();
    qsizetype end = 0;
    bool letterSeen = false;
    for (; end < size; ++end) {
        const std::uint8_t code = bytes[end];
        if (code == kToLowerUpper || code == kToUpperGraphics) {
            if (!letterSeen)
                return code == kToLowerUpper ? CharSet::LowerUpper : CharSet::UpperGraphics;
            break;
        }
        letterSeen = letterSeen || isUnshiftedLetter(code) || isShiftedLetter(code);
    }
    // Weighs the letters before the first case code.
    qsizetype words = 0;
    qsizetype runs = 0;
    for (qsizetype i = 0; i < end;) {
        if (!isShiftedLetter(bytes[i])) {
            ++i;
            continue;
        }
        qsizetype shifted = i;
        while (shifted < end && isShiftedLetter(bytes[shifted]))
            ++shifted;
        qsizetype unshifted = shifted;
        while (unshifted < end && isUnshiftedLetter(bytes[unshifted]))
            ++unshifted;
        // A word starts after a space, a sign, a digit or a control code, and ends where its
        // letters end; a capital inside graphics (a line, then letters) is no word.
        const bool wordStarts = i == 0 || startsWord(bytes[i - 1]);
        const bool wordEnds = unshifted == end || !isShiftedLetter(bytes[unshifted]);
        if (shifted - i == 1 && unshifted - shifted >= 2 && wordStarts && wordEnds)
            ++words;
        else if (shifted - i >= 2 && unshifted == shifted)
            ++runs;
        i = unshifted;
    }
    return words > runs ? CharSet::LowerUpper : CharSet::UpperGraphics;
}

CharSet startSetOf(SetChoice choice, QByteArrayView petscii) {
    switch (choice) {
    case SetChoice::Upper:
        return CharSet::UpperGraphics;
    case SetChoice::Lower:
        return CharSet::LowerUpper;
    case SetChoice::Automatic:
        break;
    }
    return caseCodeComesFirst(petscii) ? CharSet::UpperGraphics : suggestedSet(petscii);
}

QLatin1StringView nameOf(SetChoice choice) {
    switch (choice) {
    case SetChoice::Upper:
        return QLatin1StringView("upper");
    case SetChoice::Lower:
        return QLatin1StringView("lower");
    case SetChoice::Automatic:
        break;
    }
    return QLatin1StringView("auto");
}

std::optional<SetChoice> setChoiceNamed(QByteArrayView name) {
    for (const SetChoice choice : {SetChoice::Automatic, SetChoice::Upper, SetChoice::Lower})
        if (name == QByteArrayView(nameOf(choice).data(), nameOf(choice).size()))
            return choice;
    return std::nullopt;
}
