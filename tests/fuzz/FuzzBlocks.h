#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <random>

// Cuts `bytes` into blocks of sizes drawn from `seed`, empty ones among them: mostly short,
// now and then all that is left. `take` gets each block in order.
template <typename Take> void inRandomBlocks(QByteArrayView bytes, std::uint32_t seed, Take take) {
    std::minstd_rand random(seed + 1);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype left = bytes.size() - at;
        const qsizetype most = random() % 4 == 0 ? left : 17;
        const qsizetype length = std::min<qsizetype>(left, qsizetype(random() % (most + 1)));
        take(bytes.sliced(at, length));
        at += length;
    }
}

// The first byte of a fuzz input as the seed of its blocks, the rest as the stream.
struct SeededStream {
    std::uint32_t seed = 0;
    QByteArrayView bytes;
    SeededStream(const std::uint8_t* data, std::size_t size) {
        if (size > 0)
            seed = data[0];
        bytes = QByteArrayView(data + (size > 0), qsizetype(size) - (size > 0));
    }
};
