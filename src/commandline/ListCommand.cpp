// --list: the files in one disk image or archive, after its header line, to standard output.
#include "commandline/CommandDoor.h"
#include "commandline/CommandKinds.h"
#include "commandline/CommandOptions.h"
#include "commandline/CommandRun.h"
#include "disk/ContainerFormats.h"
#include "io/DocumentFiles.h"

namespace {

// What an entry's listing took on trust, said as a warning: the image still lists.
void warnOf(const QString& path, const Container::Entry& entry) {
    if (!entry.warning.isEmpty())
        reportFailure(path, QLatin1String("warning: ") + entry.warning);
}

void run(CommandDoor& door) {
    const QString image = door.request().files.constFirst();
    const auto listing = listImage(door.files(), image);
    if (!listing)
        return door.fail({image, listing.error()});
    QByteArray text;
    // The header line first, as the machine prints a directory; --bare leaves it out.
    if (const auto header = (*listing)->container->header(); header && !door.request().bare)
        text += headerLine(*header).toUtf8() + '\n';
    // What the listing leaves out of the whole container, said once.
    if (const QString notice = (*listing)->container->notice(); !notice.isEmpty())
        reportFailure(CommandDoor::shownPath(image), QLatin1String("warning: ") + notice);
    // The folders first, each by its name and a slash, its kind after a TAB: "3200 partition 1/
    // <TAB>1581 partition". One that cannot be entered says why.
    for (const Container::Folder& folder : (*listing)->container->folders()) {
        text += QByteArray::number(folder.blocks) + ' ' + folder.listedName.toUtf8() + '/';
        if (!folder.kind.isEmpty())
            text += '\t' + folder.kind.toUtf8();
        text += '\n';
        if (!folder.refusal.isEmpty())
            reportFailure(CommandDoor::shownPath(joinPath(image, folder.listedName)),
                          QLatin1String("warning: cannot be entered: ") + folder.refusal);
    }
    for (const Container::Entry& entry : (*listing)->entries()) {
        text += QByteArray::number(entry.blocks) + ' ' + entry.listedName.toUtf8();
        // A GEOS file's class after a TAB, which no listed name holds: "geoWrite document
        // V2.1".
        if ((entry.flags & Container::Geos) && !entry.geosClass().isEmpty())
            text += '\t' + entry.geosClass().toUtf8();
        // Another file's details the same way: a tape program's addresses, "$0801-$0A1E".
        else if (!entry.details().isEmpty())
            text += '\t' + entry.details().toUtf8();
        text += '\n';
        warnOf(CommandDoor::shownPath(joinPath(image, entry.listedName)), entry);
    }
    // The blocks a write can use; the disk's own count beside them when it differs. An archive
    // has no free blocks: it grows with what is put in.
    if (const auto space = spaceOf(**listing)) {
        text += QByteArray::number(space->free) + " blocks free";
        if (space->counted != space->free)
            text += " (the disk's own count says " + QByteArray::number(space->counted) + ')';
        text += ".\n";
    }
    const auto sink = door.outputTo(QString());
    sink->write(text);
    door.failIf(sink->finish());
}

QString usageFault(const QString& name, const CommandRequest& request) {
    if (request.files.size() != 1)
        return QStringLiteral("%1 takes one disk image").arg(name);
    if (!request.output.isEmpty() || !request.directory.isEmpty())
        return QStringLiteral("%1 writes to standard output only").arg(name);
    return {};
}

} // namespace

const CommandKind commandKinds::listing{
    .synopsis = QStringLiteral(" IMAGE"),
    .listsImage = true,
    .usageFault = usageFault,
    .run = run,
};
