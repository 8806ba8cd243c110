#pragma once

#include "convert/CommodoreText.h"

#include <QByteArrayView>
#include <QLatin1StringView>

#include <optional>

// How the character set a screen starts in is chosen: by the stream itself, or fixed.
enum class SetChoice : std::uint8_t { Automatic, Upper, Lower };

// The set a stream's text suggests it was written in. A case code (14 or 142) that comes before
// any letter decides. Otherwise the letters before the first case code do: lower case words
// (a shifted letter, 193-218, then two or more unshifted ones, 65-90, to the word's end) speak
// for the lower/upper case set, runs of two or more shifted letters that are not followed by
// unshifted ones (graphics in the upper case set, capitals-only words in the other) speak for
// the upper case / graphics set. The lower/upper case set wins only with more words than runs;
// with no letters at all, or as many, the machine's own start, the upper case set, stays.
CharSet suggestedSet(QByteArrayView petscii);

// The same weighing as a stream arrives in blocks of any size, holding none of them: the
// letters of each block are weighed until the first case code, which settles it.
class SetSuggestion {
public:
    // Weighs the block's letters up to the first case code; nothing once settled.
    void add(QByteArrayView petscii);
    // Whether a case code has come, so that no later byte changes the answers.
    bool settled() const { return m_settled; }
    // What suggestedSet() gives for all the blocks added, joined.
    CharSet suggested() const;
    // What startSetOf() gives an automatic choice for all the blocks added, joined.
    CharSet automaticStart() const;

private:
    void endGroup(bool wordEnds);
    // Counts the group's letters as a word or a run, if they are one.
    void weigh(qsizetype& words, qsizetype& runs, bool wordEnds) const;

    bool m_settled = false;
    bool m_letterSeen = false;
    // The case code that settled it before any letter, else 0.
    std::uint8_t m_leadingCaseCode = 0;
    // The letters being weighed: a run of shifted ones, then of unshifted ones.
    enum class Group : std::uint8_t { None, Shifted, Unshifted } m_group = Group::None;
    qsizetype m_shifted = 0;
    qsizetype m_unshifted = 0;
    bool m_wordStarts = false;
    // The byte before the one weighed; at the start 0, a control code, after which a word starts.
    std::uint8_t m_before = 0;
    qsizetype m_words = 0;
    qsizetype m_runs = 0;
};

// The set a choice starts the screen in for a stream. Automatically, a stream whose case code
// comes before its letters starts where the machine starts, in the upper case set, and its code
// switches the screen as it arrives; any other starts in the set its letters suggest.
CharSet startSetOf(SetChoice choice, QByteArrayView petscii);

// The choice's name as the command line writes it (`auto`, `upper`, `lower`), and back.
QLatin1StringView nameOf(SetChoice choice);
std::optional<SetChoice> setChoiceNamed(QByteArrayView name);
