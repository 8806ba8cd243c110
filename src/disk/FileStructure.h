#pragma once

#include "base/Expected.h"
#include "disk/DiskImage.h"
#include "disk/DosDirectory.h"
#include "disk/GeosFile.h"

#include <QByteArray>
#include <QString>

// The sectors a file owns, by the structure its directory entry names: its data chain, whose
// bytes are the file's, and the sectors that describe it (a REL file's side sectors and a
// 1581's super side sector; a GEOS file's info block, and the index and the chains of a file
// of records).
struct FileSectors {
    SectorChain data;
    SectorChain structure;
    qsizetype count() const { return data.size() + structure.size(); }
};

// Every sector a file owns, each chain whole and on the disk, and as many as its entry counts;
// the reason otherwise.
Expected<FileSectors, QString> sectorsOwned(const DosDirectory& directory,
                                            const DiskImage::Entry& entry);

// A file's bytes: those of its data chain (a REL file's records); the reason when a sector it
// owns is damaged, or for a GEOS file of records, which is no one stream of bytes.
Expected<QByteArray, QString> fileBytes(const DosDirectory& directory,
                                        const DiskImage::Entry& entry);
// A GEOS file's directory entry, info block and data, its records for a file of records; the
// reason when a sector it owns is damaged or the entry is no GEOS file.
Expected<GeosFile, QString> geosFileOf(const DosDirectory& directory,
                                       const DiskImage::Entry& entry);
// The class a GEOS file's info block names; empty for another file or an info block off the
// disk.
QByteArray geosClassOf(const DosDirectory& directory, const DiskImage::Entry& entry);
// A GEOS file's directory entry and info block, without its data: what a listing shows of it.
// Both empty for another file, the info block for one off the disk.
GeosFile geosHeadOf(const DosDirectory& directory, const DiskImage::Entry& entry);
// The sectors a file owns that the dump's error bytes mark, each with its DOS error, said as the
// warning its listing and a read of it give; empty when none is marked or the disk keeps no
// error bytes.
QString sectorErrorsOf(const DosDirectory& directory, const DiskImage::Entry& entry);
