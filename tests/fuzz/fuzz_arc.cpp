// ARC and SDA archives of real shape, entries of every mode packed by the tests' packer, with
// random bytes over their headers and codes, or random entries of their own: listing and reading
// never crash, hang or read outside the archive, what lists reads as many bytes as it says, and
// every write is refused.
#include "../ArcLayout.h"
#include "ContainerCheck.h"
#include "disk/ArcArchive.h"

#include <cstddef>
#include <cstdint>

namespace {
// An archive of every version and mode over a few hundred bytes that have runs and text.
QByteArray shape() {
    QByteArray data;
    for (int i = 0; i < 400; ++i)
        data.append(char(i % 37 < 8 ? 'r' : "PETSCII text\r"[i % 13]));
    QList<QByteArray> entries;
    for (int version : {1, 2})
        for (int mode = 0; mode <= (version == 1 ? 2 : 5); ++mode)
            entries << arcLayout::arcEntry({version, mode, "FILE", "SPUR"[mode % 4], data});
    return arcLayout::arc(entries);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    static const QByteArray real = shape();
    const char* random = reinterpret_cast<const char*>(data) + 3;
    const qsizetype length = qsizetype(size) - 3;
    QByteArray bytes;
    switch (data[0] % 4) {
    case 0: // random bytes over the real archive from a random place
        bytes = real;
        bytes.replace((data[1] | data[2] << 8) % real.size(), std::min(length, real.size()),
                      QByteArray(random, length));
        break;
    case 1: // one random entry of a real start: version, mode, then the random rest
        bytes =
            QByteArray(1, char(1 + data[1] % 2)) + char(data[2] % 6) + QByteArray(random, length);
        break;
    case 2: // a few random bytes flipped in the real archive
        bytes = real;
        for (qsizetype i = 0; i + 1 < length; i += 2)
            bytes[(std::uint8_t(random[i]) | data[1] << 8) % bytes.size()] = random[i + 1];
        break;
    default: // the real archive behind a BASIC program of a random line, cut at a random place
        bytes = arcLayout::sda(7 + data[1] % 4, real).left(qsizetype(data[2]) * 64 + length);
        break;
    }
    auto archive = ArcArchive::fromBytes(bytes);
    if (!archive) {
        FUZZ_CHECK(!archive.error().isEmpty());
        return 0;
    }
    for (const Container::Entry& entry : (*archive)->entries())
        FUZZ_CHECK(entry.refusal.isEmpty() == entry.warning.isEmpty());
    checkContainer(**archive, Container::Seq);
    FUZZ_CHECK((*archive)->bytes() == bytes);
    return 0;
}
