#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Making documents from UTF-8 text: line feeds end paragraphs, a form feed starts a new page.
struct MakeOptions {
    // Read **bold**, *italic* and <u>underline</u> as styles (a backslash keeps the next sign
    // as it is).
    bool markdown = false;
    // The character that stands for any the document cannot hold; none: such text is refused.
    std::optional<QChar> replacement;
    // geoWrite: write § Ä Ö Ü ä ö ü ß at German GEOS's positions (which then hold no brackets).
    bool germanLetters = false;
    QByteArray name = "TEXT"; // the GEOS file's name, up to 16 characters
    GeosFile::Date date;      // the GEOS file's date
    int loadAddress = 0x2000; // SpeedScript: the PRG's load address, which it ignores
    // A picture: spread each pixel's difference from the C64's colours over its neighbours.
    bool dither = false;
};

// Why a text cannot be made into the document.
struct MakeRefusal {
    int line = 0, column = 0; // both from 1; 0 when the refusal has no place
    QString what;
    QString text() const;
};

// A geoWrite V2.1 document: pages split by size below 7,000 bytes, at most 61 of them, and the
// repagination bit left clear, so geoWrite lays the pages out anew when it opens the file.
Expected<GeosFile, MakeRefusal> makeGeoWrite(const QString& text, const MakeOptions& options = {});

// What a maker left out of a text it made, for its caller to say.
struct MadeNotes {
    int plainRuns = 0; // runs of bold or italic written plain
};

// A SpeedScript document: a PRG of screen codes, the return mark ending each paragraph; with
// Markdown, <u>underline</u> becomes SpeedScript's underline toggle and bold and italic are
// left out (SpeedScript has neither), counted in `notes`.
Expected<QByteArray, MakeRefusal>
makeSpeedScript(const QString& text, const MakeOptions& options = {}, MadeNotes* notes = nullptr);
