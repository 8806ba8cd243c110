#include "io/GeosPlaces.h"

#include "disk/CvtFile.h"
#include "io/FileLayer.h"

Expected<GeosFile, QString> readGeosFile(FileLayer& files, const Location& where) {
    if (where.inDiskImage())
        return unexpected(QStringLiteral("GEOS files in disk images cannot be read yet"));
    auto input = files.openBinary(where.path(), FileLayer::IfMissing::Refuse);
    if (!input)
        return unexpected(input.error());
    auto bytes = input->read(0, input->size());
    if (!bytes)
        return unexpected(bytes.error());
    if (auto closed = input->close(); !closed)
        return unexpected(closed.error());
    auto read = cvt::read(*bytes);
    if (!read)
        return unexpected(read.error());
    return std::move(read->file);
}
