#pragma once

#include <QString>
#include <QStringView>

// German GEOS fonts put § Ä Ö Ü ä ö ü ß at @ [ \ ] { | } ~. Whether a document means them is a
// choice, made by the user or read from the text.
enum class GermanLetters { Automatic, Yes, No };

// The words of a text that the four lower positions `{ | } ~` (ä ö ü ß) touch, told apart by
// their shape. A German word holds them among its lower-case letters ("f}r", "g}ltiger",
// "}berschritten", "schlie~en", "Men}", "Gr|~e"); brackets and signs of a program or a list
// stand apart from words (a "{" alone, "[x]", "a | b"), which says nothing either way, or touch
// words in shapes no German word has ("{x}", "~mask", "x}", "MASK|BIT"). The text reads as
// German written with those positions when more words are German in shape than not.
// `@ [ \ ]` (§ Ä Ö Ü) stand as often before words in either language and are not counted.
struct GermanSigns {
    qsizetype germanWords = 0, otherWords = 0;
    GermanSigns& operator+=(const GermanSigns& more) {
        germanWords += more.germanWords;
        otherWords += more.otherWords;
        return *this;
    }
    bool looksGerman() const { return germanWords > otherWords; }
};
GermanSigns germanSignsOf(QStringView text);
// Whether any of the eight positions stands in the text.
bool holdsGermanPosition(QStringView text);

// The eight positions as the German letters.
QString germanLettersOf(const QString& text);
