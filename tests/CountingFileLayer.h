#pragma once

#include "io/FileLayer.h"

#include <QFileInfo>
#include <QHash>

// The real file system, with a count of the opens for reading of each file, by its absolute path.
class CountingFileLayer : public FileLayer {
public:
    QHash<QString, int> opened;
    Expected<Input, QString> openBinary(const QString& path, IfMissing missing) override {
        ++opened[QFileInfo(path).absoluteFilePath()];
        return FileLayer::openBinary(path, missing);
    }
};
