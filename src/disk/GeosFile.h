#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// A GEOS file as a value: the 30 bytes of its directory entry (the slot's bytes 2-31), its info
// block (the 254 bytes after the block's link), and its data: a sequential file's bytes, or a
// VLIR file's 127 record slots, each absent, empty or holding bytes. No disk positions: the
// track/sector fields of the entry are kept as they came and mean nothing here.
class GeosFile {
public:
    static constexpr int kEntryBytes = 30;
    static constexpr int kInfoBytes = 254;
    static constexpr int kRecordSlots = 127;
    static constexpr int kBlockBytes = 254; // the data bytes of one block

    // Offsets inside the entry's 30 bytes.
    static constexpr int kCbmTypeAt = 0, kNameAt = 3, kNameBytes = 16, kStructureAt = 21,
                         kGeosTypeAt = 22, kDateAt = 23, kBlocksAt = 28;
    // Offsets inside the info block as the sector numbers them; the value holds them 2 lower.
    static constexpr int kIconAt = 0x05, kIconBytes = 63, kInfoCbmTypeAt = 0x44,
                         kInfoGeosTypeAt = 0x45, kInfoStructureAt = 0x46, kLoadAt = 0x47,
                         kEndAt = 0x49, kStartAt = 0x4B, kClassAt = 0x4D, kAuthorAt = 0x61,
                         kParentAt = 0x75, kStringBytes = 20, kPrivateAt = 0x89, kPrivateBytes = 23,
                         kDescriptionAt = 0xA0, kDescriptionBytes = 96;

    enum Structure : std::uint8_t { Sequential = 0, Vlir = 1 };

    struct Record {
        enum class State : std::uint8_t { Absent, Empty, Data };
        State state = State::Absent;
        QByteArray bytes; // Data only; a chain of one block may hold no byte
        bool operator==(const Record&) const = default;
    };

    struct Date {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0; // year as stored, two digits
        bool operator==(const Date&) const = default;
    };

    GeosFile();

    QByteArray entry = QByteArray(kEntryBytes, '\0');
    QByteArray info = QByteArray(kInfoBytes, '\0');
    QByteArray data;             // a sequential file's bytes
    std::vector<Record> records; // a VLIR file's slots, always kRecordSlots

    // The entry's fields.
    int cbmType() const { return byteAt(entry, kCbmTypeAt); }
    int structure() const { return byteAt(entry, kStructureAt); }
    bool isVlir() const { return structure() == Vlir; }
    int geosType() const { return byteAt(entry, kGeosTypeAt); }
    // The name as stored, its $A0 padding cut.
    QByteArray name() const;
    Date date() const;
    // The block count the entry states.
    int blocks() const { return byteAt(entry, kBlocksAt) | byteAt(entry, kBlocksAt + 1) << 8; }
    // The blocks the file owns: every record chain, the index block of a VLIR file and the info
    // block.
    int blocksOwned() const;

    void setCbmType(int type) { entry[kCbmTypeAt] = char(type); }
    void setStructure(Structure s) { entry[kStructureAt] = char(s); }
    void setGeosType(int type) { entry[kGeosTypeAt] = char(type); }
    // Up to 16 bytes, padded with $A0.
    void setName(QByteArrayView name);
    void setDate(const Date& date);
    void setBlocks(int blocks);

    // The info block's fields; strings up to their first zero.
    QByteArray icon() const { return infoBytes(kIconAt, kIconBytes); }
    QByteArray className() const { return infoString(kClassAt, kStringBytes); }
    QByteArray author() const { return infoString(kAuthorAt, kStringBytes); }
    QByteArray parentClass() const { return infoString(kParentAt, kStringBytes); }
    QByteArray description() const { return infoString(kDescriptionAt, kDescriptionBytes); }
    QByteArray privateBytes() const { return infoBytes(kPrivateAt, kPrivateBytes); }
    int infoWord(int at) const { return infoByte(at) | infoByte(at + 1) << 8; }
    int infoByte(int at) const { return byteAt(info, at - 2); }
    void setInfoByte(int at, int value) { info[at - 2] = char(value); }
    // Bytes written from the sector offset `at` on, cut at the info block's end.
    void setInfoBytes(int at, QByteArrayView bytes);

    // What keeps a disk from holding this as the GEOS file it is, said as the reason; empty when
    // nothing does. A disk takes a file of GEOS type 0 for a plain one, and its record index
    // ends at the first absent record, so that a record after it would be lost.
    QString diskFault() const;

    // A record slot's bytes, empty for an absent or empty slot or one out of range.
    QByteArray record(int n) const;
    bool hasData(int n) const {
        return n >= 0 && n < int(records.size()) && records[n].state == Record::State::Data;
    }

    bool operator==(const GeosFile&) const = default;

private:
    static int byteAt(const QByteArray& bytes, int at) {
        return at >= 0 && at < bytes.size() ? std::uint8_t(bytes[at]) : 0;
    }
    QByteArray infoBytes(int at, int count) const { return info.mid(at - 2, count); }
    QByteArray infoString(int at, int count) const;
};
