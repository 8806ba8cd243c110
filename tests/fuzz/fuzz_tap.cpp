// TAP recordings: random pulses after a header of each version, and tapes of real shape (a
// program, a data file and a turbo part, in Kernal blocks) overwritten anywhere: listing and
// reading never crash, read outside the recording or hang, every entry reads as it lists, and
// every write is refused with the recording unchanged.
#include "../KernalTape.h"
#include "ContainerCheck.h"
#include "disk/TapeRecording.h"

#include <cstddef>
#include <cstdint>

namespace {
// Leaders of 200 pulses, shorter than the Kernal's, so that a run is quick.
QByteArray realShaped(int version) {
    KernalTape tape(version);
    const QByteArray loader(200, '\x2a');
    tape.block(KernalTape::header(1, 0x0801, 0x0801 + int(loader.size()), "LOADER"), 200);
    tape.block(loader, 200);
    tape.block(KernalTape::header(4, 0x033C, 0x03FC, "NOTES"), 200);
    QByteArray block(192, 'n');
    block[0] = 2;
    block[100] = 0;
    tape.block(block, 200);
    tape.pause(300000);
    tape.block(KernalTape::header(3, 0xC000, 0xC003, "ONCE"), 200, {.repeat = false});
    tape.block("abc", 200, {.repeat = false});
    tape.turbo(5000);
    return tape.file();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const int version = data[0] % 3;
    static const QByteArray real[] = {realShaped(0), realShaped(1), realShaped(2)};
    const QByteArray random(reinterpret_cast<const char*>(data) + 4, qsizetype(size) - 4);
    QByteArray bytes;
    if (data[1] & 1) {
        bytes = QByteArray("C64-TAPE-RAW") + char(version) + QByteArray(7, '\0') + random;
    } else {
        bytes = real[version];
        const qsizetype at = (qsizetype(data[2]) << 8 | data[3]) * 13 % bytes.size();
        bytes.replace(at, std::min(random.size(), bytes.size() - at), random);
    }
    auto tape = TapeRecording::fromBytes(bytes);
    if (!tape) {
        FUZZ_CHECK(!tape.error().isEmpty());
        return 0;
    }
    static_cast<void>((*tape)->notice());
    checkContainer(**tape, Container::Seq);
    FUZZ_CHECK((*tape)->bytes() == bytes);
    return 0;
}
