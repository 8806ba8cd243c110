#include "disk/ContainerFormats.h"

#include "disk/ArcArchive.h"
#include "disk/ArkiveArchive.h"
#include "disk/C2nTape.h"
#include "disk/CmdDisk.h"
#include "disk/CommodoreNames.h"
#include "disk/DiskImage.h"
#include "disk/DiskImageContainer.h"
#include "disk/G64Image.h"
#include "disk/LynxArchive.h"
#include "disk/NativePartition.h"
#include "disk/Pc64File.h"
#include "disk/TapeArchive.h"
#include "disk/TapeRecording.h"
#include "disk/ZipCodeSet.h"

#include <QFileInfo>

namespace {
template <typename Model>
Expected<std::unique_ptr<Container>, QString>
asContainer(Expected<std::unique_ptr<Model>, QString> made) {
    if (!made)
        return unexpected(made.error());
    return std::unique_ptr<Container>(std::move(*made));
}

bool is(QStringView suffix, QStringView name) {
    return suffix.compare(name, Qt::CaseInsensitive) == 0;
}

bool anySize(QStringView, qint64) {
    return true;
}

// The model of a kind that tells what it is by its bytes alone.
template <typename Model>
Expected<std::unique_ptr<Container>, QString> openAs(QStringView, QByteArray bytes) {
    return asContainer(Model::fromBytes(std::move(bytes)));
}

bool namesPc64(QStringView suffix) {
    return suffix.size() == 3 && Pc64File::typeOfSuffix(suffix.toString()).has_value();
}
Expected<std::unique_ptr<Container>, QString> openPc64(QStringView suffix, QByteArray bytes) {
    // The dereference relies on namesPc64 having accepted this suffix: for one that typeOfSuffix
    // does not know there is no value to take.
    return asContainer(
        Pc64File::fromBytes(std::move(bytes), *Pc64File::typeOfSuffix(suffix.toString())));
}

// The suffix of a path's last part; empty when it has none.
QStringView suffixOf(QStringView path) {
    // Asked of every name in a folder: no allocation, only the text after the last dot.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A slash after the dot means the dot is in a folder's name: "a.d64/readme" has no suffix,
    // while "a/Disk.D64" gives "D64".
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    // The result is a view into the path and must not outlive it.
    return path.mid(dot + 1);
}
// The type a PC64 file's suffix gives.
int pc64Type(const QString& path) {
    return Pc64File::typeOfSuffix(suffixOf(path).toString()).value_or(Container::Seq);
}
QString pc64HeaderFault(const QString& path, const QByteArray& header) {
    const auto file = Pc64File::fromBytes(header, pc64Type(path));
    if (!file)
        return file.error();
    // A header can parse and still hold an entry that is refused, so the entry's own reason is
    // passed on; an empty one means the header is good.
    return (*file)->entries().constFirst().refusal;
}
Expected<QByteArray, QString> pc64HeaderFor(const QString& path, const QByteArray* old) {
    const int type = pc64Type(path);
    // The file it replaces keeps its Commodore name, as an entry written back does.
    if (old && pc64HeaderFault(path, *old).isEmpty()) {
        // The same bytes and type parsed without an error just above, so this result is
        // dereferenced untested. If build fails, the name is taken from the path instead.
        const auto file = Pc64File::fromBytes(*old, type);
        if (auto header = Pc64File::build((*file)->entries().constFirst().name, type, {}))
            return *header;
    }
    // The file's name without the suffix, as a name with no type suffix of its own: a ".prg"
    // inside it is part of the name.
    const QString base = QFileInfo(path).completeBaseName();
    const auto named =
        commodoreNames::nameAndTypeOf(base + QStringLiteral(".seq"), QStringLiteral("a PC64 file"));
    if (!named)
        return unexpected(named.error());
    return Pc64File::build(named->first, type, {});
}

Expected<std::unique_ptr<Container>, QString>
openZipCodeSet(const QStringList& names, const QList<std::optional<QByteArray>>& parts) {
    return asContainer(ZipCodeSet::fromParts(names, parts));
}

// A disk image is the disk's bytes themselves.
Expected<QList<QByteArray>, QString> asItIs(const QByteArray& disk) {
    return QList<QByteArray>{disk};
}

// A ZipCode set packs a D64 of 35 tracks, its first part starting with the disk's own ID.
Expected<QList<QByteArray>, QString> zipCodeSetOf(const QByteArray& disk) {
    return ZipCodeSet::partsOfDisk(disk, ZipCodeSet::idOfDisk(disk));
}

// The row of a kind of disk of the table of geometries: named by its suffix, one at its sizes.
ContainerFormat diskImage(const DiskKind kind) {
    const QString suffix = QString::fromLatin1(kind.row().suffix);
    return {.label = DriveGeometry::nameOf(kind) + QStringLiteral(" disk image"),
            .icon = ContainerIcon::Disk,
            .folder = true,
            .writesNew = true,
            .replaces = true,
            .geosFiles = true,
            .largestBytes = DiskImage::kLargestBytes,
            .namedBy = [suffix](QStringView s) { return is(s, suffix); },
            .sizeFits = [kind](QStringView,
                               qint64 size) { return DriveGeometry::of(kind, size).has_value(); },
            .open =
                [kind](QStringView, QByteArray bytes) {
                    return asContainer(DiskImageContainer::fromBytes(std::move(bytes), kind));
                },
            .sizeFault = [kind](qint64 size) { return DiskImage::sizeFault(kind, size); },
            .holdsDisk = kind,
            .ofDisk = asItIs};
}

// The row of a kind of CMD disk: named by its suffix, one at its sizes, its partitions its
// folders, read only.
ContainerFormat cmdDisk(const CmdDisk::Kind& kind) {
    const QString suffix = QString::fromLatin1(kind.suffix);
    return {.label = suffix.toUpper() + QStringLiteral(" disk image"),
            .icon = ContainerIcon::Disk,
            .folder = true,
            .writesNew = false,
            .replaces = false,
            .geosFiles = true,
            .folders = true,
            .largestBytes = kind.dataBytes() + kind.dataBytes() / 256,
            .namedBy = [suffix](QStringView s) { return is(s, suffix); },
            .sizeFits = [kind](QStringView, qint64 size) { return CmdDisk::fits(kind, size); },
            .open =
                [kind](QStringView, QByteArray bytes) {
                    return asContainer(CmdDisk::fromBytes(std::move(bytes), kind));
                },
            .sizeFault = [kind](qint64 size) { return CmdDisk::sizeFault(kind, size); }};
}

Expected<std::unique_ptr<Container>, QString> openDnp(QStringView, QByteArray bytes) {
    if (!NativeDirectory::dnpFits(bytes.size()))
        return unexpected(NativeDirectory::dnpSizeFault(bytes.size()));
    return asContainer(NativeDirectory::root(
        std::move(bytes), false, QStringLiteral("DNP disk image"),
        QStringLiteral("A DNP disk image is read only: this program lists and reads its files, "
                       "and writes none")));
}

// The row of a kind of one file of any size, named by one suffix, that says what it is by its
// bytes when opened: read only, unless writable() makes it otherwise.
ContainerFormat byItsBytes(QString label, ContainerIcon icon, const char16_t* suffix,
                           decltype(ContainerFormat::open) open) {
    const QStringView name(suffix);
    return {.label = std::move(label),
            .icon = icon,
            .folder = true,
            .writesNew = false,
            .replaces = false,
            .largestBytes = kLargestArchiveBytes,
            .namedBy = [name](QStringView s) { return is(s, name); },
            .sizeFits = anySize,
            .open = std::move(open)};
}
// The row taking files of new names and files in place of ones of the same name.
ContainerFormat writable(ContainerFormat row) {
    row.writesNew = row.replaces = true;
    return row;
}
// The row holding GEOS files.
ContainerFormat withGeosFiles(ContainerFormat row) {
    row.geosFiles = true;
    return row;
}

// The disk images first, then the other kinds.
QList<ContainerFormat> formats() {
    QList<ContainerFormat> rows;
    for (const DiskGeometry& disk : diskGeometries::all())
        rows.append(diskImage(DiskKind(&disk)));
    for (const CmdDisk::Kind& kind : CmdDisk::kinds())
        rows.append(cmdDisk(kind));
    rows += QList<ContainerFormat>{
        withGeosFiles(byItsBytes(QStringLiteral("G64 disk image"), ContainerIcon::Disk, u"g64",
                                 openAs<G64Image>)),
        // A native partition alone, its subdirectories its folders.
        {.label = QStringLiteral("DNP disk image"),
         .icon = ContainerIcon::Disk,
         .folder = true,
         .writesNew = false,
         .replaces = false,
         .geosFiles = true,
         .folders = true,
         .largestBytes = NativeDirectory::kLargestTracks * NativeDirectory::kTrackBytes,
         .namedBy = [](QStringView s) { return is(s, u"dnp"); },
         .sizeFits = [](QStringView, qint64 size) { return NativeDirectory::dnpFits(size); },
         .open = openDnp,
         .sizeFault = NativeDirectory::dnpSizeFault},
        byItsBytes(QStringLiteral("T64 tape archive"), ContainerIcon::Tape, u"t64",
                   openAs<TapeArchive>),
        byItsBytes(QStringLiteral("TAP tape"), ContainerIcon::Tape, u"tap", openAs<TapeRecording>),
        writable(byItsBytes(QStringLiteral("Lynx archive"), ContainerIcon::Archive, u"lnx",
                            openAs<LynxArchive>)),
        {.label = QStringLiteral("PC64 file"),
         .icon = ContainerIcon::Archive,
         .folder = false,
         .writesNew = false,
         .replaces = true,
         .largestBytes = kLargestArchiveBytes,
         .namedBy = namesPc64,
         .sizeFits = anySize,
         .open = openPc64,
         .headerBytes = Pc64File::kHeaderBytes,
         .headerFault = pc64HeaderFault,
         .headerFor = pc64HeaderFor},
        // An ARC archive and an SDA (one behind the BASIC program that unpacks it) are told by
        // their bytes, whichever of the two suffixes names them.
        byItsBytes(QStringLiteral("ARC archive"), ContainerIcon::Archive, u"arc",
                   openAs<ArcArchive>),
        byItsBytes(QStringLiteral("SDA archive"), ContainerIcon::Archive, u"sda",
                   openAs<ArcArchive>),
        byItsBytes(QStringLiteral("Arkive archive"), ContainerIcon::Archive, u"ark",
                   openAs<ArkiveArchive>),
        writable(
            byItsBytes(QStringLiteral("C2N tape"), ContainerIcon::Tape, u"c2n", openAs<C2nTape>)),
        {.label = QStringLiteral("ZipCode disk set"),
         .icon = ContainerIcon::Disk,
         .folder = true,
         .writesNew = false,
         .replaces = false,
         .largestBytes = kLargestArchiveBytes,
         .namedBy = nullptr,
         .sizeFits = anySize,
         .open = [](QStringView, QByteArray) -> Expected<std::unique_ptr<Container>, QString> {
             return unexpected(QStringLiteral("A ZipCode disk set is read from its four files"));
         },
         .partsOf = ZipCodeSet::partNames,
         .openParts = openZipCodeSet,
         .holdsDisk = DiskKind::D64,
         .ofDisk = zipCodeSetOf},
    };
    return rows;
}

const QList<ContainerFormat>& table() {
    static const QList<ContainerFormat> rows = formats();
    return rows;
}
} // namespace

namespace containerFormats {

const QList<ContainerFormat>& all() {
    return table();
}

const ContainerFormat* named(const QString& path) {
    const QStringView suffix = suffixOf(path);
    if (!suffix.isEmpty())
        for (const ContainerFormat& format : table())
            if (format.namedBy && format.namedBy(suffix))
                return &format;
    // A kind of several files is named by its parts' whole names.
    const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    for (const ContainerFormat& format : table())
        if (format.partsOf && format.partsOf(name))
            return &format;
    return nullptr;
}

const ContainerFormat* of(const QString& path, qint64 size) {
    const ContainerFormat* format = named(path);
    // The name picks the row, then the size can rule it out: a .d64 file of 1000 bytes gets no
    // row, while a .lnx file of 1000 bytes does, since anySize accepts it.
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
    // The size is not tested here: a disk image of a wrong size comes back from its model as an
    // error. named has already matched the suffix, which openPc64 depends on.
    return format->open(suffixOf(path), std::move(bytes));
}

} // namespace containerFormats
