#pragma once

#include "document/GenericReader.h"

#include <QByteArrayView>
#include <optional>

// PaperClip documents (PaperClip III not told apart) as their one published layout gives them;
// no real file has confirmed it. 16 bytes $00 start the file, then the text in screen codes:
// $1F ends a line or paragraph, $70 and $1B are a double quote. A format command is $7A (or a
// colon at a line's start) and two letters: cn centring and ju justification on (1) and off
// (0), lm and rm the margins and sp the line spacing with their number, pg a page break, hd and
// ft the header and footer with their text up to the line's end, nx the next file of a chain.
// Single bytes turn bold ($6D/$7D), italics ($7C/$7E), superscript ($67/$65) and subscript
// ($6A/$74) on and off.
namespace paperclip {

// Where the text starts, after the 16 zero bytes; -1 when the bytes do not fit the layout: no
// 16 zero bytes, or no screen-code text after them. `isPrg`: the place says the file is a
// program, whose 16 zero bytes follow its load address (or, the address $0000, start with it).
qsizetype textStart(QByteArrayView bytes, bool isPrg);

// The document as the layout reads it, and the sentence that says so; nothing when the bytes
// do not fit the layout.
std::optional<generic::Read> read(QByteArrayView bytes, bool isPrg);

} // namespace paperclip
