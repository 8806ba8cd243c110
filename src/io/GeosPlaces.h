#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"
#include "io/Location.h"

#include <QString>

class FileLayer;

// The GEOS file a place holds: a GEOS entry in a disk image, or a CVT file; the reason otherwise.
Expected<GeosFile, QString> readGeosFile(FileLayer& files, const Location& where);
