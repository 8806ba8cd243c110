#pragma once

#include "base/Expected.h"
#include "disk/CvtFile.h"
#include "disk/GeosFile.h"
#include "io/FileRefusal.h"
#include "io/Location.h"

#include <QString>

class FileLayer;

// The GEOS files a place holds and takes: an entry of a disk image that is a GEOS file, or a
// file in the CVT form GEOS files travel in outside an image.

// The GEOS file a place holds: a GEOS entry in a disk image, or a CVT file; the reason otherwise.
Expected<GeosFile, QString> readGeosFile(FileLayer& files, const Location& where);

// The same with what could not be read of a damaged CVT, one sentence each.
Expected<cvt::Read, QString> readGeosPlace(FileLayer& files, const Location& where);

// Writes a GEOS file to a place: into a disk image as the GEOS file itself (through the image
// lock and the safe save, replacing the entry the name lists), else as a CVT file through the
// safe save. The refusal, with any existing file as it was, when it cannot.
Expected<void, FileRefusal> writeGeosFile(FileLayer& files, const Location& where,
                                          const GeosFile& file);
