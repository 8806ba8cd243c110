/*
 * Turns a disk image's directory into container entries and sends reads and writes back to the
 * image. The disk object holds the authoritative bytes; the container's byte copy, its file list
 * and its entries are derived from it by one listing step, which runs at construction and after
 * every successful write. An entry's index is its position in the file list, and reads use it to
 * get back to the directory entry. GEOS files take a separate path: their class or font label is
 * worked out while listing, and their content is read as a CVT.
 */
#include "disk/DiskImageContainer.h"

#include "disk/CvtFile.h"
#include "disk/FileStructure.h"

#include <QStringList>

#include <set>

namespace {
bool isGeos(const DiskImage::Entry& file) {
    return file.structure == DiskImage::Structure::GeosSequential ||
           file.structure == DiskImage::Structure::GeosRecords;
}

// The label a GEOS class is shown by: the known applications' documents by their name
// ("Write Image V2.1" is a "geoWrite document V2.1"), any other class as it is written.
QString geosClassLabel(const QByteArray& stored) {
    const QString name = QString::fromLatin1(stored).trimmed();
    static const std::pair<const char*, const char*> known[] = {
        {"Write Image ", "geoWrite document "},
        {"Paint Image ", "geoPaint document "},
    };
    // Only the prefix is swapped, so what follows it, such as "V2.1", is kept as stored.
    for (const auto& [prefix, label] : known)
        if (name.startsWith(QLatin1String(prefix)))
            return QLatin1String(label) + name.mid(qsizetype(qstrlen(prefix)));
    return name;
}

// A GEOS font (GEOS type 8, records) by its id and the point sizes its info block lists at $82,
// one word each, id << 6 | size, which name exactly the records it holds: "GEOS font, id 173:
// 10, 12 and 24 pt".
constexpr int kFontType = 8, kFontIdAt = 0x80, kFontSizesAt = 0x82, kFontSizeWords = 15;
std::optional<QString> fontLabel(const GeosFile& head) {
    if (head.geosType() != kFontType || !head.isVlir())
        return std::nullopt;
    const int id = head.infoWord(kFontIdAt);
    std::set<int> sizes;
    // A word counts only if its upper bits repeat the font's id and its low six bits are not 0.
    // With id 173, the word 11082 is 173 * 64 + 10 and gives 10 points; a zero word is skipped.
    // The set sorts the sizes and drops duplicates.
    for (int n = 0; n < kFontSizeWords; ++n) {
        const int word = head.infoWord(kFontSizesAt + 2 * n);
        if (word >> 6 == id && (word & 63) > 0)
            sizes.insert(word & 63);
    }
    QStringList points;
    for (const int size : sizes)
        points << QString::number(size);
    QString label = QStringLiteral("GEOS font, id %1").arg(id);
    if (points.isEmpty())
        return label;
    // The last size is taken off first because it is joined by "and" instead of a comma; a single
    // size then stands alone, as in "12 pt".
    const QString last = points.takeLast();
    return label + QStringLiteral(": ") +
           (points.isEmpty() ? last
                             : points.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last) +
           QStringLiteral(" pt");
}
} // namespace

Expected<std::unique_ptr<DiskImageContainer>, QString>
DiskImageContainer::fromBytes(QByteArray bytes, DiskImage::Kind kind) {
    auto disk = DiskImage::fromBytes(std::move(bytes), kind);
    if (!disk)
        return unexpected(disk.error());
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<DiskImageContainer>(new DiskImageContainer(std::move(*disk)));
}

DiskImageContainer::DiskImageContainer(DiskImage disk)
    : Container(QByteArray()), m_disk(std::move(disk)) {
    // The base class starts with no bytes; this fills them in and needs m_disk to be initialised
    // already.
    list();
}

std::optional<Container::Header> DiskImageContainer::header() const {
    // Where the drive keeps the disk's name, ID and DOS type in its header sector.
    const DriveGeometry& geometry = m_disk.geometry();
    const DiskGeometry::Header& place = geometry.row().header;
    const QByteArray sector =
        m_bytes.mid(geometry.offsetOf(place.track, 0), DriveGeometry::kSectorBytes);
    Header header;
    header.name = sector.mid(place.name, 16);
    // Only trailing $A0 padding is removed; one inside the name stays.
    while (header.name.endsWith('\xa0'))
        header.name.chop(1);
    header.id = sector.mid(place.id, 2);
    header.dosType = sector.mid(place.dosType, 2);
    return header;
}

// Must run after every change to m_disk, or the bytes and entries would describe the old image. On
// a damaged directory both lists end up empty and the fault is set, while the bytes are still
// updated.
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
    const DosDirectory directory(m_disk.bytes(), m_disk.geometry());
    // The position becomes the entry's index, so m_files and the entries must keep the same order
    // and length.
    for (qsizetype i = 0; i < m_files.size(); ++i)
        entries.append(listedEntry(directory, m_files[i], int(i)));
    setListedEntries(std::move(entries));
}

Container::Entry DiskImageContainer::listedEntry(const DosDirectory& directory,
                                                 const DiskImage::Entry& file, int index) {
    Entry entry;
    entry.name = file.name;
    entry.type = file.type;
    entry.blocks = file.blocks;
    entry.recordLength = file.recordLength;
    if (file.locked)
        entry.flags |= Locked;
    if (isGeos(file)) {
        const GeosFile head = geosHeadOf(directory, file);
        const QByteArray stored = head.className();
        entry.flags |= Geos;
        // Tested on the stored class, since the label has this prefix replaced.
        if (stored.startsWith("Write Image V"))
            entry.flags |= GeoWrite;
        entry.setGeosClass(fontLabel(head).value_or(geosClassLabel(stored)));
    }
    entry.listedName = file.listedName;
    entry.warning = sectorErrorsOf(directory, file);
    entry.index = index;
    return entry;
}

Expected<QByteArray, QString> DiskImageContainer::bytesOf(const DosDirectory& directory,
                                                          const DiskImage::Entry& file) {
    if (!isGeos(file))
        return fileBytes(directory, file);
    auto geos = geosFileOf(directory, file);
    if (!geos)
        return unexpected(geos.error());
    return cvt::build(*geos);
}

Expected<QByteArray, QString> DiskImageContainer::readable(const Entry& entry) const {
    return bytesOf(DosDirectory(m_disk.bytes(), m_disk.geometry()), m_files.at(entry.index));
}

Expected<GeosFile, QString> DiskImageContainer::readGeos(const Entry& entry) const {
    // An index outside the current list gives a reason here instead of an out-of-range access.
    if (entry.index < 0 || entry.index >= m_files.size())
        return unexpected(QStringLiteral("No such file in the disk image"));
    return m_disk.readGeos(m_files.at(entry.index));
}

Expected<void, QString> DiskImageContainer::writeGeosNamed(const QString& listedName,
                                                           const GeosFile& file) {
    auto written = m_disk.writeGeos(listedName, file);
    // A failed write leaves the image unchanged, so the present listing still holds. After a
    // successful one the entries are numbered anew, and an Entry kept from before may point to
    // another file.
    if (written)
        list();
    return written;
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
