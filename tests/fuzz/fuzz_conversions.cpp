// Tapes and archives of real shape (a T64, a Lynx, ARC, Arkive and C2N archive of a few files)
// with random bytes over them, or random files read as each of those kinds, and a D64 whose
// directory track is random, converted to a new D64 and a new D81, and a D64 to a ZipCode set:
// never a crash or a read outside the input. A disk made holds every file the source lists, in
// its order, each reading back as the source reads it (a CVT file as the GEOS file it holds),
// with a BAM its check accepts; a disk image converts to itself, and its set unpacks to it again.
#include "../ArcLayout.h"
#include "../BlankD64.h"
#include "../TapeLayout.h"
#include "FuzzCheck.h"
#include "disk/C2nTape.h"
#include "disk/ContainerFormats.h"
#include "disk/CvtFile.h"
#include "disk/DiskConversion.h"
#include "disk/DiskImage.h"
#include "disk/DiskImageContainer.h"
#include "disk/LynxArchive.h"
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

// The kinds converted, each with a sample of real shape.
const QList<std::pair<QString, QByteArray>>& samples() {
    static const QList<std::pair<QString, QByteArray>> all = [] {
        const QByteArray text = "Dear reader,\rthe letter.\r";
        const QByteArray program = withAddress(0x0801, QByteArray(600, 'p'));
        auto lynx = LynxArchive::empty();
        (void)lynx->write("LETTER", Container::Seq, text);
        (void)lynx->write("GAME", Container::Prg, program);
        using namespace arcLayout;
        const QByteArray arc = arcLayout::arc({arcEntry({2, Stored, "LETTER", 'S', text}),
                                               arcEntry({2, Packed, "GAME", 'P', program})});
        return QList<std::pair<QString, QByteArray>>{
            {"f.t64", tape({{1, 0x82, "GAME", program}, {1, 0x81, "LETTER", text}}, 2, 4)},
            {"f.lnx", lynx->bytes()},
            {"f.arc", arc},
            {"f.sda", sda(9, arc)},
            {"f.ark", arkive({{0x81, "LETTER", text}, {0x82, "GAME", program}})},
            {"f.c2n", *C2nTape::blocksOf("GAME", Container::Prg, program) +
                          *C2nTape::blocksOf("LETTER", Container::Seq, text)},
        };
    }();
    return all;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);
    const auto& [name, sample] = samples()[data[0] % samples().size()];
    QByteArray source = bytes;
    if (!(data[0] & 0x80)) {
        source = sample;
        const qsizetype at = (data[1] | data[2] << 8) % source.size();
        source.replace(at, std::min(bytes.size(), source.size() - at), bytes);
    }
    if (const auto model = containerFormats::open(name, source))
        convertsWhole(**model);

    // Half the inputs: the bytes over a blank D64's directory track.
    if (!(data[0] & 0x40))
        return 0;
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
