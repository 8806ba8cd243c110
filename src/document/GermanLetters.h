#pragma once

#include <QString>
#include <QStringView>

// German GEOS fonts put § Ä Ö Ü ä ö ü ß at @ [ \ ] { | } ~. Whether a document means them is a
// choice, made by the user or read from the text.
enum class GermanLetters { Automatic, Yes, No };

// How many of the eight signs stand inside words of a text and how many elsewhere. The text
// reads as German written with those positions when more of `{ | } ~` stand inside words
// ("f}r", "k|nnen", "Gr|~e", a closing "~" as in "da~") than any of the eight stand elsewhere.
struct GermanSigns {
    qsizetype inWords = 0, elsewhere = 0;
    GermanSigns& operator+=(const GermanSigns& more) {
        inWords += more.inWords;
        elsewhere += more.elsewhere;
        return *this;
    }
    bool looksGerman() const { return inWords > elsewhere; }
};
GermanSigns germanSignsOf(QStringView text);
// Whether any of the eight positions stands in the text.
bool holdsGermanPosition(QStringView text);

// The eight positions as the German letters.
QString germanLettersOf(const QString& text);
