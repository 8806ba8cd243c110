// CMD disks and DNP images of real shape with random bytes in their partition table, a native
// partition's header, BAM and directories, an emulated partition's directory track, or anywhere;
// and DNP images of random tracks. Opened by their row of the table of formats, every folder
// entered (a partition, a directory in a directory) and every file read, by the model and
// through the places the chooser and the command line use. Never a crash, a hang or a read
// outside the image; a folder that cannot be entered says why, one listed names a path part
// of its own, an emulated partition lists and reads as the plain image it gives, what lists
// reads through a place as the model reads it, and every write is refused with the image as it
// was.
#include "../BlankD64.h"
#include "../CmdDiskLayout.h"
#include "FuzzCheck.h"
#include "disk/CmdPartition.h"
#include "disk/ContainerFormats.h"
#include "disk/DiskImageContainer.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
using cmdLayout::NativeDisk;

bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A native partition of four tracks: a file, a directory holding a file and a directory, and a
// GEOS file of records.
NativeDisk nativeShape() {
    NativeDisk disk(4, "NATIVE", "ND");
    disk.addFile(NativeDisk::kRoot, "NOTES", 1, QByteArray(600, 'n'));
    const auto docs = disk.addDirectory(NativeDisk::kRoot, "DOCS");
    disk.addFile(docs, "REPORT", 2, QByteArray(300, 'r'));
    disk.addDirectory(docs, "OLD");
    GeosFile geos;
    geos.setCbmType(0x83);
    geos.setStructure(GeosFile::Vlir);
    geos.setGeosType(7);
    geos.setName("Paper");
    geos.setInfoBytes(GeosFile::kClassAt, "Write Image V2.1");
    geos.records[0] = {GeosFile::Record::State::Data, QByteArray(400, 'g')};
    geos.records[1].state = GeosFile::Record::State::Empty;
    disk.addGeos(NativeDisk::kRoot, geos);
    return disk;
}

// A D1M of a 1541 partition holding a file, the native partition, and one of a kind not read.
QByteArray cmdShape(const NativeDisk& native) {
    auto d64 = DiskImageContainer::fromBytes(blankD64("PART", "P1"), DiskKind::D64);
    (void)(*d64)->write("HELLO", Container::Seq, QByteArray(700, 'h'));
    return cmdLayout::image(40, {{cmdLayout::Emulated1541, "D64", 342, (*d64)->bytes()},
                                 {cmdLayout::Native, "NATIVE", 512, native.bytes},
                                 {7, "OTHER", 16, {}}});
}

// Where the input's bytes go in the real shapes: the partition table, the 1541 partition's
// directory track, the native partition's track 1 (header, BAM, directories), or anywhere.
qsizetype placeIn(qsizetype size, int region, qsizetype at, bool cmd) {
    const qsizetype native = cmd ? 342 * 512 : 0;
    const qsizetype places[] = {cmd ? 80 * 40 * 256 + 8 * 256 : 0, cmd ? 357 * 256 : 0,
                                native + 256, native};
    return region < 3 ? (places[region] + at % 4096) % size : at % size;
}

// The folders visited in one run, at most: a directory may list many that lead to others.
constexpr int kFolders = 40;

void checkRefusesWrites(Container& container) {
    const QByteArray old = container.bytes();
    FUZZ_CHECK(!container.writeRefusal().isEmpty());
    FUZZ_CHECK(!container.writeNamed("fuzz.seq", "x"));
    FUZZ_CHECK(!container.writeGeosNamed("fuzz", GeosFile()));
    FUZZ_CHECK(container.bytes() == old);
}

