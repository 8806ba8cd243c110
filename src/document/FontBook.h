#pragma once

#include "document/GeosFont.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// The GEOS fonts a document is laid out with, by their id, and the face each of its font words
// is drawn in: the font's strike at that point size, or, for the system font (id 0, which lives
// in GEOS itself and on no disk) and any font or size not found, a stand-in face at that size.
//
// The stand-in is DejaVu Sans Mono, which the program depends on already. Being monospaced,
// every character of it is as wide as every other, a fixed share of its size: the layout knows
// its widths without reading the face, so that a command that lays out a document without
// drawing it loads no GUI library, and the drawing places each character where the layout did.

namespace standIn {

extern const char* const kFamily;
// The face's advance is 1233 units of its 2048 to the em, the same for every character, and
// its descent 483 units: rounded to pixels at a size of n pixels.
int advance(int pointSize);
int descent(int pointSize);

} // namespace standIn

// A font word's two parts: `id << 6 | pointSize`.
struct FontKey {
    int id = 0;
    int pointSize = 9;
    auto operator<=>(const FontKey&) const = default;
};
constexpr FontKey kSystemFont{0, 9};

// The face one font word is laid out and drawn in, with its style.
struct Face {
    const geosfont::Strike* strike = nullptr; // null: the stand-in face
    int pointSize = 9;
    int height = 9;   // rows
    int baseline = 6; // the baseline's row from the top row 0
    std::uint8_t style = 0;

    bool standIn() const { return strike == nullptr; }
    // The pixels the pen moves on after a character, its style's own included: bold widens a
    // character by one pixel, outline by two.
    int advance(QChar c) const;
    // The rows above the baseline and the baseline's own, and those below it, outline's extra
    // row on each side included.
    int ascent() const;
    int descent() const;
};

// The code a character has in a GEOS font: $20-$7E as they are, and the German letters at the
// positions German GEOS fonts put them (§ Ä Ö Ü ä ö ü ß at @ [ \ ] { | } ~); '?' for any other.
std::uint8_t geosCodeOf(QChar c);

class FontBook {
public:
    // A font of an id held already adds only the sizes it lacks: the first found wins.
    void add(geosfont::Font font);
    const geosfont::Font* font(int id) const;
    bool holds(const FontKey& key) const { return strike(key) != nullptr; }
    const geosfont::Strike* strike(const FontKey& key) const;
    // The face of a font word in a style; the system font and what the book lacks stand in.
    Face faceOf(const FontKey& key, std::uint8_t style) const;
    // How the status names a font word that was stood in for: "the system font at 9 pt",
    // "font 129 (81'Assembler) at 10 pt" when the font is held without that size, "font 129
    // at 10 pt".
    QString nameOf(const FontKey& key) const;
    // The ids held, in order.
    std::vector<int> ids() const;

private:
    std::map<int, geosfont::Font> m_fonts;
};
