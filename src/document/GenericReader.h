#pragma once

#include "base/Expected.h"
#include "document/Document.h"

#include <QByteArrayView>
#include <QString>

// Word processors whose layout is not known (Fleet System, Pocket Writer, and PaperClip and Bank
// Street Writer files that do not fit their published layouts): the text told apart by its
// bytes as screen codes or PETSCII, the byte that ends its paragraphs found, and every other
// code shown in the {names} notation.
namespace generic {

struct Read {
    Document document;
    // What was assumed: "read as screen-code text; its paragraphs end at {$1f} and its format
    // codes are shown as {names}".
    QString assumption;
};

// `isPrg`: the file is a program, whose two-byte load address is dropped. Bytes that are text
// in neither form are refused with the reason.
Expected<Read, QString> read(QByteArrayView bytes, bool isPrg);

} // namespace generic
