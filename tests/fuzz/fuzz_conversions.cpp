// Random files read as each kind of tape and archive, and as a D64 whose directory track is
// random, converted to a new D64 and a new D81, and a D64 to a ZipCode set: never a crash or a
// read outside the input. A disk made holds every file the source lists, in its order, each
// reading back as the source reads it (a CVT file as the GEOS file it holds), with a BAM its
// check accepts; a disk image converts to itself, and its set unpacks to it again.
#include "../BlankD64.h"
#include "FuzzCheck.h"
#include "disk/ContainerFormats.h"
#include "disk/CvtFile.h"
#include "disk/DiskConversion.h"
#include "disk/DiskImage.h"
#include "disk/DiskImageContainer.h"
#include "disk/ZipCodeSet.h"

#include <cstddef>
#include <cstdint>

namespace {
void convertsWhole(const Container& source) {
    for (const DiskKind kind : {DiskKind::D64, DiskKind::D81}) {
        const auto made = diskConversion::toDisk(source, kind, "FUZZ");
        if (const auto held = source.heldDisk()) {
            FUZZ_CHECK(bool(made) == (held->kind == kind));
            FUZZ_CHECK(!made || made->disk == held->bytes);
            continue;
        }
        if (!made)
            continue;
        const auto disk = DiskImageContainer::fromBytes(made->disk, kind);
        FUZZ_CHECK(disk && (*disk)->check() && (*disk)->disk().bamAgrees());
        const QList<Container::Entry>& files = (*disk)->entries();
        FUZZ_CHECK(files.size() == source.entries().size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const Container::Entry& from = source.entries().at(i);
            const auto bytes = source.read(from);
            FUZZ_CHECK(bytes);
            if (cvt::isCvt(*bytes)) {
                FUZZ_CHECK(files[i].flags & Container::Geos);
                continue;
            }
            FUZZ_CHECK(files[i].name == from.name && files[i].type == from.type);
            const auto back = (*disk)->read(files[i]);
            FUZZ_CHECK(back && *back == *bytes);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* name : {"f.t64", "f.lnx", "f.arc", "f.sda", "f.ark", "f.c2n"})
        if (const auto source = containerFormats::open(QString::fromLatin1(name), bytes))
            convertsWhole(**source);

    // The bytes over a blank D64's directory track.
    QByteArray d64 = blankD64();
    constexpr qsizetype kTrack18 = 357 * 256;
    d64.replace(kTrack18, std::min<qsizetype>(bytes.size(), 19 * 256), bytes.left(19 * 256));
    const auto disk = DiskImageContainer::fromBytes(d64, DiskKind::D64);
    FUZZ_CHECK(disk);
    convertsWhole(**disk);
    const ContainerFormat* set = containerFormats::named(QStringLiteral("1!f"));
    const auto parts = set->ofDisk(d64);
    FUZZ_CHECK(parts);
    const QList<std::optional<QByteArray>> unpacked(parts->begin(), parts->end());
    FUZZ_CHECK(ZipCodeSet::diskOfParts({"1!f", "2!f", "3!f", "4!f"}, unpacked).value_or("") == d64);
    return 0;
}
