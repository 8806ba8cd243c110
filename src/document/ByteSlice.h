#pragma once

#include <QByteArrayView>
#include <algorithm>

// The part of `bytes` from `at`, at most `count` bytes (all when negative), cut at the end:
// never a byte outside them.
inline QByteArrayView sliceOf(QByteArrayView bytes, qsizetype at, qsizetype count = -1) {
    at = std::clamp<qsizetype>(at, 0, bytes.size());
    const qsizetype left = bytes.size() - at;
    return bytes.sliced(at, count < 0 ? left : std::min(count, left));
}
