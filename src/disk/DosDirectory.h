#pragma once

#include "base/Expected.h"
#include "disk/DiskImage.h"
#include "disk/DriveGeometry.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <utility>

// Sectors by track and sector, in the order a chain links them.
using SectorChain = QList<std::pair<int, int>>;

// The directory as the drive's DOS lays it out and the chains of sectors it and the files are
// made of, read from an image's bytes without changing them.
class DosDirectory {
public:
    DosDirectory(QByteArrayView image, const DriveGeometry& geometry)
        : m_image(image), m_geometry(geometry) {}

    const DriveGeometry& geometry() const { return m_geometry; }
    const unsigned char* sector(int track, int sector) const {
        return reinterpret_cast<const unsigned char*>(m_image.data()) +
               m_geometry.offsetOf(track, sector);
    }
    // The error byte the dump keeps for a sector; sectorErrors::None for an image without them.
    unsigned char errorByteOf(int track, int sector) const;
    // The sectors of the chain that starts at track and sector; subject names it in a reason.
    Expected<SectorChain, QString> walk(int track, int sector, const QString& subject) const;
    // The directory's sectors in chain order; the reason when the chain is damaged.
    Expected<SectorChain, QString> chain() const;
    // The closed SEQ, PRG, USR and REL entries of the directory's sectors, in order, each with
    // where it stands and the structure it names; their listed names are left to the caller.
    QList<DiskImage::Entry> entries(const SectorChain& directory) const;

private:
    QByteArrayView m_image;
    const DriveGeometry& m_geometry;
};

// A directory and the files it lists, read in one walk of its chain.
struct DiskListing {
    SectorChain directory;
    QList<DiskImage::Entry> entries;
};

// Gives a directory's entries their listed names, unique within it, in directory order: a GEOS
// file by its ASCII name, as GEOS shows it, any other by the naming scheme.
void nameEntries(QList<DiskImage::Entry>& entries);
