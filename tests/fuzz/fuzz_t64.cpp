// T64 tape archives with random headers and directories over files' data: listing and reading
// never crash or read outside the archive, and every write is refused.
#include "ContainerCheck.h"
#include "disk/TapeArchive.h"

#include <cstddef>
#include <cstdint>

namespace {
// A real-shaped archive: the header, four directory slots with three files, their data.
QByteArray shape() {
    QByteArray bytes = QByteArray("C64S tape image file").leftJustified(32, '\0');
    bytes.append("\x01\x01\x04\x00\x03\x00\x00\x00", 8)
        .append(QByteArray("TAPE").leftJustified(24));
    const int sizes[] = {300, 20, 1000};
    int offset = 64 + 4 * 32;
    for (int i = 0; i < 3; ++i) {
        const int end = 0x0801 + sizes[i];
        bytes.append("\x01\x82\x01\x08", 4).append(char(end & 0xFF)).append(char(end >> 8));
        bytes.append(2, '\0').append(char(offset & 0xFF)).append(char(offset >> 8));
        bytes.append(6, '\0').append(QByteArray("FILE").leftJustified(16, '\xa0'));
        offset += sizes[i];
    }
    bytes.append(32, '\0');
    for (int i = 0; i < 1320; ++i)
        bytes.append(char(i * 7));
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The random bytes overwrite the header and directory from a random place, or, the first
    // byte odd, stand for them before the data.
    static const QByteArray real = shape();
    const char* random = reinterpret_cast<const char*>(data) + 2;
    const qsizetype length = qsizetype(size) - 2;
    QByteArray bytes;
    if (data[0] & 1) {
        bytes = QByteArray("C64") + QByteArray(random, length) + real.mid(64 + 4 * 32);
    } else {
        bytes = real;
        const qsizetype at = data[1] % (64 + 4 * 32);
        bytes.replace(at, std::min(length, bytes.size() - at), QByteArray(random, length));
    }
    auto archive = TapeArchive::fromBytes(bytes);
    if (!archive) {
        FUZZ_CHECK(!archive.error().isEmpty());
        return 0;
    }
    checkContainer(**archive, Container::Prg);
    FUZZ_CHECK((*archive)->bytes() == bytes);
    return 0;
}
