// Random files named as a T64 tape, a Lynx, ARC, SDA or Arkive archive, a C2N tape, a PC64 file
// and the first part of a ZipCode set (its other parts real), through the places the chooser and
// the command line use: listing, reading every listed file, and a write. Never a crash, a read
// outside the file or a handle left open; what lists reads as the model reads it, a PC64 file
// gives the bytes after its header, and a write that succeeds reads back while one that fails
// leaves the file as it was.
#include "../BlankD64.h"
#include "FuzzCheck.h"
#include "disk/ContainerFormats.h"
#include "disk/ZipCodeSet.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
bool put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static FileLayer files;
    // The set's other parts, of a blank disk.
    static const QList<QByteArray> setParts = [] {
        const QList<QByteArray> parts = *ZipCodeSet::partsOfDisk(blankD64(), "ID");
        for (int part = 1; part < ZipCodeSet::kParts; ++part)
            put(dir.filePath(QStringLiteral("%1!f").arg(part + 1)), parts[part]);
        return parts;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* name :
         {"f.t64", "f.lnx", "f.s00", "f.arc", "f.sda", "f.ark", "f.c2n", "1!f"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        FUZZ_CHECK(put(path, bytes));
        const auto listing = listImage(files, path);
        const ContainerFormat* format = containerFormats::named(path);
        QList<std::optional<QByteArray>> parts(setParts.begin(), setParts.end());
        parts[0] = bytes;
        const auto model =
            format->partsOf ? format->openParts(*format->partsOf(QString::fromLatin1(name)), parts)
                            : containerFormats::open(path, bytes);
        FUZZ_CHECK(bool(listing) == bool(model));
        if (listing) {
            FUZZ_CHECK((*listing)->entries().size() == (*model)->entries().size());
            for (const Container::Entry& entry : (*listing)->entries()) {
                const Location where = containerFormats::namesSingleFile(path)
                                           ? Location::ofPath(path, files)
                                           : Location::ofPath(path + "/" + entry.listedName, files);
                const auto read = readDocumentStart(files, where, kLargestArchiveBytes);
                const auto own = (*model)->find(entry.listedName);
                FUZZ_CHECK(own);
                const auto expected = (*model)->read(*own);
                FUZZ_CHECK(bool(read) == bool(expected));
                FUZZ_CHECK(!read || read->bytes == *expected);
            }
        }
        const Location target = containerFormats::namesSingleFile(path)
                                    ? Location::ofPath(path, files)
                                    : Location::ofPath(path + "/new.seq", files);
        const auto written = writeFileExactly(files, target, "written");
        if (written) {
            const auto back = readDocumentStart(files, target);
            FUZZ_CHECK(back && back->bytes == "written");
        } else {
            FUZZ_CHECK(contents(path) == bytes);
        }
        FUZZ_CHECK(files.openHandles() == 0);
    }
    return 0;
}
