#include "io/DiskImagePath.h"

#include <QFileInfo>

std::optional<DiskImage::Kind> diskImageKind(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return DiskImage::kindOf(path, info.size());
}

std::optional<ImagePath> imagePathOf(const QString& path) {
    // An image holds no folders, so only the part before the last separator can be one.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return std::nullopt;
    // A file with an image's name is taken as one whatever its size, so that reading or writing
    // into it says what is wrong with the image.
    const QString image = path.left(slash);
    const auto kind = DiskImage::kindOfName(image);
    if (!kind || !QFileInfo(image).isFile())
        return std::nullopt;
    return ImagePath{image, path.mid(slash + 1), *kind};
}
