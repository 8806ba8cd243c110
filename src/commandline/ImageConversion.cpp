#include "commandline/ImageConversion.h"

#include "commandline/CommandDoor.h"
#include "commandline/CommandOptions.h"
#include "disk/CommodoreNames.h"
#include "disk/ContainerFormats.h"
#include "disk/DiskConversion.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/ImageLock.h"

#include <QFileInfo>

namespace {

// The name a new disk takes from its source's file, when the source has none of its own: the
// file's name without its suffix, as a disk image's name is made from what the user types.
QByteArray diskNameOf(const QString& input) {
    const QString base = QFileInfo(input).completeBaseName().left(16);
    if (const auto named = commodoreNames::nameAndTypeOf(base + QStringLiteral(".seq")))
        return named->first;
    return QByteArrayLiteral("DISK");
}

// Whether the input's bytes are of the output's kind as they are, as an SDA archive is an ARC
// archive behind its BASIC program.
bool alreadyOfKind(CommandDoor& door, const QString& input, const QString& output) {
    auto bytes = readWholeFile(door.files(), input, kLargestArchiveBytes);
    return bytes && containerFormats::open(output, std::move(*bytes)).ok();
}

// Writes the converted bytes: one file through the door's way out, or every part of a kind of
// several files at once. A file that is there is locked as a write into it would lock it, so
// that a writer into it meanwhile goes before or after, never lost under the new image.
void land(CommandDoor& door, const QString& output, const ContainerFormat& to,
          const QList<QByteArray>& bytes) {
    if (to.partsOf)
        return void(door.failIf(writeContainerParts(door.files(), output, bytes)));
    ImageLock lock;
    if (door.files().status(output).isFile())
        if (auto locked = lock.lock(output); !locked)
            return door.fail({output, locked.error()});
    const auto sink = door.outputTo(output);
    sink->write(bytes.constFirst());
    door.failIf(sink->finish());
}

void convert(CommandDoor& door, const QString& input, const QString& output,
             const ContainerFormat& from, const ContainerFormat& to,
             std::shared_ptr<const ImageListing> opened = nullptr) {
    // No output may be a file the input is read from: the other parts of a set it names, and
    // each part of a set it writes.
    if (from.partsOf)
        for (const QString& part : containerPartPaths(door.files(), input))
            door.readsAlso(part);
    for (const QString& target : containerPartPaths(door.files(), output))
        if (!door.failIf(door.mayWrite(target)))
            return;
    if (!opened) {
        auto source = openImage(door.files(), input);
        if (!source)
            return door.fail({input, source.error()});
        opened = std::move(*source);
    }
    const Container& container = *opened->container;
    const auto made = diskConversion::toDisk(container, *to.holdsDisk, diskNameOf(input));
    if (!made) {
        using Of = diskConversion::Fault::Of;
        const diskConversion::Fault& fault = made.error();
        const QString path = fault.of == Of::Source ? input
                             : fault.of == Of::File ? joinPath(input, fault.file)
                                                    : output;
        return door.fail({path, fault.reason});
    }
    const auto bytes = to.ofDisk(made->disk);
    if (!bytes)
        return door.fail({output, bytes.error()});
    // What of the source the new file does not keep, and what each file's read took on trust.
    if (const QString notice = container.notice(); !notice.isEmpty())
        door.warn(input, notice);
    for (const auto& [file, warning] : made->warnings)
        door.warn(joinPath(input, file), warning);
    land(door, output, to, *bytes);
}

// A folder in a container that holds folders and is a plain disk itself (an emulated partition
// of a CMD disk) converts to a disk image of a kind that holds such a disk, as a whole image
// does; a file in one, and a folder that holds files alone, is copied as an entry is.
bool convertedFolder(CommandDoor& door, const QString& input, const QString& output) {
    const auto place = imagePlaceOf(input, door.files());
    const ContainerFormat* to = containerFormats::named(output);
    if (!place || place->folder.isEmpty() || !to || !to->holdsDisk)
        return false;
    auto opened = openImage(door.files(), input);
    if (!opened || !(*opened)->container->heldDisk())
        return false;
    convert(door, input, output, *containerFormats::named(place->image), *to, std::move(*opened));
    return true;
}

} // namespace

bool convertedWhole(CommandDoor& door) {
    const CommandRequest& request = door.request();
    if (request.files.size() != 1 || !request.directory.isEmpty() ||
        CommandDoor::isStandardOutput(request.output))
        return false;
    const QString input = request.files.constFirst();
    const QString& output = request.output;
    if (door.placeOf(output).kind() != Location::Kind::File)
        return false;
    if (door.placeOf(input).kind() != Location::Kind::File)
        return convertedFolder(door, input, output);
    const ContainerFormat* from = containerFormats::named(input);
    const ContainerFormat* to = containerFormats::named(output);
    if (from && from == to && from->partsOf) {
        // A copy within a kind of several files copies the one file named; the other parts of
        // the set it names are the set's too, and no part of it may be written over.
        for (const QString& part : containerPartPaths(door.files(), input))
            door.readsAlso(part);
        return false;
    }
    if (!from || !to || !from->folder || !to->folder || from == to)
        return false;
    if (!to->holdsDisk) {
        if (!from->partsOf && !to->partsOf && alreadyOfKind(door, input, output))
            return false;
        door.fail({output, QStringLiteral("A %1 is not made from a %2: a whole image or archive "
                                          "converts only to a disk image or a ZipCode disk set")
                               .arg(to->label, from->label)});
        return true;
    }
    convert(door, input, output, *from, *to);
    return true;
}
