#include "disk/Container.h"

#include "disk/DiskImage.h"
#include "disk/LynxArchive.h"
#include "disk/Pc64File.h"
#include "disk/TapeArchive.h"

#include <QSet>

Expected<Container::Entry, QString> Container::find(const QString& listedName) const {
    if (const Entry* entry = DiskImage::entryNamed(listedName, m_entries))
        return *entry;
    return unexpected(QStringLiteral("No such file in the %1").arg(kindName()));
}

Expected<QByteArray, QString> Container::read(const Entry& entry) const {
    // Only the container's own entries are read, and only those it can read.
    if (entry.index < 0 || entry.index >= m_entries.size() ||
        m_entries[entry.index].listedName != entry.listedName)
        return unexpected(QStringLiteral("No such file in the %1").arg(kindName()));
    const Entry& own = m_entries[entry.index];
    if (!own.refusal.isEmpty())
        return unexpected(own.refusal);
    return readable(own);
}

void Container::setEntries(QList<Entry> entries) {
    QSet<QString> taken;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        entry.index = int(i);
        entry.listedName = DiskImage::uniqueListedName(listedNameOf(entry.name, entry.type), taken);
    }
    m_entries = std::move(entries);
}

QString Container::listedNameOf(const QByteArray& name, int type) {
    if (type != Snapshot)
        return DiskImage::listedNameOf(name, type);
    // The disk images' scheme for the name, with a suffix no disk file has.
    QString listed = DiskImage::listedNameOf(name, Prg);
    listed.chop(3);
    return listed + QStringLiteral("snapshot");
}

Expected<void, QString> Container::nameFits(const QByteArray& name, char cannotHold,
                                            const QString& because) {
    if (name.isEmpty())
        return unexpected(QStringLiteral("A Commodore file needs a name"));
    if (name.size() > 16)
        return unexpected(
            QStringLiteral("A Commodore file name has at most 16 characters; this one has %1")
                .arg(name.size()));
    if (name.contains(cannotHold))
        return unexpected(QStringLiteral("A Commodore file name here cannot hold the code %1: %2")
                              .arg(QString::number(quint8(cannotHold)), because));
    if (name.endsWith('\xa0'))
        return unexpected(
            QStringLiteral("A Commodore file name cannot end in the code 160, its padding"));
    return {};
}

std::optional<Container::Kind> Container::kindOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString suffix = fileName.mid(dot + 1).toLower();
    if (suffix == QLatin1String("t64"))
        return Kind::T64;
    if (suffix == QLatin1String("lnx"))
        return Kind::Lynx;
    if (Pc64File::typeOfSuffix(suffix))
        return Kind::Pc64;
    return std::nullopt;
}

namespace {
// A kind's own model as the model of a container.
template <typename Kind>
Expected<std::unique_ptr<Container>, QString>
opened(Expected<std::unique_ptr<Kind>, QString> made) {
    if (!made)
        return unexpected(made.error());
    return std::unique_ptr<Container>(std::move(*made));
}
} // namespace

Expected<std::unique_ptr<Container>, QString> Container::open(const QString& fileName,
                                                              QByteArray bytes) {
    const auto kind = kindOf(fileName);
    if (!kind)
        return unexpected(QStringLiteral("%1 is no T64, Lynx or PC64 file").arg(fileName));
    switch (*kind) {
    case Kind::T64:
        return opened(TapeArchive::fromBytes(std::move(bytes)));
    case Kind::Lynx:
        return opened(LynxArchive::fromBytes(std::move(bytes)));
    case Kind::Pc64:
        break;
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return opened(
        Pc64File::fromBytes(std::move(bytes), *Pc64File::typeOfSuffix(fileName.mid(dot + 1))));
}
