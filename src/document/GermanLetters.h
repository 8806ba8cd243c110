#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// German GEOS fonts put § Ä Ö Ü ä ö ü ß at @ [ \ ] { | } ~. Whether a document means them is a
// choice, made by the user or read from the text.
enum class GermanLetters { Automatic, Yes, No };

// Whether the text reads as German written with those positions: more of `{ | } ~` stand
// inside words ("f}r", "k|nnen", "Gr|~e", a closing "~" as in "da~") than any of the eight
// signs stand elsewhere.
bool looksGerman(const QString& text);

// The same count in parts: how many of the signs stand inside words and how many elsewhere.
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
// Of ASCII text as a document stores it, its other bytes taken as no letters.
GermanSigns germanSignsOf(QByteArrayView text);

// The eight positions as the German letters.
QString germanLettersOf(const QString& text);
