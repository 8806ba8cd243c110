#pragma once

#include "base/Expected.h"
#include "disk/BamLayout.h"
#include "disk/CommodoreNames.h"
#include "disk/DriveGeometry.h"
#include "disk/GeosFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

struct DiskListing;

// A Commodore disk image held in memory: a 1541 (D64, 35, 40 or 42 tracks), 1571 (D71), 1581
// (D81), or one of the PET's 8050 (D80, 77 tracks) and 8250 (D82, 154 tracks on two sides) disks,
// as 256-byte sectors, the first three optionally followed by one error byte per sector, which a
// file's listing and read warn of and a write keeps, each sector it writes marked without error. It
// lists the directory, reads a file's chain of sectors and writes a file as the drive does, keeping
// the block availability map (BAM) and its free counts in step, and never giving away a sector a
// file owns (a REL file's side sectors, a GEOS file's info block and records). Every step checks
// what it reads: a damaged image gives a reason, never a hang or a read outside the image. Each
// step that can fail gives its value or the reason it failed. The drive's geometry, the BAM's
// layout, the directory, the files' structures and the check are parts of their own.
class DiskImage {
public:
    using Kind = DiskKind;
    // The file types, as the low bits of a directory entry's type byte.
    enum { Del = 0, Seq = 1, Prg = 2, Usr = 3, Rel = 4 };
    // The largest image of the table of disk geometries.
    static constexpr qint64 kLargestBytes = kLargestDiskImageBytes;

    // What a file is made of, as its entry says: one chain of sectors; a REL file's records and
    // its side sectors; a GEOS file's chain, or its records' chains and their index, each with
    // the GEOS info block.
    enum class Structure { Chain, Relative, GeosSequential, GeosRecords };

    struct Entry {
        QByteArray name; // the PETSCII name without its $A0 padding
        int type = Seq;
        int track = 0;
        int sector = 0;
        int blocks = 0;
        QString listedName; // the name the chooser shows, unique within the image
        int directoryTrack = 0, directorySector = 0, slot = 0;
        Structure structure = Structure::Chain;
        // Entry bytes 21-22: a REL file's first side sector (on a 1581 its super side sector),
        // a GEOS file's info block; 0 for a plain file.
        int linkTrack = 0, linkSector = 0;
        int recordLength = 0; // a REL file's bytes per record
        bool locked = false;  // the type byte's lock bit
    };

    // The kind a file is, by its suffix (any case) and its exact size; nothing when it is none.
    static std::optional<Kind> kindOf(const QString& path, qint64 size);
    // The kind a file's suffix (any case) names, whatever its size; nothing for other names.
    static std::optional<Kind> kindOfName(const QString& path);
    // Takes the image's bytes; the reason when the size fits no kind.
    static Expected<DiskImage, QString> fromBytes(QByteArray bytes, Kind kind);
    // Why a file of that size is no image of the kind, for one too large to be read whole.
    static QString sizeFault(Kind kind, qint64 size);

    const QByteArray& bytes() const { return m_bytes; }
    const DriveGeometry& geometry() const { return m_geometry; }

