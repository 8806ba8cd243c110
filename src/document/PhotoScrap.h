#pragma once

#include "document/Document.h"

#include <QByteArrayView>
#include <QString>

// A GEOS photo scrap, as geoWrite keeps its pictures: width in cards, height in lines (word),
// then one compacted stream that gives the bitmap and after it one colour byte a card. Count
// bytes: $00-$7F the next byte that many times; $80-$DB that many less 128 bytes as they are;
// $DC-$FF a repeat count, then that many less 220 bytes of compacted data (of the first two
// forms) given repeat-count times.
struct DecodedPicture {
    Picture picture;
    QString damage; // empty when the stream gave every byte; else what was missing
};

DecodedPicture decodePhotoScrap(QByteArrayView scrap);

// The compacted stream for bytes, as runs and literal stretches (for writing scraps).
QByteArray compactPhotoData(QByteArrayView bytes);
