/*
 * Gives typed access to a GEOS file held in memory by cutting fields out of the raw entry and info
 * bytes and writing them back in place, so those bytes stay the one copy of each field. The
 * structure byte decides whether the data or the record slots count as content, and both the block
 * count and the disk fault test follow it.
 */
#include "disk/GeosFile.h"

GeosFile::GeosFile() : records(kRecordSlots) {}

QByteArray GeosFile::name() const {
    QByteArray stored = entry.mid(kNameAt, kNameBytes);
    // Cut from the end only, so an $A0 inside the name stays.
    while (!stored.isEmpty() && std::uint8_t(stored.back()) == 0xA0)
        stored.chop(1);
    return stored;
}

GeosFile::Date GeosFile::date() const {
    return {byteAt(entry, kDateAt), byteAt(entry, kDateAt + 1), byteAt(entry, kDateAt + 2),
            byteAt(entry, kDateAt + 3), byteAt(entry, kDateAt + 4)};
}

int GeosFile::blocksOwned() const {
    // Rounds up to whole blocks: 254 bytes take 1, 255 take 2, and an empty chain still takes 1.
    const auto chain = [](qsizetype bytes) {
        return int(std::max<qsizetype>(1, (bytes + kBlockBytes - 1) / kBlockBytes));
    };
    if (!isVlir())
        return chain(data.size()) + 1;
    int owned = 2; // the index block and the info block
    for (const Record& slot : records)
        if (slot.state == Record::State::Data)
            owned += chain(slot.bytes.size());
    return owned;
}

void GeosFile::setName(QByteArrayView name) {
    for (int i = 0; i < kNameBytes; ++i)
        entry[kNameAt + i] = i < name.size() ? name[i] : char(0xA0);
}

void GeosFile::setDate(const Date& date) {
    const int fields[] = {date.year, date.month, date.day, date.hour, date.minute};
    for (int i = 0; i < 5; ++i)
        entry[kDateAt + i] = char(fields[i]);
}

// Low byte first, as blocks() reads it back: 300 is stored as $2C $01. Bits above the sixteenth
// are dropped.
void GeosFile::setBlocks(int blocks) {
    entry[kBlocksAt] = char(blocks & 0xFF);
    entry[kBlocksAt + 1] = char(blocks >> 8 & 0xFF);
}

void GeosFile::setInfoBytes(int at, QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size() && at - 2 + i < info.size(); ++i)
        info[at - 2 + i] = bytes[i];
}

QString GeosFile::diskFault() const {
    const QString damaged = QStringLiteral("The GEOS file is damaged: ");
    if (geosType() == 0)
        return damaged +
               QStringLiteral("its GEOS type is 0, which makes a disk take it for a plain file");
    if (!isVlir())
        return QString();
    // The first absent slot sets the end; an empty one does not. For slots data, absent, data, the
    // end is 1 and record 2 is the fault.
    int end = -1;
    for (int n = 0; n < int(records.size()); ++n) {
        if (records[n].state == Record::State::Absent && end < 0)
            end = n;
        else if (records[n].state == Record::State::Data && end >= 0)
            return damaged + QStringLiteral("record %1 holds data after the end of its records "
                                            "at record %2")
                                 .arg(n)
                                 .arg(end);
    }
    return QString();
}

QByteArray GeosFile::record(int n) const {
    return hasData(n) ? records[n].bytes : QByteArray();
}

QByteArray GeosFile::infoString(int at, int count) const {
    QByteArray field = infoBytes(at, count);
    const qsizetype end = field.indexOf('\0');
    // A field filled to its last byte has no zero and comes back whole.
    return end < 0 ? field : field.left(end);
}
