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

void SetSuggestion::add(QByteArrayView petscii) {
    for (const char byte : petscii) {
        if (m_settled)
            return;
        const auto code = std::uint8_t(byte);
        if (code == kToLowerUpper || code == kToUpperGraphics) {
            // The letters before the code are all that count: a group open at it ends there.
            if (m_group != Group::None)
                endGroup(true);
            if (!m_letterSeen)
                m_leadingCaseCode = code;
            m_settled = true;
            return;
        }
        const bool shifted = isShiftedLetter(code);
        const bool unshifted = isUnshiftedLetter(code);
        m_letterSeen = m_letterSeen || shifted || unshifted;
        if (m_group == Group::Shifted) {
            if (shifted) {
                ++m_shifted;
            } else if (unshifted) {
                m_group = Group::Unshifted;
                m_unshifted = 1;
            } else {
                endGroup(true);
            }
        } else if (m_group == Group::Unshifted) {
            if (!unshifted)
                endGroup(!shifted);
            else
                ++m_unshifted;
        }
        // A shifted letter outside a group starts one; a word starts after a space, a sign, a
        // digit or a control code.
        if (m_group == Group::None && shifted) {
            m_group = Group::Shifted;
            m_shifted = 1;
            m_unshifted = 0;
            m_wordStarts = startsWord(m_before);
        }
        m_before = code;
    }
}

void SetSuggestion::endGroup(bool wordEnds) {
    weigh(m_words, m_runs, wordEnds);
    m_group = Group::None;
}

void SetSuggestion::weigh(qsizetype& words, qsizetype& runs, bool wordEnds) const {
    // A word is one shifted letter and two or more unshifted ones; a run is two or more shifted
    // letters with none after them; a capital inside graphics (a line, then letters) is neither.
    if (m_shifted == 1 && m_unshifted >= 2 && m_wordStarts && wordEnds)
        ++words;
    else if (m_shifted >= 2 && m_unshifted == 0)
        ++runs;
}

CharSet SetSuggestion::suggested() const {
    if (m_leadingCaseCode != 0)
        return m_leadingCaseCode == kToLowerUpper ? CharSet::LowerUpper : CharSet::UpperGraphics;
    qsizetype words = m_words;
    qsizetype runs = m_runs;
    // A group still open at the stream's end ends there.
    if (m_group != Group::None)
        weigh(words, runs, true);
    return words > runs ? CharSet::LowerUpper : CharSet::UpperGraphics;
}

CharSet SetSuggestion::automaticStart() const {
    // A case code before the letters switches the screen as it arrives: until then it is where
    // the machine starts.
    return m_leadingCaseCode != 0 ? CharSet::UpperGraphics : suggested();
}

CharSet suggestedSet(QByteArrayView petscii) {
    SetSuggestion suggestion;
    suggestion.add(petscii);
    return suggestion.suggested();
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
    SetSuggestion suggestion;
    suggestion.add(petscii);
    return suggestion.automaticStart();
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
