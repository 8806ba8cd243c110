#pragma once

#include "base/Expected.h"
#include "disk/Container.h"
#include "disk/DiskGeometries.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <utility>

// A whole container made into a disk image of a kind, for a conversion between two kinds that
// hold the same disk. A container that is or holds a plain disk (Container::heldDisk()) gives
// that disk as it is, error bytes included, when it is of the kind; a tape or an archive gives a
// new disk of the kind holding every one of its files, each as the container reads it, a GEOS
// file (or a CVT file, the form GEOS files travel in) as that GEOS file. Nothing is made where
// the disk cannot hold the source, and the fault says why.
namespace diskConversion {

struct Fault {
    // What the fault is about: the source as a whole, one of its files, or the disk made.
    enum class Of { Source, File, Disk };
    Of of = Of::Disk;
    QString file; // the file's listed name in the source, for a fault of a file
    QString reason;
};

struct Made {
    QByteArray disk;
    // What the read of a file took on trust (a tape's data file's length), by its listed name.
    QList<std::pair<QString, QString>> warnings;
};

// The disk of that kind the source converts to. A new disk is named by the source's own name
// where it has one (a tape's), else by `name` (PETSCII), with the ID "00".
Expected<Made, Fault> toDisk(const Container& source, DiskKind kind, QByteArrayView name);

} // namespace diskConversion