// Everything of a container read, and its folders entered in turn, as many as the budget lets.
void visit(Container& container, const QString& place, FileLayer* files, int depth, int& budget) {
    int throughPlaces = 4; // of the entries of each container, as each reads the image afresh
    for (const Container::Entry& entry : container.entries()) {
        const auto bytes = container.read(entry);
        FUZZ_CHECK(bytes || !bytes.error().isEmpty());
        FUZZ_CHECK(entry.refusal.isEmpty() || (!bytes && bytes.error() == entry.refusal));
        (void)container.readGeos(entry);
        // Through the place the command line makes of its path, as the model reads it.
        if (files && depth < 3 && throughPlaces-- > 0) {
            const Location where = Location::ofPath(place + "/" + entry.listedName, *files);
            FUZZ_CHECK(where.inDiskImage());
            const auto read = readDocumentStart(*files, where, kLargestArchiveBytes);
            const auto found = container.find(entry.listedName);
            FUZZ_CHECK(found);
            const auto expected = container.read(*found);
            FUZZ_CHECK(read.ok() == expected.ok());
            FUZZ_CHECK(!read || read->bytes == *expected);
        }
    }
    (void)container.header();
    (void)container.notice();
    if (const auto space = container.space())
        FUZZ_CHECK(space->free >= 0 && space->free <= 255 * 256);
    checkRefusesWrites(container);
    // An emulated partition is the plain image it gives.
    if (const auto* partition = dynamic_cast<const CmdPartition*>(&container)) {
        const auto plain =
            DiskImageContainer::fromBytes(partition->plainBytes(), partition->plainKind());
        FUZZ_CHECK(plain);
        FUZZ_CHECK((*plain)->entries().size() == container.entries().size());
        for (const Container::Entry& entry : (*plain)->entries()) {
            const auto mine = container.read(container.entries()[entry.index]);
            const auto theirs = (*plain)->read(entry);
            FUZZ_CHECK(mine.ok() == theirs.ok() && (!mine || *mine == *theirs));
        }
    }
    QSet<QString> names;
    for (const Container::Folder& folder : container.folders()) {
        FUZZ_CHECK(!folder.listedName.isEmpty() && !folder.listedName.contains('/') &&
                   folder.listedName != "." && folder.listedName != "..");
        FUZZ_CHECK(!names.contains(folder.listedName.toLower()));
        names.insert(folder.listedName.toLower());
        auto inner = container.folder(folder.listedName);
        FUZZ_CHECK(inner || !inner.error().isEmpty());
        FUZZ_CHECK(folder.refusal.isEmpty() || !inner);
        if (!inner || --budget <= 0)
            continue;
        const QString path = place + "/" + folder.listedName;
        // The listing of the folder's path is the folder's own.
        if (files && depth < 3) {
            const auto listed = listImage(*files, path);
            FUZZ_CHECK(listed.ok() == (*inner)->listingFault().isEmpty());
            FUZZ_CHECK(!listed || (*listed)->entries().size() == (*inner)->entries().size());
        }
        visit(**inner, path, files, depth + 1, budget);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    static QTemporaryDir dir;
    static FileLayer files;
    static const NativeDisk native = nativeShape();
    static const QByteArray cmd = cmdShape(native);
    // The first byte chooses the image or a DNP of the rest's own tracks, the region, and
    // whether the places are read too (each reads the image afresh); the next three where in the
    // region the rest goes.
    const int mode = data[0] & 3, region = data[0] >> 2 & 3;
    const bool places = data[0] & 0x10;
    const qsizetype at = qsizetype(data[1]) << 16 | data[2] << 8 | data[3];
    const QByteArray input(reinterpret_cast<const char*>(data) + 4, qsizetype(size) - 4);
    QByteArray bytes;
    QString name;
    if (mode == 3) {
        // Random tracks: the input, cut to two tracks at most and filled out to whole ones.
        name = QStringLiteral("f.dnp");
        bytes = input.left(2 * 65536);
        bytes.resize(std::max<qsizetype>(1, (bytes.size() + 65535) / 65536) * 65536, '\0');
    } else {
        const bool isCmd = mode != 2;
        name = isCmd ? QStringLiteral("f.d1m") : QStringLiteral("f.dnp");
        bytes = isCmd ? cmd : native.bytes;
        const qsizetype from = placeIn(bytes.size(), region, at, isCmd);
        const qsizetype count = std::min(input.size(), bytes.size() - from);
        bytes.replace(from, count, input.left(count));
    }
    const QString path = dir.filePath(name);
    FUZZ_CHECK(!places || put(path, bytes));
    auto opened = containerFormats::open(path, bytes);
    FUZZ_CHECK(opened);
    Container& container = **opened;
    FUZZ_CHECK(container.check().ok() == container.listingFault().isEmpty());
    int budget = kFolders;
    visit(container, path, places ? &files : nullptr, 0, budget);
    FUZZ_CHECK(files.openHandles() == 0);
    return 0;
}
