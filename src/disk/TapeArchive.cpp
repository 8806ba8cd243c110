#include "disk/TapeArchive.h"

#include "disk/CommodoreNames.h"

#include <algorithm>

namespace {
int word(const QByteArray& bytes, qsizetype at) {
    return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
}

qint64 longWord(const QByteArray& bytes, qsizetype at) {
    return qint64(word(bytes, at)) | qint64(word(bytes, at + 2)) << 16;
}

// A name without the blanks or $A0 bytes that pad it, in the room it takes.
QByteArray unpadded(QByteArrayView name) {
    while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\xa0'))
        name.chop(1);
    return name.toByteArray();
}

// The type of a directory entry's 1541 type byte. A tape's files are programs: bytes that name
// no disk type, such as the $01 many archives carry, are PRG files.
int typeOf(std::uint8_t code) {
    const int low = code & 7;
    if ((code & 0x80) && low >= Container::Seq && low <= Container::Rel)
        return low;
    return Container::Prg;
}

QString damaged(const QString& what) {
    return QStringLiteral("The T64 tape archive is damaged: ") + what;
}

// The warning of a file whose load and end addresses do not fit the archive: the size read.
QString addressesWarning(int load, int end, qint64 room, bool last) {
    const QString hex = QStringLiteral("$%1");
    return QStringLiteral("its load and end addresses (%1, %2) do not fit the archive; the %3 "
                          "bytes up to %4 were read")
        .arg(hex.arg(load, 4, 16, QLatin1Char('0')), hex.arg(end, 4, 16, QLatin1Char('0')))
        .arg(room)
        .arg(last ? QStringLiteral("the archive's end") : QStringLiteral("the next file's data"));
}

enum { FreeEntry = 0, FileEntry = 1, SnapshotEntry = 3 };
} // namespace

Expected<std::unique_ptr<TapeArchive>, QString> TapeArchive::fromBytes(QByteArray bytes) {
    if (bytes.size() < kHeaderBytes || !bytes.startsWith("C64"))
        return unexpected(QStringLiteral("This is no T64 tape archive: it does not start with the "
                                         "64-byte header that begins \"C64\""));
    // The directory holds the larger of the two counts; a "used" count of 0 is common.
    const int entrySlots = std::max(word(bytes, 0x22), word(bytes, 0x24));
    const qint64 directoryEnd = kHeaderBytes + qint64(entrySlots) * kEntryBytes;
    if (directoryEnd > bytes.size())
        return unexpected(damaged(QStringLiteral("its directory of %1 entries runs past the end of "
                                                 "the archive's %2 bytes")
                                      .arg(entrySlots)
                                      .arg(bytes.size())));
    std::unique_ptr<TapeArchive> archive(new TapeArchive(std::move(bytes)));
    const QByteArray& data = archive->m_bytes;

    // Where each entry's data start, so that a file's room ends at the next file's data.
    QList<qint64> starts;
    for (int i = 0; i < entrySlots; ++i) {
        const qsizetype at = kHeaderBytes + qsizetype(i) * kEntryBytes;
        if (data[at] != FreeEntry)
            starts.append(longWord(data, at + 8));
    }
    std::sort(starts.begin(), starts.end());

    QList<Entry> entries;
    entries.reserve(starts.size());
    archive->m_places.reserve(starts.size());
    for (int i = 0; i < entrySlots; ++i) {
        const qsizetype at = kHeaderBytes + qsizetype(i) * kEntryBytes;
        const std::uint8_t kind = std::uint8_t(data[at]);
        if (kind == FreeEntry)
            continue;
        Entry entry;
        entry.name = unpadded(QByteArrayView(data).sliced(at + 0x10, 16));
        entry.type =
            kind == SnapshotEntry ? commodoreNames::Snapshot : typeOf(std::uint8_t(data[at + 1]));
        Place place;
        place.load = word(data, at + 2);
        place.offset = quint32(longWord(data, at + 8));
        const int end = word(data, at + 4);
        // An end of 0 is the top of memory.
        const qint64 fromAddresses = (end == 0 ? 0x10000 : end) - place.load;
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), place.offset);
        // A next file said to start past the end does not widen this one's room.
        const qint64 limit =
            next == starts.cend() ? data.size() : std::min<qint64>(*next, data.size());
        if (kind == SnapshotEntry) {
            entry.refusal =
                QStringLiteral("%1 is a memory snapshot, not a file")
                    .arg(commodoreNames::listedNameOf(entry.name, commodoreNames::Snapshot));
        } else if (kind != FileEntry) {
            entry.refusal = QStringLiteral("The tape archive's entry %1 is of the unknown type %2")
                                .arg(i + 1)
                                .arg(kind);
        } else if (place.offset < directoryEnd || place.offset > data.size()) {
            entry.refusal = damaged(QStringLiteral("the data of %1 are said to start at byte %2, "
                                                   "outside the %3 bytes after the directory")
                                        .arg(commodoreNames::listedNameOf(entry.name, entry.type))
                                        .arg(place.offset)
                                        .arg(data.size() - directoryEnd));
        } else {
            // Addresses that fit are right, padding may follow; else the bytes that are there,
            // and the reader is told that the size is a guess.
            const qint64 room = limit - place.offset;
            const bool fits = fromAddresses > 0 && fromAddresses <= room;
            if (!fits)
                entry.warning = addressesWarning(place.load, end, room, limit == data.size());
            entry.size = (fits ? fromAddresses : room) + (entry.type == Prg ? 2 : 0);
        }
        entries.append(entry);
        archive->m_places.append(place);
    }
    archive->setEntries(std::move(entries));
    return archive;
}

QString TapeArchive::writeRefusal() const {
    return QStringLiteral("A T64 tape archive is not written: tapes are archives of programs, so "
                          "it is read only");
}

Expected<void, QString> TapeArchive::write(const QByteArray&, int, QByteArrayView) {
    return unexpected(writeRefusal());
}

QByteArray TapeArchive::tapeName() const {
    return unpadded(m_bytes.mid(0x28, 24));
}

int TapeArchive::loadAddress(const Entry& entry) const {
    return m_places.at(entry.index).load;
}

qint64 TapeArchive::dataOffset(const Entry& entry) const {
    return m_places.at(entry.index).offset;
}

Expected<QByteArray, QString> TapeArchive::readable(const Entry& entry) const {
    // A program's bytes begin with its load address, as on a disk.
    const Place& place = m_places.at(entry.index);
    const Entry& listed = entries().at(entry.index);
    const qint64 addressBytes = listed.type == Prg ? 2 : 0;
    QByteArray file;
    file.reserve(listed.size);
    if (addressBytes > 0) {
        file.append(char(place.load & 0xFF));
        file.append(char(place.load >> 8));
    }
    file.append(m_bytes.constData() + place.offset, listed.size - addressBytes);
    return file;
}
