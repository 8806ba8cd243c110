#pragma once

#include "base/Expected.h"
#include "convert/PetsciiOfUnicode.h"
#include "io/FileRefusal.h"
#include "io/Location.h"

#include <QByteArray>
#include <vector>

class FileLayer;

// The stand-in written for a character with no PETSCII form when a text file is opened.
constexpr char32_t kUnicodeStandIn = U'?';

// A UTF-8 text file read into PETSCII for the PETSCII pane: its first buffer of PETSCII, in the
// set that keeps more of its characters, and what had no PETSCII form and became the stand-in.
struct UnicodeDocument {
    QByteArray petscii;
    CharSet set = CharSet::UpperGraphics;
    std::vector<ReplacedCharacter> replaced;
    // Only the start of a longer text was taken.
    bool truncated = false;
};

// Reads the file and turns its text into PETSCII; a file that is no UTF-8 text is refused with
// the place of its first fault.
Expected<UnicodeDocument, FileRefusal> openUnicodeText(FileLayer& files, const Location& where);
