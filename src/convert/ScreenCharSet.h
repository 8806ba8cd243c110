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
// Whether a case code comes before the stream's first letter.
bool caseCodeComesFirst(QByteArrayView petscii);

// The set a choice starts the screen in for a stream. Automatically, a stream whose case code
// comes before its letters starts where the machine starts, in the upper case set, and its code
// switches the screen as it arrives; any other starts in the set its letters suggest.
CharSet startSetOf(SetChoice choice, QByteArrayView petscii);

// The choice's name as the command line writes it (`auto`, `upper`, `lower`), and back.
QLatin1StringView nameOf(SetChoice choice);
std::optional<SetChoice> setChoiceNamed(QByteArrayView name);
