#pragma once

#include "disk/DriveGeometry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Where a disk's block availability map (BAM) keeps each track's free count and bitmap, found
// once from the image: a 1541's in its header sector (a 40-track disk's extra tracks at $C0 or
// $AC, or nowhere), a 1571's second side in its own sector, a 1581's in two sectors, an 8050's
// and 8250's in a chain of sectors each saying which tracks it covers. Every reader and writer
// of the map asks here; nothing else knows a layout. The places are offsets into the image, so
// that a read goes through the image's bytes as they are and a write through the bytes it is
// given.
class BamLayout {
public:
    // A sector the BAM or the disk header keeps, with what keeps it.
    struct Reserved {
        int track, sector;
        QString owner;
    };

    // The map of an image, laid out by the shape its kind's row of the table names.
    static BamLayout of(QByteArrayView image, const DriveGeometry& geometry);

    // The shapes of the drives' maps, as the rows of the table of disk geometries name them.
    // The 1541's in its header sector, a 40-track disk's extra tracks at $C0 or $AC, or nowhere.
    static void commodore1541(BamLayout& layout, QByteArrayView image);
    // The 1541's, and the second side's counts after it and bitmaps in their own sector.
    static void commodore1571(BamLayout& layout, QByteArrayView image);
    // The 1581's two sectors after its header, 40 tracks each.
    static void commodore1581(BamLayout& layout, QByteArrayView image);
    // The 8050's and 8250's chain of sectors from the disk header, each saying which tracks it
    // covers.
    static void pet(BamLayout& layout, QByteArrayView image);

    // Whether the BAM has an entry for a track.
    bool describes(int track) const { return place(track).count >= 0; }
    bool isFree(QByteArrayView image, int track, int sector) const;
    void setFree(QByteArray& image, int track, int sector, bool free) const;
    // The free sectors of a track by its bitmap, on the sectors the track has.
    int freeInBitmap(QByteArrayView image, int track) const;
    // The free count the disk stores for a track; 0 for a track the BAM does not describe.
    int storedCount(QByteArrayView image, int track) const;
    void setStoredCount(QByteArray& image, int track, int count) const;
    // Whether the BAM keeps a free count for a track: some tools leave a 1571's second side's
    // counts all zero and keep only its bitmaps.
    bool keepsCount(QByteArrayView image, int track) const;
    // The header and BAM sectors, in the order they are found.
    const QList<Reserved>& reserved() const { return m_reserved; }
    // Why the BAM cannot be used, as a whole reason; empty when it can.
    const QString& fault() const { return m_fault; }

private:
    struct Place {
        qsizetype count = -1, bitmap = -1;
        bool countMayBeBlank = false;
    };
    explicit BamLayout(const DriveGeometry& geometry) : m_geometry(geometry) {}
    // Follows an 8050's or 8250's chain of BAM sectors from the disk header.
    void layOutPet(QByteArrayView image);
    Place place(int track) const {
        return track >= 1 && track < m_places.size() ? m_places[track] : Place();
    }

    DriveGeometry m_geometry;
    QList<Place> m_places; // by track, track 0 unused
    QList<Reserved> m_reserved;
    QString m_fault;
    qsizetype m_blankableCounts = -1; // where the counts that may all be zero start
};
