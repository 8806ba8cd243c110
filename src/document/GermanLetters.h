#pragma once

#include "document/Document.h"

#include <QString>

// German GEOS fonts put § Ä Ö Ü ä ö ü ß at @ [ \ ] { | } ~. Whether a document means them is a
// choice, made by the user or read from the text.
enum class GermanLetters { Automatic, Yes, No };

// Whether the text reads as German written with those positions: more of `{ | } ~` stand
// inside words ("f}r", "k|nnen", "Gr|~e", a closing "~" as in "da~") than any of the eight
// signs stand elsewhere.
bool looksGerman(const QString& text);

// The eight positions as the German letters.
QString germanLettersOf(const QString& text);

// Every run of the document, its header and footer given the German letters.
void applyGermanLetters(Document& document);

// The document's own words as one text, for telling whether it is German.
QString documentText(const Document& document);
