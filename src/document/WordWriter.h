#pragma once

#include "base/Expected.h"
#include "document/Document.h"

#include <QByteArrayView>
#include <QString>

// Word Writer 3 to 6 documents: SEQ files of screen codes. The first byte tells the layout:
// $FF Word Writer 3 (255 tab bytes follow), $FE Word Writer 4 and later (a header up to its
// $00; Word Writer 5's is a run of $FF and ASCII digits), anything else the text itself. A line
// starting with the check mark ($7A) holds format commands; 212 is TAB, 254 a soft and 255 a
// hard return, 253 ends the text, 249-252 are fields of a form letter.
namespace wordwriter {

enum class Layout { Plain, Version3, Version4, Version5 };

// The layout the bytes start with; nothing when they are no Word Writer document.
std::optional<Layout> layoutOf(QByteArrayView seq);
QString layoutName(Layout layout); // "Word Writer 3"

Expected<Document, QString> read(QByteArrayView seq);

} // namespace wordwriter
