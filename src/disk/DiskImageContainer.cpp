#include "disk/DiskImageContainer.h"

Expected<std::unique_ptr<DiskImageContainer>, QString>
DiskImageContainer::fromBytes(QByteArray bytes, DiskImage::Kind kind) {
    auto disk = DiskImage::fromBytes(std::move(bytes), kind);
    if (!disk)
        return unexpected(disk.error());
    return std::unique_ptr<DiskImageContainer>(new DiskImageContainer(std::move(*disk), kind));
}

DiskImageContainer::DiskImageContainer(DiskImage disk, DiskImage::Kind kind)
    : Container(QByteArray()), m_disk(std::move(disk)), m_kind(kind) {
    list();
}

std::optional<Container::Header> DiskImageContainer::header() const {
    // Where each drive keeps the disk's name, ID and DOS type in its header sector.
    struct Place {
        int track, name, id, dosType;
    };
    Place place{18, 0x90, 0xa2, 0xa5};
    if (m_kind == DiskImage::Kind::D81)
        place = {40, 0x04, 0x16, 0x19};
    else if (m_kind == DiskImage::Kind::D80 || m_kind == DiskImage::Kind::D82)
        place = {39, 0x06, 0x18, 0x1b};
    const auto geometry = DriveGeometry::of(m_kind, m_bytes.size());
    if (!geometry)
        return std::nullopt;
    const QByteArray sector =
        m_bytes.mid(geometry->offsetOf(place.track, 0), DriveGeometry::kSectorBytes);
    Header header;
    header.name = sector.mid(place.name, 16);
    while (header.name.endsWith('\xa0'))
        header.name.chop(1);
    header.id = sector.mid(place.id, 2);
    header.dosType = sector.mid(place.dosType, 2);
    return header;
}

void DiskImageContainer::list() {
    m_bytes = m_disk.bytes();
    m_files.clear();
    auto files = m_disk.files();
    if (!files) {
        setListingFault(files.error());
        setListedEntries({});
        return;
    }
    setListingFault(QString());
    m_files = std::move(*files);
    QList<Entry> entries;
    entries.reserve(m_files.size());
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const DiskImage::Entry& file = m_files[i];
        Entry entry;
        entry.name = file.name;
        entry.type = file.type;
        entry.blocks = file.blocks;
        entry.listedName = file.listedName;
        entry.index = int(i);
        entries.append(entry);
    }
    setListedEntries(std::move(entries));
}

Expected<QByteArray, QString> DiskImageContainer::readable(const Entry& entry) const {
    return m_disk.read(m_files.at(entry.index));
}

Expected<void, QString> DiskImageContainer::write(const QByteArray& name, int type,
                                                  QByteArrayView data) {
    auto written = m_disk.write(name, type, data);
    if (written)
        list();
    return written;
}

Expected<void, QString> DiskImageContainer::writeNamed(const QString& listedName,
                                                       QByteArrayView data) {
    auto written = m_disk.write(listedName, data);
    if (written)
        list();
    return written;
}
