#pragma once

#include "ByteLists.h"
#include "disk/CvtFile.h"
#include "disk/GeosFile.h"

#include <QByteArray>
#include <QByteArrayView>

// A geoWrite document's GEOS file of that name and class ("Write Image V2.1"), every record
// empty, for a test to put its pages and pictures in.
inline GeosFile emptyGeoWrite(QByteArrayView name, QByteArrayView className) {
    GeosFile file;
    file.setCbmType(0x83);
    file.setStructure(GeosFile::Vlir);
    file.setGeosType(7);
    file.setName(name);
    file.setInfoBytes(GeosFile::kClassAt, className);
    for (GeosFile::Record& slot : file.records)
        slot.state = GeosFile::Record::State::Empty;
    return file;
}

// A geoWrite V2.1 document of one page: a line of text and a picture of one 8x8 card, a photo
// scrap whose every count form is used.
inline QByteArray pictureDocument() {
    GeosFile file = emptyGeoWrite("Picture", "Write Image V2.1");
    QByteArray ruler = bytes({0x11, 16, 0, 0x90, 1});
    for (int tab = 0; tab < 8; ++tab)
        ruler += bytes({0x90, 1});
    ruler += bytes({0, 0, 0, 0xAA, 0xBB, 0xCC});
    const QByteArray page =
        ruler + bytes({0x17, 9, 0, 0}) + "Look:" + bytes({0x10, 1, 8, 0, 64}) + "\r";
    file.records[0] = {GeosFile::Record::State::Data, page + QByteArray(1, '\0')};
    file.records[64] = {GeosFile::Record::State::Data, bytes({1, 8, 0, 0x03, 0xFF, 0x82, 0x81, 0x42,
                                                              0xDE, 0x02, 0x01, 0x18, 0x02, 0x3C})};
    return cvt::build(file);
}
