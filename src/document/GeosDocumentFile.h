#pragma once

#include "disk/GeosFile.h"

#include <QByteArray>
#include <QByteArrayView>

// A new file of an application's data as the GEOS applications save one: a VLIR file of GEOS
// type 7 with its name (cut to 16 bytes), its date, an icon of 24 × 21 pixels, its class and
// the class of the application that made it, every record empty. The maker puts its records
// in, then sets the block count the entry states (setBlocks(blocksOwned())).
GeosFile newGeosDocument(const QByteArray& name, const GeosFile::Date& date, QByteArrayView icon,
                         QByteArrayView className, QByteArrayView parentClass);
