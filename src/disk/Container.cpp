#include "disk/Container.h"

#include "disk/DiskImage.h"
#include "disk/LynxArchive.h"
#include "disk/Pc64File.h"
#include "disk/TapeArchive.h"

#include <QSet>

std::optional<Container::Entry> Container::find(const QString& listedName, QString* reason) const {
    for (const Entry& entry : m_entries)
        if (entry.listedName.compare(listedName, Qt::CaseInsensitive) == 0)
            return entry;
    *reason = QStringLiteral("No such file in the %1").arg(kindName());
    return std::nullopt;
}

std::optional<QByteArray> Container::read(const Entry& entry, QString* reason) const {
    // Only the container's own entries are read, and only those it can read.
    if (entry.index < 0 || entry.index >= m_entries.size() ||
        m_entries[entry.index].listedName != entry.listedName) {
        *reason = QStringLiteral("No such file in the %1").arg(kindName());
        return std::nullopt;
    }
    const Entry& own = m_entries[entry.index];
    if (!own.refusal.isEmpty()) {
        *reason = own.refusal;
        return std::nullopt;
    }
    return readable(own);
}

void Container::setEntries(QList<Entry> entries) {
    QSet<QString> taken;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        entry.index = int(i);
        const QString base = listedNameOf(entry.name, entry.type);
        const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
        QString listed = base;
        for (int n = 2; taken.contains(listed.toLower()); ++n)
            listed = base.left(dot) + QStringLiteral("~%1").arg(n) + base.mid(dot);
        taken.insert(listed.toLower());
        entry.listedName = listed;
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

bool Container::nameFits(const QByteArray& name, QString* reason) {
    if (name.isEmpty())
        *reason = QStringLiteral("A Commodore file needs a name");
    else if (name.size() > 16)
        *reason = QStringLiteral("A Commodore file name has at most 16 characters; this one has %1")
                      .arg(name.size());
    else if (name.contains('\0') || name.contains('\r'))
        *reason = QStringLiteral("A Commodore file name cannot hold the code %1")
                      .arg(name.contains('\0') ? 0 : 13);
    else if (name.endsWith('\xa0'))
        *reason = QStringLiteral("A Commodore file name cannot end in the code 160, its padding");
    else
        return true;
    return false;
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

std::unique_ptr<Container> Container::open(const QString& fileName, QByteArray bytes,
                                           QString* reason) {
    const auto kind = kindOf(fileName);
    if (!kind) {
        *reason = QStringLiteral("%1 is no T64, Lynx or PC64 file").arg(fileName);
        return nullptr;
    }
    switch (*kind) {
    case Kind::T64:
        return TapeArchive::fromBytes(std::move(bytes), reason);
    case Kind::Lynx:
        return LynxArchive::fromBytes(std::move(bytes), reason);
    case Kind::Pc64:
        break;
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return Pc64File::fromBytes(std::move(bytes), *Pc64File::typeOfSuffix(fileName.mid(dot + 1)),
                               reason);
}
