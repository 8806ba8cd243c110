// Arkive archives of real shape with random directories over real files' data: listing and
// reading never crash or read outside the archive, and every write is refused.
#include "../ArcLayout.h"
#include "ContainerCheck.h"
#include "disk/ArkiveArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static const QByteArray real =
        arcLayout::arkive({{0x81, "FIRST", QByteArray(600, 'a')},
                           {0x84, "RECORDS", QByteArray(300, 'r'), 10, 1},
                           {0x82, "LAST", QByteArray(20, 'c')}});
    // The random bytes overwrite the directory from a random place, or, the first byte odd,
    // stand for it before the real data.
    const char* random = reinterpret_cast<const char*>(data) + 2;
    const qsizetype length = qsizetype(size) - 2;
    QByteArray bytes;
    if (data[0] & 1) {
        bytes = QByteArray(random, length) + real.mid(arcLayout::kBlockBytes);
    } else {
        bytes = real;
        const qsizetype at = data[1] % (1 + 3 * 29);
        bytes.replace(at, std::min(length, bytes.size() - at), QByteArray(random, length));
    }
    auto archive = ArkiveArchive::fromBytes(bytes);
    if (!archive) {
        FUZZ_CHECK(!archive.error().isEmpty());
        return 0;
    }
    checkContainer(**archive, Container::Seq);
    FUZZ_CHECK((*archive)->bytes() == bytes);
    return 0;
}
