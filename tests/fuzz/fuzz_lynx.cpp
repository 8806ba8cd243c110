// Lynx archives with random directories between a real BASIC program and real files' data:
// listing, reading and rebuilding never crash or read outside the archive, and a rebuilt
// archive keeps every file it could read.
#include "ContainerCheck.h"
#include "disk/LynxArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static const QByteArray shape = [] {
        auto archive = LynxArchive::empty();
        (void)archive->write("FIRST", Container::Seq, QByteArray(600, 'a'));
        (void)archive->write("SECOND", Container::Prg, QByteArray(254, 'b'));
        (void)archive->write("THIRD", Container::Usr, QByteArray(20, 'c'));
        return archive->bytes();
    }();
    // The random bytes overwrite the directory from a random place, or, the first byte odd,
    // replace its text, the rest following the files' data.
    const char* random = reinterpret_cast<const char*>(data) + 2;
    const qsizetype length = qsizetype(size) - 2;
    const qsizetype directory = shape.indexOf('\r') + 1; // after the BASIC program
    QByteArray bytes;
    if (data[0] & 1) {
        const qsizetype text = std::min<qsizetype>(length, 3 * LynxArchive::kBlockBytes);
        bytes = shape.left(directory) + QByteArray(random, text) +
                shape.mid(LynxArchive::kBlockBytes) + QByteArray(random + text, length - text);
    } else {
        bytes = shape;
        const qsizetype at = directory + data[1] % (LynxArchive::kBlockBytes - directory);
        bytes.replace(at, std::min(length, bytes.size() - at), QByteArray(random, length));
    }
    auto archive = LynxArchive::fromBytes(bytes);
    if (!archive) {
        FUZZ_CHECK(!archive.error().isEmpty());
        return 0;
    }
    checkContainer(**archive, data[0] / 2 % 3 + 1);
    return 0;
}
