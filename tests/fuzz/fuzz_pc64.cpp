// PC64 files of random bytes under every suffix letter: reading never crashes, and a write
// gives a file that reads back as written.
#include "ContainerCheck.h"
#include "disk/Pc64File.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int type = data[0] % 4 + 1;
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    if (bytes.size() >= 8)
        bytes.replace(0, 8, QByteArray("C64File\0", 8));
    auto file = Pc64File::fromBytes(bytes, type);
    if (!file) {
        FUZZ_CHECK(!file.error().isEmpty());
        return 0;
    }
    checkContainer(**file, type, false);
    return 0;
}
