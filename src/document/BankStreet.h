#pragma once

#include "document/GenericReader.h"

#include <QByteArrayView>
#include <optional>

// Bank Street Writer (C64) documents as their one published layout gives them; no real file
// has confirmed it. The file starts with the load address $8000 (00 80), the text is PETSCII
// ($41-$5A lower case, $C1-$DA upper case), $8E is a hard space, $03, $F4, $F7 and $F9 are
// emphasis of a kind not given, two $00 bytes end the text and a single $00 is dropped. The
// layout does not give the paragraph end: CR is taken for it.
namespace bankstreet {

// Whether the bytes fit the layout: its load address, then PETSCII text up to its end. The
// load address is the file's first two bytes at any place, as the layout names the file's
// bytes; a program's place drops them as its address.
bool fits(QByteArrayView bytes);

// The document as the layout reads it, and the sentence that says so; nothing when the bytes
// do not fit the layout. `isPrg`: the place says the file is a program.
std::optional<generic::Read> read(QByteArrayView bytes, bool isPrg);

} // namespace bankstreet