    // The listed files: closed SEQ, PRG, USR and REL entries, in directory order, a GEOS file
    // listed by its ASCII name; the reason when the directory is damaged.
    Expected<QList<Entry>, QString> files() const;
    // The entry a listed name names, by commodoreNames::entryNamed().
    Expected<Entry, QString> find(const QString& listedName) const;
    // A file's bytes, those of its data chain (a REL file's records); the reason when a sector
    // it owns is damaged, or for a GEOS file of records, which is no one stream of bytes.
    Expected<QByteArray, QString> read(const Entry& entry) const;
    // A GEOS file's directory entry, info block and data, its records for a file of records; the
    // reason when a sector it owns is damaged or the entry is no GEOS file.
    Expected<GeosFile, QString> readGeos(const Entry& entry) const;
    // The class a GEOS file's info block names; empty for another file or an info block off the
    // disk.
    QByteArray geosClassOf(const Entry& entry) const;
    // Writes a GEOS file under a name as the chooser lists it, its info block, index and records
    // in free sectors and its entry with the GEOS bytes: the entry that name lists is replaced
    // (never a REL file), its name kept; another name becomes the GEOS file's name, in ASCII.
    // The reason, with the image unchanged, when it does not fit, the image is damaged, or the
    // file is one the disk would not read back as written (GeosFile::diskFault()).
    Expected<void, QString> writeGeos(const QString& listedName, const GeosFile& file);
    // Writes a file of that PETSCII name and type, replacing one of the same name and type; the
    // reason, with the image unchanged, when it does not fit or the image is damaged.
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data);
    // Writes a file under a name as the chooser lists it: the entry that name lists is
    // replaced, its PETSCII name kept; a name that lists no entry becomes a new file by
    // commodoreNames::nameAndTypeOf().
    Expected<void, QString> write(const QString& listedName, QByteArrayView data);
    // The blocks a write can use: the sectors free in the bitmaps of the tracks files are
    // written on, those the drive writes files on and the BAM keeps.
    int freeBlocks() const;
    // The same tracks' free counts as the disk stores them.
    int storedFreeBlocks() const;
    // What the whole disk's listing says beside its files, once: that its BAM keeps fewer tracks
    // than it has, whose files are read but never written there (a 40-track disk without a
    // SpeedDOS or DolphinDOS map of its last five); empty when there is nothing.
    QString notice() const;
    // The sectors a file owns that the dump's error bytes mark, each with its DOS error, said as
    // the warning its listing and a read of it give; empty when none is marked.
    QString errorsOf(const Entry& entry) const;
    // The error byte the dump holds for a sector; sectorErrors::None for an image without them.
    unsigned char errorByteOf(int track, int sector) const;

    // freeBlocks(), or the reason the BAM cannot say them (an 8050's or 8250's BAM chain that
    // cannot be followed), so that a listing need not show a count of 0 that is no count.
    Expected<int, QString> freeBlocksIfKnown() const;

    // Everything a write relies on: every chain, the directory's and each of the chains a file
    // owns, stays on the disk without looping; each file owns as many sectors as its entry
    // counts; no sector is owned twice (the directory and the BAM included); the BAM marks every
    // one of them used; and no free count says fewer free sectors than its bitmap, which would
    // be taken as room. The reason when one of them fails.
    Expected<void, QString> check() const;
    // The BAM tells the truth: each track's free count is the number of free bits in its map,
    // and no sector of the directory or of a file is marked free. The reason when it does not.
    Expected<void, QString> bamAgrees() const;

private:
    DiskImage(QByteArray bytes, const DriveGeometry& geometry);
    const unsigned char* sector(int track, int sector) const;
    unsigned char* sector(int track, int sector);
    // The directory's chain and the files it lists, read in one walk, each file with its
    // listed name.
    Expected<DiskListing, QString> listing() const;
    // Writes a file into the disk the listing describes, in place of its entry `replaced`
    // (none when negative).
    Expected<void, QString> writeAt(const QByteArray& name, int type, QByteArrayView data,
                                    const Expected<DiskListing, QString>& listed,
                                    qsizetype replaced);
    // The directory slot and the sectors in use for a write in place of the entry `replaced`
    // (none when negative), whose sectors are freed; the reason when the disk fails its check
    // or the directory is full. Changes the image: the caller puts it back on a failure.
    struct Claim;
    Expected<Claim, QString>
    claim(const QByteArray& name, const Expected<DiskListing, QString>& listed, qsizetype replaced);
    // Takes free sectors for the bytes, 254 a sector, linked as a chain whose last sector says
    // how much of it is used; one sector for no bytes. The chain, or nothing when the disk is
    // full.
    std::optional<QList<std::pair<int, int>>> writeChain(QByteArrayView data,
                                                         const QHash<int, QString>& used);
    // The next free sector for a file, never one in `used`.
    std::optional<std::pair<int, int>> allocate(int nearTrack, int afterSector,
                                                const QHash<int, QString>& used);
    // Sets every free count to its bitmap's, as some tools leave them wrong.
    void countFromBitmaps();
    // Whether files are written on a track: one the drive writes them on and the BAM keeps.
    bool writesOn(int track) const;
    // The last track the BAM keeps; 0 for none.
    int lastTrackInBam() const;
    // Marks each sector a write changed as read without error, in an image with error bytes.
    void markWritten(const QByteArray& before);

    QByteArray m_bytes;
    DriveGeometry m_geometry;
    BamLayout m_bam;
};
