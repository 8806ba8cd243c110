#pragma once

#include "base/Expected.h"
#include "disk/DiskGeometries.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A disk as its drive formats a new one: the header with the disk's name, ID and DOS type, a BAM
// with every sector free but those of the header, the BAM and the first directory sector (and a
// 1571's track of its second side's map), and an empty directory. The 1541's (35 tracks), the
// 1571's and the 1581's disks are made; the PET's drives are not, and say so.
namespace blankDisk {

// The disk's bytes, named so (PETSCII, at most 16 bytes, the rest of the field padded) with the
// two bytes of the ID; the reason for a kind whose new disk is not made here.
Expected<QByteArray, QString> make(DiskKind kind, QByteArrayView name, QByteArrayView id);

} // namespace blankDisk
