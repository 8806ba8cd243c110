#pragma once

#include "document/Document.h"
#include "document/FontBook.h"
#include "io/Location.h"

#include <QString>
#include <QStringList>

#include <set>

class FileLayer;

// Where a document's GEOS fonts are found: on the disk the document is on (every GEOS font
// entry of the image), or beside it (the CVT files of its folder), and then in a place the user
// names: a folder of CVT files or a disk image. The first font of an id found keeps it; a later
// one of the same id adds only point sizes the first lacks.
struct FoundFonts {
    FontBook book;
    // What kept a font that the document names from being read whole, one sentence each.
    QStringList notes;
};

// The ids of the fonts a document's runs name, the system font (id 0) left out.
std::set<int> fontIdsOf(const Document& document);

// The fonts of the ids wanted, from the document's own place and then from `more` (a folder
// or a disk image; none when empty). A place that cannot be read adds nothing and is noted.
FoundFonts findFonts(FileLayer& files, const Location& document, const QString& more,
                     const std::set<int>& wanted);
