#pragma once

#include "document/Document.h"
#include "document/FontBook.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// A document laid out on its pages as geoWrite lays it out: each line broken where the fonts'
// widths make it full, at the last blank or tab before the right margin (a word longer than the
// line at the character that does not fit), placed by its ruler's margins, first-line indent,
// tab stops and justification, each line as high as its tallest face plus two pixels, times
// the ruler's spacing. Every page record starts a page; lines that do not fit the room between
// header and footer go on to a page after it. Positions are the document's pixels, the page's
// top left corner (0, 0). A pure model: every output draws or writes from it.
namespace layout {

constexpr int kDefaultWidth = 480;  // for a document that names no width
constexpr int kDefaultHeight = 752; // and no page height: geoWrite's own for a letter page
constexpr int kLineGap = 2;         // the pixels a line holds below its tallest face

// Characters of one face and style in a row: drawn from their font's strike or the stand-in.
struct GlyphRun {
    int x = 0;        // the first character's left edge
    int baseline = 0; // the page's row the baseline lies on
    int width = 0;    // from x to where the pen ends
    FontKey font;
    std::uint8_t style = 0;
    bool standIn = false;
    bool afterTab = false;    // a TAB stands before it on its line
    QString text;             // as the document holds it
    std::vector<int> offsets; // each character's left edge from x
};

struct PlacedPicture {
    int x = 0, y = 0;
    int picture = 0; // into Document::pictures
};

struct Line {
    int top = 0;
    int height = 0;
    int baseline = 0;  // the page's row of the baseline
    int paragraph = 0; // the paragraph of its part (page, header or footer) it belongs to
    bool endsParagraph = false;
    std::vector<GlyphRun> runs;
    std::vector<PlacedPicture> pictures;
    // The line's characters as the document holds them, a TAB as '\t'.
    QString text() const;
};

struct Page {
    int width = 0;
    int height = 0;
    int number = 1;         // as the header's and footer's PAGE shows it
    int record = 0;         // the document's page this one holds lines of
    bool continued = false; // it holds what did not fit the page before it
    std::vector<Line> header;
    std::vector<Line> body;
    std::vector<Line> footer;
};

struct DocumentLayout {
    std::vector<Page> pages;
    // The font words drawn in the stand-in face, each once, in order.
    std::vector<FontKey> standIns;
};

// The font word a run of text is laid out in: its font at its point size, the system font's
// size when the run names none.
FontKey keyOf(const Run& run);

DocumentLayout layOut(const Document& document, const FontBook& fonts);
// The same pages handed to `take` one at a time as each is whole, so that no more than one is
// held; the font words drawn in the stand-in face, each once, in order.
std::vector<FontKey> layOutEach(const Document& document, const FontBook& fonts,
                                const std::function<void(Page&)>& take);

// What the status says of the stand-ins: "drawn in DejaVu Sans Mono in place of: the system
// font at 9 pt, font 129 at 10 pt"; empty when there were none.
QString standInNote(const std::vector<FontKey>& standIns, const FontBook& fonts);
inline QString standInNote(const DocumentLayout& layout, const FontBook& fonts) {
    return standInNote(layout.standIns, fonts);
}

// The header's and footer's text on a page: each word PAGE (or German SEITE) as the number.
std::vector<Paragraph> numbered(const std::vector<Paragraph>& paragraphs, int number);

} // namespace layout
