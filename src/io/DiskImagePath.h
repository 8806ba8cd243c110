#pragma once

#include "disk/DiskImage.h"

#include <QString>
#include <optional>

// A path to a file inside a disk image: the image's own path, a separator and the file's listed
// name, as the chooser composes it (/home/u/c64/games.d64/hello.seq).
struct ImagePath {
    QString image;
    QString name;
    DiskImage::Kind kind;
};

// Whether a path is a disk image: a regular file with an image's suffix and size.
std::optional<DiskImage::Kind> diskImageKind(const QString& path);
// The image and the name when the path's folder part is a regular file named as a disk image;
// its size is checked when it is read.
std::optional<ImagePath> imagePathOf(const QString& path);
