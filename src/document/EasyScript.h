#pragma once

#include "base/Expected.h"
#include "document/GenericReader.h"

#include <QByteArrayView>

// Easy Script (and Superscript) documents, as far as their lines are known: text in screen
// codes or PETSCII as the generic reader tells it, and format lines that start with a reverse
// "*" and hold two-letter commands apart by ":" ("lm10:rm70:sp1"). Their other bytes are not
// known, so everything else is shown as the generic reader shows it.
namespace easyscript {

// Whether a paragraph of the bytes starts with a reverse "*" and a two-letter command.
bool looksLike(QByteArrayView bytes, bool isPrg);

// The generic reading with the format lines marked and shown as "*lm10:rm70".
Expected<generic::Read, QString> read(QByteArrayView bytes, bool isPrg);

} // namespace easyscript
