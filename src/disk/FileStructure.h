#pragma once

#include "base/Expected.h"
#include "disk/DiskImage.h"
#include "disk/DosDirectory.h"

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
