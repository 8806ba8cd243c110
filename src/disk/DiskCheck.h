#pragma once

#include "base/Expected.h"
#include "disk/BamLayout.h"
#include "disk/DosDirectory.h"
#include "disk/FileStructure.h"

#include <QHash>
#include <QList>
#include <QString>

// Who uses each sector of a disk: the header, the BAM, the directory and every sector each
// listed file owns (by track * 256 + sector), and the sectors of each file, in listing order.
struct DiskUse {
    QHash<int, QString> owners;
    QList<FileSectors> files;
};

// The checks of a disk's directory, files and BAM, on a listing read once. They read the image
// and change nothing.
class DiskCheck {
public:
    DiskCheck(const DosDirectory& directory, const BamLayout& bam, QByteArrayView image)
        : m_directory(directory), m_bam(bam), m_image(image) {}

    // Every sector in use, each with what uses it; the reason when a chain is damaged or two
    // of them share a sector.
    Expected<DiskUse, QString> use(const DiskListing& listing) const;
    // Everything a write relies on: the directory no longer than the disk allows, every chain
    // whole, no sector shared, the BAM marking every one of them used, and no free count saying
    // fewer free sectors than its bitmap. The sectors in use when it passes.
    Expected<DiskUse, QString> check(const DiskListing& listing) const;
    // Each track's free count is its bitmap's.
    Expected<void, QString> countsAgree() const;
    // No sector in use is marked free.
    Expected<void, QString> noneUsedFree(const DiskListing& listing) const;

private:
    const DosDirectory& m_directory;
    const BamLayout& m_bam;
    QByteArrayView m_image;
};
