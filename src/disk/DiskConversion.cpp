#include "disk/DiskConversion.h"

#include "disk/BlankDisk.h"
#include "disk/CommodoreNames.h"
#include "disk/CvtFile.h"
#include "disk/DiskImageContainer.h"
#include "disk/DriveGeometry.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {
using diskConversion::Fault;

constexpr qsizetype kBlockBytes = 254;

// A file of the source as it goes into the disk: its bytes, or the GEOS file it is.
struct Planned {
    const Container::Entry* entry;
    QByteArray name; // as the disk's directory will hold it
    std::optional<GeosFile> geos;
    QByteArray bytes;
    int blocks = 0; // what it takes on the disk
};

Fault fileFault(const Container::Entry& entry, QString reason) {
    return {Fault::Of::File, entry.listedName, std::move(reason)};
}

// The file as it will be written, read whole from the source; the reason it cannot go.
Expected<Planned, Fault> plan(const Container& source, const Container::Entry& entry) {
    if (!entry.refusal.isEmpty())
        return unexpected(fileFault(entry, entry.refusal));
    if (entry.type == Container::Rel)
        return unexpected(fileFault(entry, QStringLiteral("It is a REL file, which a conversion "
                                                          "does not write into a disk: its side "
                                                          "sectors are not made here")));
    if (entry.type != Container::Seq && entry.type != Container::Prg &&
        entry.type != Container::Usr)
        return unexpected(fileFault(entry, QStringLiteral("A disk holds no file of its type")));
    Planned planned{&entry, entry.name, std::nullopt, {}, 0};
    if (entry.flags & Container::Geos) {
        auto geos = source.readGeos(entry);
        if (!geos)
            return unexpected(fileFault(entry, geos.error()));
        planned.geos = std::move(*geos);
    } else {
        auto bytes = source.read(entry);
        if (!bytes)
            return unexpected(fileFault(entry, bytes.error()));
        // A CVT file is a GEOS file on its way between disks: it goes in as that file, as a
        // CVT written into a disk image does.
        if (cvt::isCvt(*bytes)) {
            auto read = cvt::read(*bytes);
            if (!read)
                return unexpected(fileFault(entry, read.error()));
            if (!read->dropped.isEmpty())
                return unexpected(fileFault(entry, QStringLiteral("The CVT file is damaged: ") +
                                                       read->dropped.join(QLatin1Char(' '))));
            planned.geos = std::move(read->file);
        } else {
            planned.bytes = std::move(*bytes);
        }
    }
    if (planned.geos) {
        if (const QString fault = planned.geos->diskFault(); !fault.isEmpty())
            return unexpected(fileFault(entry, fault));
        planned.name = planned.geos->name();
        planned.blocks = planned.geos->blocksOwned();
    } else {
        planned.blocks =
            int(std::max<qsizetype>(1, (planned.bytes.size() + kBlockBytes - 1) / kBlockBytes));
    }
    return planned;
}

// The disk's name: the source's own where it has one, else the one given; as a disk's header
// holds it, at most 16 bytes.
QByteArray diskNameOf(const Container& source, QByteArrayView given) {
    QByteArray name;
    if (const auto header = source.header())
        name = header->name;
    if (name.isEmpty())
        name = given.toByteArray();
    return name.left(16);
}

