#pragma once

#include "base/Expected.h"
#include "document/Document.h"

#include <QByteArrayView>
#include <QString>

// SpeedScript documents: a PRG of screen codes (its load address ignored), screen code 31 the
// return mark ending a paragraph. A reverse letter at a paragraph's start begins a line of
// format commands; inside text a reverse c centres the line, e sets it flush right, u turns
// underline on and off and # stands for the page number; other reverse characters are printer
// codes, left out.
namespace speedscript {

constexpr std::uint8_t kReturnMark = 31;

// `isPrg`: the file is a program, as SpeedScript saves its documents, and its first two bytes
// are the load address; else every byte is text.
Expected<Document, QString> read(QByteArrayView bytes, bool isPrg);

// Whether the bytes read as a SpeedScript document: screen-code text with return marks and no
// byte a screen-code text would not hold after the first two, which a program's load address
// may take.
bool looksLike(QByteArrayView prg);

} // namespace speedscript
