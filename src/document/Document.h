#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

// A word processor's document as the readers find it and the renderers show it: pages in
// order, each a list of paragraphs made of styled runs and inline pictures, each paragraph
// with its ruler; a header and a footer; and what could not be read.

enum TextStyle : std::uint8_t {
    kUnderline = 0x80,
    kBold = 0x40,
    kReverse = 0x20,
    kItalic = 0x10,
    kOutline = 0x08,
    kSuperscript = 0x04,
    kSubscript = 0x02,
};

enum class Alignment : std::uint8_t { Left, Centre, Right, Justified };

struct Ruler {
    Alignment alignment = Alignment::Left;
    // Positions in the page's own units (geoWrite: pixels from the page's left edge).
    int leftMargin = 0;
    int rightMargin = 0;
    int firstLineIndent = 0;
    int spacingTenths = 10; // line spacing: 10 single, 15 one and a half, 20 double
    QList<int> tabStops;    // shared between the paragraphs of one ruler
    QList<int> decimalTabs; // those of the tab stops that align a number's decimal point
    bool operator==(const Ruler&) const = default;
};

// A run of text in one style; a run with a picture number holds no text and stands for the
// picture at that place. TAB stays '\t' in the text.
struct Run {
    QString text;
    std::uint8_t style = 0;
    int font = 0; // the word processor's font number; 0 its standard font
    int pointSize = 0;
    int picture = -1; // index into Document::pictures
    bool operator==(const Run&) const = default;
};

struct Paragraph {
    std::vector<Run> runs;
    Ruler ruler;
    // A format command line (SpeedScript's reverse letters, Word Writer's check-mark lines):
    // plain text shows it as it stands, the formatted outputs leave it out.
    bool formatLine = false;
    // Whether the word processor's paragraph mark ends it; false for a paragraph that the page's
    // or the text's end cut off first.
    bool endsWithMark = true;
    QString text() const;
    // Text added to the last run when it has that style, else as a new run of it.
    void append(QStringView text, std::uint8_t style = 0);
    bool operator==(const Paragraph&) const = default;
};

struct Page {
    std::vector<Paragraph> paragraphs;
    bool operator==(const Page&) const = default;
};

// A picture decoded to pixels: 1 bit a pixel, rows top to bottom, bit 7 of each byte the
// leftmost pixel, and one colour byte for each 8×8 card (high nibble the colour of set
// pixels, low nibble the colour of clear ones).
struct Picture {
    int width = 0; // pixels, a multiple of 8
    int height = 0;
    QByteArray bitmap; // width / 8 bytes a row
    QByteArray colors; // width / 8 × ⌈height / 8⌉ bytes, row of cards by row of cards
    bool pixel(int x, int y) const;
    // The colour number (0-15) of a pixel.
    int colorAt(int x, int y) const;
    // Every pixel's colour number, one byte a pixel, row by row: for a palette image writer.
    QByteArray paletteRows() const;
    bool operator==(const Picture&) const = default;
};

// The page as the document sets it up, in the units of its rulers (geoWrite: pixels); 0 where
// the document does not say.
struct PageSetup {
    int height = 0;         // the whole page, header and footer included
    int headerHeight = 0;   // the room the header takes at the page's top
    int footerHeight = 0;   // and the footer at its foot
    int firstNumber = 1;    // the number of the first page
    bool titlePage = false; // the first page shows neither header nor footer
    bool operator==(const PageSetup&) const = default;
};

struct Document {
    QString kind;      // what it was read as: "geoWrite V2.0 document", "SpeedScript document"
    int pageWidth = 0; // the width rulers are measured against; 0 when unknown
    PageSetup page;
    std::vector<Page> pages;
    std::vector<Paragraph> header;
    std::vector<Paragraph> footer;
    std::vector<Picture> pictures;
    // What was damaged or dropped while reading, one sentence each.
    QStringList dropped;
    // Characters that runs may view rather than own (a reader's whole record at once), kept
    // as long as the document; a run changed by its user owns its text from then on.
    std::vector<QString> texts;
    bool operator==(const Document&) const = default;
};
