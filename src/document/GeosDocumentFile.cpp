#include "document/GeosDocumentFile.h"

GeosFile newGeosDocument(const QByteArray& name, const GeosFile::Date& date, QByteArrayView icon,
                         QByteArrayView className, QByteArrayView parentClass) {
    GeosFile file;
    file.setCbmType(0x83);
    file.setStructure(GeosFile::Vlir);
    file.setGeosType(7);
    file.setName(name.left(GeosFile::kNameBytes));
    file.setDate(date);
    for (GeosFile::Record& slot : file.records)
        slot.state = GeosFile::Record::State::Empty;
    // The icon's width in bytes and its height, its 63 bytes stored as they are; the entry's
    // type, GEOS type and structure again; load address 0, end $FFFF and start 0.
    file.setInfoBytes(0x02, QByteArray("\x03\x15\xBF", 3));
    file.setInfoBytes(GeosFile::kIconAt, icon);
    file.setInfoBytes(GeosFile::kInfoCbmTypeAt, QByteArray("\x83\x07\x01", 3));
    file.setInfoBytes(GeosFile::kLoadAt, QByteArray("\x00\x00\xFF\xFF\x00\x00", 6));
    file.setInfoBytes(GeosFile::kClassAt, className);
    file.setInfoBytes(GeosFile::kParentAt, parentClass);
    return file;
}
