#include "disk/DiskImageContainer.h"

Expected<std::unique_ptr<DiskImageContainer>, QString>
DiskImageContainer::fromBytes(QByteArray bytes, DiskImage::Kind kind) {
    auto disk = DiskImage::fromBytes(std::move(bytes), kind);
    if (!disk)
        return unexpected(disk.error());
    return std::unique_ptr<DiskImageContainer>(new DiskImageContainer(std::move(*disk)));
}

DiskImageContainer::DiskImageContainer(DiskImage disk)
    : Container(QByteArray()), m_disk(std::move(disk)) {
    list();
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
