/*
 * Tests whether a disk's directory, files and free map agree with each other. use goes through the
 * reserved sectors, the directory and the files in that order and enters their sectors in a map of
 * owners, failing at the first double claim. check builds on that map, adds the free map and the
 * free counts, and hands the owners back for a write to use. noneUsedFree builds on it too, while
 * countsAgree looks at the counts alone. The listing is passed in, so it must come from the same
 * image bytes.
 */
#include "disk/DiskCheck.h"

#include "disk/DiskDamage.h"

#include <algorithm>

Expected<DiskUse, QString> DiskCheck::use(const DiskListing& listing) const {
    DiskUse use;
    // Notes the sector as the owner's; the reason when something else has it already.
    QString shared;
    auto take = [&](int t, int s, const QString& owner) {
        // Track 18 sector 1 has the key 18 * 256 + 1 = 4609; dividing by 256 gives the track back,
        // and the remainder is the sector.
        const auto it = use.owners.constFind(t * 256 + s);
        if (it != use.owners.constEnd()) {
            // A sector met twice under one owner is refused as well, so a file cannot claim its
            // own sector again.
            shared = damagedDisk(
                QStringLiteral("%1 and %2 share track %3 sector %4").arg(*it, owner).arg(t).arg(s));
            return false;
        }
        use.owners.insert(t * 256 + s, owner);
        return true;
    };
    if (!m_bam.fault().isEmpty())
        return unexpected(m_bam.fault());
    for (const BamLayout::Reserved& kept : m_bam.reserved())
        if (!take(kept.track, kept.sector, kept.owner))
            return unexpected(shared);
    for (const auto& [t, s] : listing.directory)
        if (!take(t, s, QStringLiteral("the directory")))
            return unexpected(shared);
    use.files.reserve(listing.entries.size());
    for (const DiskImage::Entry& entry : listing.entries) {
        auto owned = sectorsOwned(m_directory, entry);
        if (!owned)
            return unexpected(owned.error());
        const QString owner = QLatin1Char('"') + entry.listedName + QLatin1Char('"');
        for (const SectorChain* part : {&owned->data, &owned->structure})
            for (const auto& [t, s] : *part)
                if (!take(t, s, owner))
                    return unexpected(shared);
        // Moved after the loop above has read it. One item is added per entry, so files[i] belongs
        // to listing.entries[i], which DiskImage::claim relies on to free a replaced file.
        use.files.append(std::move(*owned));
    }
    return use;
}

Expected<DiskUse, QString> DiskCheck::check(const DiskListing& listing) const {
    const DriveGeometry& geometry = m_directory.geometry();
    // A directory sector holds 8 entries, and one sector over the limit is let through: with a
    // limit of 144, 19 sectors (152) pass and 20 (160) do not.
    if (listing.directory.size() * 8 > geometry.maxEntries() + 8)
        return unexpected(
            damagedDisk(QStringLiteral("the directory is longer than the disk allows")));
    auto used = use(listing);
    if (!used)
        return used;
    // In sector order, so that the first lie found is the same on every run.
    QList<int> keys = used->owners.keys();
    std::sort(keys.begin(), keys.end());
    for (int key : keys) {
        if (m_bam.isFree(m_image, key / 256, key % 256))
            return unexpected(
                damagedDisk(QStringLiteral("the BAM marks track %1 sector %2 free, but %3 uses it")
                                .arg(key / 256)
                                .arg(key % 256)
                                .arg(used->owners.value(key))));
    }
    // A count above its bitmap's is only lowered by a write; one below it would hand out
    // sectors the count says are taken.
    for (int t = 1; t <= geometry.tracks(); ++t) {
        if (!(geometry.usableForFiles(t) || t == geometry.directoryTrack()) ||
            !m_bam.keepsCount(m_image, t))
            continue;
        const int count = m_bam.storedCount(m_image, t);
        if (count > geometry.sectorsIn(t))
            return unexpected(
                damagedDisk(QStringLiteral("track %1 counts %2 free sectors, but has %3")
                                .arg(t)
                                .arg(count)
                                .arg(geometry.sectorsIn(t))));
        // A count of 10 with 12 free in the bitmap fails, while 12 with 10 free passes;
        // countFromBitmaps corrects the latter before a write.
        if (const int free = m_bam.freeInBitmap(m_image, t); count < free)
            return unexpected(damagedDisk(
                QStringLiteral("track %1 counts %2 free sectors, but its bitmap marks %3 free")
                    .arg(t)
                    .arg(count)
                    .arg(free)));
    }
    return used;
}

Expected<void, QString> DiskCheck::countsAgree() const {
    const DriveGeometry& geometry = m_directory.geometry();
    for (int t = 1; t <= geometry.tracks(); ++t) {
        if (!m_bam.keepsCount(m_image, t))
            continue;
        const int count = m_bam.storedCount(m_image, t), free = m_bam.freeInBitmap(m_image, t);
        // Stricter than check: a count that is too high fails too, on every track that keeps one.
        if (count != free)
            return unexpected(
                QStringLiteral("track %1 counts %2 free, its map %3").arg(t).arg(count).arg(free));
    }
    return {};
}

Expected<void, QString> DiskCheck::noneUsedFree(const DiskListing& listing) const {
    const auto used = use(listing);
    if (!used)
        return unexpected(used.error());
    // A hash has no fixed order, so which sector is named can differ between runs; check sorts its
    // keys first.
    for (auto it = used->owners.cbegin(); it != used->owners.cend(); ++it) {
        if (m_bam.isFree(m_image, it.key() / 256, it.key() % 256))
            return unexpected(QStringLiteral("track %1 sector %2 is in use but marked free")
                                  .arg(it.key() / 256)
                                  .arg(it.key() % 256));
    }
    return {};
}
