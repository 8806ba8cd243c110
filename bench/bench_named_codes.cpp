// The {names} notation both ways on 16 MiB, beside the ">>>" rule on the same bytes: random
// PETSCII (the notation's worst case, most codes written as names or {$xx}) and a text-like
// stream (letters, spaces and returns with a colour code now and then). Best of 5, no window.
#include "BenchSupport.h"
#include "convert/NamedCodes.h"
#include "convert/PetsciiRules.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::bestMs;
using bench::peakMemoryKiB;
using bench::waitUntilShown;

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(5);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QByteArray textLike(qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size);
    QRandomGenerator random(5);
    while (bytes.size() < size) {
        const int pick = random.bounded(100);
        bytes.append(pick < 70   ? char(65 + random.bounded(26))
                     : pick < 85 ? ' '
                     : pick < 97 ? char(193 + random.bounded(26))
                     : pick < 99 ? '\r'
                                 : char(5));
    }
    bytes.truncate(size);
    return bytes;
}

} // namespace

int main() {
    constexpr qsizetype kSize = 16 << 20;
    std::printf("%-12s %14s %14s %14s %10s %10s\n", "16 MiB of", ">>> ms", "to text ms",
                "from text ms", "to/>>>", "from/>>>");
    for (const auto& [name, bytes] :
         {std::pair{"random", randomBytes(kSize)}, {"text-like", textLike(kSize)}}) {
        QByteArray text;
        const double plain = bestMs(5, [&] { (void)toSEQText(bytes); });
        const double to = bestMs(5, [&] { text = namedTextOf(bytes); });
        const double from = bestMs(5, [&] { (void)petsciiOfNamedText(text); });
        std::printf("%-12s %14.1f %14.1f %14.1f %10.1f %10.1f   (text %.1f MiB)\n", name, plain, to,
                    from, to / plain, from / plain, double(text.size()) / (1 << 20));
    }
    return 0;
}
