#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The drives whose disks the program holds as images: the 1541 (D64, 35 or 40 tracks), 1571
// (D71), 1581 (D81), and the PET's 8050 (D80) and 8250 (D82).
enum class DiskKind { D64, D71, D81, D80, D82 };

// The shape of a drive's disk: its tracks and their sectors, where each sector lies in the
// image, where the directory lives and how the drive lays out files on it. Nothing here reads
// the image's bytes.
class DriveGeometry {
public:
    static constexpr int kSectorBytes = 256;

    // The geometry of an image of that kind and size; nothing when no such image has that size.
    static std::optional<DriveGeometry> of(DiskKind kind, qint64 imageBytes);
    // The kind a suffix (any case, without its dot) names; nothing for others.
    static std::optional<DiskKind> kindOfSuffix(QStringView suffix);
    // A kind as messages name it: its suffix in capitals.
    static QString nameOf(DiskKind kind);

    DiskKind kind() const { return m_kind; }
    int tracks() const { return m_tracks; }
    int sectorsIn(int track) const;
    bool valid(int track, int sector) const;
    qsizetype offsetOf(int track, int sector) const {
        return m_trackStart[track] + qsizetype(sector) * kSectorBytes;
    }

    int directoryTrack() const;
    int firstDirectorySector() const { return m_kind == DiskKind::D81 ? 3 : 1; }
    int maxEntries() const;
    // The step between a new directory sector and the last one.
    int directoryInterleave() const { return m_kind == DiskKind::D81 ? 1 : 3; }
    // The step between the sectors of a file, as the drive writes them.
    int fileInterleave() const;
    // Whether the drive writes files on a track: not on the directory's, nor on a 1571's BAM
    // track, nor on the five extra tracks of a 40-track 1541 disk.
    bool usableForFiles(int track) const;
    // Whether a REL file's side sectors hang off a super side sector, as a 1581 writes them.
    bool hasSuperSideSector() const { return m_kind == DiskKind::D81; }

private:
    DriveGeometry(DiskKind kind, int tracks);
    DiskKind m_kind;
    int m_tracks;
    QList<qsizetype> m_trackStart;
};
