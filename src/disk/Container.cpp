#include "disk/Container.h"

#include "disk/CommodoreNames.h"

#include <algorithm>

namespace {
// A disk block's data bytes, in which an archive's sizes are listed.
constexpr qint64 kBlockBytes = 254;
} // namespace

Expected<Container::Entry, QString> Container::find(const QString& listedName) const {
    if (!m_listingFault.isEmpty())
        return unexpected(m_listingFault);
    if (const Entry* entry = m_index.find(listedName, m_entries))
        return *entry;
    if (const QStringList several = commodoreNames::ambiguousNames(listedName, m_entries);
        !several.isEmpty())
        return unexpected(commodoreNames::severalNamed(listedName, several, kindName()));
    // A folder's name is no file's: said so, as the path may have been meant to list it.
    for (const Folder& folder : m_folders)
        if (folder.listedName.compare(listedName, Qt::CaseInsensitive) == 0)
            return unexpected(QStringLiteral("\"%1\" is a folder of the %2, not a file")
                                  .arg(folder.listedName, kindName()));
    return unexpected(QStringLiteral("No such file in the %1").arg(kindName()));
}

Expected<std::unique_ptr<Container>, QString> Container::folder(const QString& listedName) const {
    if (!m_listingFault.isEmpty())
        return unexpected(m_listingFault);
    for (const Folder& folder : m_folders)
        if (folder.listedName.compare(listedName, Qt::CaseInsensitive) == 0) {
            if (!folder.refusal.isEmpty())
                return unexpected(folder.refusal);
            return opened(folder);
        }
    return unexpected(QStringLiteral("No folder \"%1\" in the %2").arg(listedName, kindName()));
}

Expected<std::unique_ptr<Container>, QString> Container::opened(const Folder& folder) const {
    return unexpected(
        QStringLiteral("No folder \"%1\" in the %2").arg(folder.listedName, kindName()));
}

void Container::setFolders(QList<Folder> folders) {
    // A folder is a path part: one named "." or ".." would be taken for the folder itself or
    // the one above it, so its dots are shown as the bytes they are, and an empty name, which
    // no path can hold, as the padding it is made of.
    commodoreNames::UniqueNames names;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        Folder& folder = folders[i];
        folder.index = int(i);
        QString base = commodoreNames::shownText(folder.name);
        if (base == QLatin1String(".") || base == QLatin1String(".."))
            base.replace(QLatin1Char('.'), QStringLiteral("{$2e}"));
        if (base.isEmpty())
            base = QStringLiteral("{$a0}");
        folder.listedName = names.take(base);
    }
    m_folders = std::move(folders);
}

Expected<QByteArray, QString> Container::read(const Entry& entry) const {
    // Only the container's own entries are read, and only those it can read.
    if (entry.index < 0 || entry.index >= m_entries.size() ||
        m_entries[entry.index].listedName != entry.listedName)
        return unexpected(QStringLiteral("No such file in the %1").arg(kindName()));
    // From here the stored entry counts, so a refusal altered in the caller's copy has no effect.
    const Entry& own = m_entries[entry.index];
    if (!own.refusal.isEmpty())
        return unexpected(own.refusal);
    return readable(own);
}

Expected<void, QString> Container::writeNamed(const QString& listedName, QByteArrayView data) {
    if (const QString refused = writeRefusal(); !refused.isEmpty())
        return unexpected(refused);
    if (const auto entry = find(listedName))
        return write(entry->name, entry->type, data);
    // A name that may be any of several entries writes none of them, nor a new one beside them.
    if (const QStringList several = commodoreNames::ambiguousNames(listedName, m_entries);
        !several.isEmpty())
        return unexpected(commodoreNames::severalNamed(listedName, several, kindName()));
    const auto named =
        commodoreNames::nameAndTypeOf(listedName, QStringLiteral("a %1").arg(kindName()));
    if (!named)
        return unexpected(named.error());
    return write(named->first, named->second, data);
}

Expected<GeosFile, QString> Container::readGeos(const Entry& entry) const {
    return unexpected(QStringLiteral("\"%1\" is no GEOS file: a %2 holds none")
                          .arg(entry.listedName, kindName()));
}

Expected<void, QString> Container::writeGeosNamed(const QString&, const GeosFile&) {
    return unexpected(QStringLiteral("A %1 cannot hold a GEOS file").arg(kindName()));
}

const QString& Container::Entry::noText() {
    static const QString none;
    return none;
}

Container::Entry::Shown& Container::Entry::shown() {
    if (!m_shown)
        m_shown = new Shown;
    return *m_shown;
}

void Container::Entry::setGeosClass(QString geosClass) {
    if (m_shown || !geosClass.isEmpty())
        shown().geosClass = std::move(geosClass);
}

void Container::Entry::setDetails(QString details) {
    if (m_shown || !details.isEmpty())
        shown().details = std::move(details);
}

void Container::setEntries(QList<Entry> entries) {
    commodoreNames::UniqueNames names;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        entry.index = int(i);
        entry.blocks = int((entry.size + kBlockBytes - 1) / kBlockBytes);
        entry.listedName = names.take(commodoreNames::listedNameOf(entry.name, entry.type));
    }
    m_index = commodoreNames::NameIndex(entries);
    m_entries = std::move(entries);
}

// Index, blocks and listed name stay as given, so each entry's index must already equal its
// position, or read() refuses it.
void Container::setListedEntries(QList<Entry> entries) {
    m_index = commodoreNames::NameIndex(entries);
    m_entries = std::move(entries);
}

QString headerLine(const Container::Header& header) {
    // The padding shows as the blanks the machine prints for it, one for each byte the name
    // leaves of its field.
    const qsizetype padding = std::max<qsizetype>(0, header.nameField - header.name.size());
    // A byte shown as {$xx} still counts as one, so the closing quote then stands further right.
    QString line = QStringLiteral("0 \"") + commodoreNames::shownText(header.name) +
                   QString(padding, QLatin1Char(' ')) + QLatin1Char('"');
    if (!header.id.isEmpty() || !header.dosType.isEmpty())
        line += QLatin1Char(' ') + commodoreNames::shownText(header.id) + QLatin1Char(' ') +
                commodoreNames::shownText(header.dosType);
    return line;
}
