// ZipCode sets of real shape (the parts of a disk with a file, packed as disk2zip packs them)
// with random bytes over one part, or a random part in its place: unpacking never crashes or
// reads outside a part; a set that unpacks lists and reads as its disk does, and packs again to
// parts that unpack to the same disk.
#include "../BlankD64.h"
#include "FuzzCheck.h"
#include "disk/DiskImageContainer.h"
#include "disk/ZipCodeSet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    static const QList<QByteArray> real = [] {
        auto disk = DiskImageContainer::fromBytes(blankD64(), DiskKind::D64);
        QByteArray text;
        for (int i = 0; i < 3000; ++i)
            text.append(char(i % 300 < 40 ? 'r' : i * 7));
        (void)(*disk)->write("FILE", Container::Seq, text);
        return *ZipCodeSet::partsOfDisk((*disk)->bytes(), "ID");
    }();
    static const QStringList names{"1!f", "2!f", "3!f", "4!f"};
    const int part = data[0] % 4;
    const char* random = reinterpret_cast<const char*>(data) + 3;
    const qsizetype length = qsizetype(size) - 3;
    QList<std::optional<QByteArray>> parts(real.begin(), real.end());
    QByteArray& changed = *parts[part];
    if (data[0] & 4) {
        changed = changed.left(2) + QByteArray(random, length);
    } else {
        const qsizetype at = (data[1] | data[2] << 8) % changed.size();
        changed.replace(at, std::min(length, changed.size() - at), QByteArray(random, length));
    }
    const auto disk = ZipCodeSet::diskOfParts(names, parts);
    auto set = ZipCodeSet::fromParts(names, parts);
    FUZZ_CHECK(bool(disk) == bool(set));
    if (!set) {
        FUZZ_CHECK(set.error().contains(names[part]));
        return 0;
    }
    FUZZ_CHECK((*set)->bytes() == *disk);
    const auto again = ZipCodeSet::partsOfDisk(*disk, "ID");
    FUZZ_CHECK(again);
    const QList<std::optional<QByteArray>> repacked(again->begin(), again->end());
    FUZZ_CHECK(ZipCodeSet::diskOfParts(names, repacked).value_or(QByteArray()) == *disk);
    // The set lists and reads as the D64 of its bytes, and takes no write.
    const auto plain = DiskImageContainer::fromBytes(*disk, DiskKind::D64);
    FUZZ_CHECK(plain && (*plain)->entries().size() == (*set)->entries().size());
    for (const Container::Entry& entry : (*set)->entries()) {
        const auto read = (*set)->read(entry);
        const auto own = (*plain)->read((*plain)->entries().at(entry.index));
        FUZZ_CHECK(bool(read) == bool(own));
        FUZZ_CHECK(read ? *read == *own : read.error() == own.error());
    }
    FUZZ_CHECK(!(*set)->write("FUZZ", Container::Seq, "x"));
    FUZZ_CHECK((*set)->bytes() == *disk);
    return 0;
}
