#include "disk/ContainerFormats.h"

#include "disk/DiskImage.h"
#include "disk/DiskImageContainer.h"
#include "disk/LynxArchive.h"
#include "disk/Pc64File.h"
#include "disk/TapeArchive.h"

namespace {
static_assert(kLargestDiskImageBytes == DiskImage::kLargestBytes);

template <typename Model>
Expected<std::unique_ptr<Container>, QString>
asContainer(Expected<std::unique_ptr<Model>, QString> made) {
    if (!made)
        return unexpected(made.error());
    return std::unique_ptr<Container>(std::move(*made));
}

bool is(QStringView suffix, const char16_t* name) {
    return suffix.compare(QStringView(name), Qt::CaseInsensitive) == 0;
}

// Whether a disk image of the kind its suffix names has this size.
bool diskSize(QStringView suffix, qint64 size) {
    return DiskImage::kindOf(QStringLiteral("x.") + suffix.toString(), size).has_value();
}
template <DiskImage::Kind kind>
Expected<std::unique_ptr<Container>, QString> openDisk(QStringView, QByteArray bytes) {
    return asContainer(DiskImageContainer::fromBytes(std::move(bytes), kind));
}

bool anySize(QStringView, qint64) {
    return true;
}

Expected<std::unique_ptr<Container>, QString> openTape(QStringView, QByteArray bytes) {
    return asContainer(TapeArchive::fromBytes(std::move(bytes)));
}

Expected<std::unique_ptr<Container>, QString> openLynx(QStringView, QByteArray bytes) {
    return asContainer(LynxArchive::fromBytes(std::move(bytes)));
}

bool namesPc64(QStringView suffix) {
    return suffix.size() == 3 && Pc64File::typeOfSuffix(suffix.toString()).has_value();
}
Expected<std::unique_ptr<Container>, QString> openPc64(QStringView suffix, QByteArray bytes) {
    return asContainer(
        Pc64File::fromBytes(std::move(bytes), *Pc64File::typeOfSuffix(suffix.toString())));
}

using DK = DiskImage::Kind;
const QList<ContainerFormat> kFormats = {
    {QStringLiteral("D64 disk image"), ContainerIcon::Disk, true, true, true,
     DiskImage::kLargestBytes, true, [](QStringView s) { return is(s, u"d64"); }, diskSize,
     openDisk<DK::D64>},
    {QStringLiteral("D71 disk image"), ContainerIcon::Disk, true, true, true,
     DiskImage::kLargestBytes, true, [](QStringView s) { return is(s, u"d71"); }, diskSize,
     openDisk<DK::D71>},
    {QStringLiteral("D81 disk image"), ContainerIcon::Disk, true, true, true,
     DiskImage::kLargestBytes, true, [](QStringView s) { return is(s, u"d81"); }, diskSize,
     openDisk<DK::D81>},
    {QStringLiteral("D80 disk image"), ContainerIcon::Disk, true, true, true,
     DiskImage::kLargestBytes, true, [](QStringView s) { return is(s, u"d80"); }, diskSize,
     openDisk<DK::D80>},
    {QStringLiteral("D82 disk image"), ContainerIcon::Disk, true, true, true,
     DiskImage::kLargestBytes, true, [](QStringView s) { return is(s, u"d82"); }, diskSize,
     openDisk<DK::D82>},
    {QStringLiteral("T64 tape archive"), ContainerIcon::Tape, true, false, false,
     kLargestArchiveBytes, false, [](QStringView s) { return is(s, u"t64"); }, anySize, openTape},
    {QStringLiteral("Lynx archive"), ContainerIcon::Archive, true, true, true, kLargestArchiveBytes,
     false, [](QStringView s) { return is(s, u"lnx"); }, anySize, openLynx},
    {QStringLiteral("PC64 file"), ContainerIcon::Archive, false, false, true, kLargestArchiveBytes,
     false, namesPc64, anySize, openPc64},
};

// The suffix of a path's last part; empty when it has none.
QStringView suffixOf(QStringView path) {
    // Asked of every name in a folder: no allocation, only the text after the last dot.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    return path.mid(dot + 1);
}
} // namespace

namespace containerFormats {

const QList<ContainerFormat>& all() {
    return kFormats;
}

const ContainerFormat* named(const QString& path) {
    const QStringView suffix = suffixOf(path);
    if (suffix.isEmpty())
        return nullptr;
    for (const ContainerFormat& format : kFormats)
        if (format.namedBy(suffix))
            return &format;
    return nullptr;
}

const ContainerFormat* of(const QString& path, qint64 size) {
    const ContainerFormat* format = named(path);
    return format && format->sizeFits(suffixOf(path), size) ? format : nullptr;
}

bool namesFolder(const QString& path) {
    const ContainerFormat* format = named(path);
    return format && format->folder;
}

bool namesSingleFile(const QString& path) {
    const ContainerFormat* format = named(path);
    return format && !format->folder;
}

Expected<std::unique_ptr<Container>, QString> open(const QString& path, QByteArray bytes) {
    const ContainerFormat* format = named(path);
    if (!format)
        return unexpected(QStringLiteral("It is not a disk image"));
    return format->open(suffixOf(path), std::move(bytes));
}

} // namespace containerFormats