Expected<diskConversion::Made, Fault> filesOnNewDisk(const Container& source, DiskKind kind,
                                                     QByteArrayView name) {
    const QString diskName = DriveGeometry::nameOf(kind);
    if (!source.listingFault().isEmpty())
        return unexpected(Fault{Fault::Of::Source, {}, source.listingFault()});
    // A disk's directory holds files alone: the files in a source's folders (a CMD disk's
    // partitions, a native partition's directories) would be lost.
    if (const QList<Container::Folder>& folders = source.folders(); !folders.isEmpty()) {
        QStringList shown;
        for (qsizetype i = 0; i < std::min<qsizetype>(folders.size(), 3); ++i)
            shown << folders[i].listedName + QLatin1Char('/');
        QString list = shown.join(QLatin1String(", "));
        if (folders.size() > 3)
            list += QStringLiteral(" and %1 more").arg(folders.size() - 3);
        return unexpected(Fault{Fault::Of::Source,
                                {},
                                QStringLiteral("A %1 holds no folders, and the %2 holds %3: %4; "
                                               "convert or copy each folder by its path instead")
                                    .arg(diskName, source.kindName())
                                    .arg(folders.size())
                                    .arg(list)});
    }
    const auto blank = blankDisk::make(kind, diskNameOf(source, name), "00");
    if (!blank)
        return unexpected(Fault{Fault::Of::Disk, {}, blank.error()});
    auto made = DiskImageContainer::fromBytes(*blank, kind);
    Q_ASSERT(made);
    DiskImageContainer& disk = **made;

    const QList<Container::Entry>& entries = source.entries();
    const int maxEntries = kind.row().maxEntries;
    if (entries.size() > maxEntries)
        return unexpected(Fault{Fault::Of::Disk,
                                {},
                                QStringLiteral("The %1 holds %2 files, more than the %3 a %4's "
                                               "directory holds")
                                    .arg(source.kindName())
                                    .arg(entries.size())
                                    .arg(maxEntries)
                                    .arg(diskName)});
    QList<Planned> files;
    QHash<QByteArray, QString> named; // the listed name of the file of each name so far
    for (const Container::Entry& entry : entries) {
        auto planned = plan(source, entry);
        if (!planned)
            return unexpected(planned.error());
        // A directory holds each name once, whatever the files' types: the drive finds a file
        // by its name.
        if (const auto earlier = named.constFind(planned->name); earlier != named.cend())
            return unexpected(Fault{
                Fault::Of::Disk,
                {},
                QStringLiteral("%1 and %2 have the one name \"%3\", and a "
                               "disk's directory holds each name once")
                    .arg(*earlier, entry.listedName, commodoreNames::shownText(planned->name))});
        named.insert(planned->name, entry.listedName);
        files.append(std::move(*planned));
    }

    const int room = disk.space()->free;
    QList<std::pair<QString, QString>> warnings;
    for (const Planned& file : files) {
        const int free = disk.space()->free;
        if (file.blocks > free)
            return unexpected(Fault{
                Fault::Of::Disk,
                {},
                file.blocks > room
                    ? QStringLiteral("%1 takes %2 blocks, more than the %3 a new %4 has free")
                          .arg(file.entry->listedName)
                          .arg(file.blocks)
                          .arg(room)
                          .arg(diskName)
                    : QStringLiteral("The files do not all fit on a %1: %2 takes %3 blocks, and "
                                     "the files before it leave %4 free")
                          .arg(diskName, file.entry->listedName)
                          .arg(file.blocks)
                          .arg(free)});
        const qsizetype before = disk.entries().size();
        const auto written =
            file.geos ? disk.writeGeosNamed(
                            commodoreNames::geosListedNameOf(file.name, Container::Usr), *file.geos)
                      : disk.write(file.name, file.entry->type, file.bytes);
        if (!written)
            return unexpected(fileFault(*file.entry, written.error()));
        // A GEOS file is written by the name it lists as, which may be one an earlier file lists
        // as in another case: that file would be replaced, and is not.
        if (disk.entries().size() != before + 1)
            return unexpected(Fault{Fault::Of::Disk,
                                    {},
                                    QStringLiteral("%1 would take the place of a file before it "
                                                   "on the disk, whose name lists alike")
                                        .arg(file.entry->listedName)});
        if (!file.entry->warning.isEmpty())
            warnings.append({file.entry->listedName, file.entry->warning});
    }
    return diskConversion::Made{disk.bytes(), std::move(warnings)};
}
} // namespace

namespace diskConversion {

Expected<Made, Fault> toDisk(const Container& source, DiskKind kind, QByteArrayView name) {
    const auto held = source.heldDisk();
    if (!held)
        return filesOnNewDisk(source, kind, name);
    if (held->kind != kind)
        return unexpected(
            Fault{Fault::Of::Disk,
                  {},
                  QStringLiteral("A %1 holds no %2 disk: a conversion keeps the disk as it is; "
                                 "copy its files into a %1 instead")
                      .arg(DriveGeometry::nameOf(kind), DriveGeometry::nameOf(held->kind))});
    return Made{held->bytes, {}};
}

} // namespace diskConversion
