// C2N tapes of real shape (a program and data files as cbmconvert writes them) with random
// bytes over their blocks: listing, reading and writing never crash or read outside the tape; a
// write that succeeds reads back and keeps every other file, one that fails changes nothing.
#include "ContainerCheck.h"
#include "disk/C2nTape.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    static const QByteArray real = [] {
        QByteArray zeros(250, 'z');
        for (int i = 0; i < zeros.size(); i += 9)
            zeros[i] = '\0';
        return *C2nTape::blocksOf("GAME", Container::Prg,
                                  QByteArray("\x01\x08", 2) + QByteArray(100, 'p')) +
               *C2nTape::blocksOf("TEXT", Container::Seq, zeros) +
               *C2nTape::blocksOf("FULL", Container::Seq, QByteArray(191, 'f'));
    }();
    const char* random = reinterpret_cast<const char*>(data) + 3;
    const qsizetype length = qsizetype(size) - 3;
    QByteArray bytes = real;
    if (data[0] & 1) {
        // A few random bytes flipped.
        for (qsizetype i = 0; i + 1 < length; i += 2)
            bytes[(std::uint8_t(random[i]) | data[1] << 8) % bytes.size()] = random[i + 1];
    } else {
        const qsizetype at = (data[1] | data[2] << 8) % bytes.size();
        bytes.replace(at, std::min(length, bytes.size() - at), QByteArray(random, length));
    }
    auto tape = C2nTape::fromBytes(bytes);
    if (!tape) {
        FUZZ_CHECK(!tape.error().isEmpty());
        return 0;
    }
    checkContainer(**tape, data[0] & 2 ? Container::Prg : Container::Seq);
    return 0;
}
