#pragma once

#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// A Commodore disk image held in memory: a 1541 (D64, 35 or 40 tracks), 1571 (D71), 1581 (D81),
// or one of the PET's 8050 (D80, 77 tracks) and 8250 (D82, 154 tracks on two sides) disks, as
// 256-byte sectors, the first three optionally followed by one error byte per sector. It lists
// the directory, reads a file's chain of sectors and writes a file as the drive does, keeping the
// block availability map (BAM) and its free counts in step. Every step checks what it reads: a
// damaged image gives a reason, never a hang or a read outside the image. Each step that can fail
// gives its value or the reason it failed.
class DiskImage {
public:
    enum class Kind { D64, D71, D81, D80, D82 };
    // The file types, as the low bits of a directory entry's type byte.
    enum { Del = 0, Seq = 1, Prg = 2, Usr = 3, Rel = 4 };
    // The largest image there is, a D82.
    static constexpr qint64 kLargestBytes = 1066496;

    struct Entry {
        QByteArray name; // the PETSCII name without its $A0 padding
        int type = Seq;
        int track = 0;
        int sector = 0;
        int blocks = 0;
        QString listedName; // the name the chooser shows, unique within the image
        int directoryTrack = 0, directorySector = 0, slot = 0;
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

    // The listed files: closed SEQ, PRG, USR and REL entries, in directory order; the reason
    // when the directory is damaged.
    Expected<QList<Entry>, QString> files() const;
    // The entry a listed name names, by entryNamed().
    Expected<Entry, QString> find(const QString& listedName) const;
    // A file's bytes; the reason when its chain is damaged.
    Expected<QByteArray, QString> read(const Entry& entry) const;
    // Writes a file of that PETSCII name and type, replacing one of the same name and type; the
    // reason, with the image unchanged, when it does not fit or the image is damaged.
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data);
    // Writes a file under a name as the chooser lists it: the entry that name lists is
    // replaced, its PETSCII name kept; a name that lists no entry becomes a new file by
    // nameAndTypeOf().
    Expected<void, QString> write(const QString& listedName, QByteArrayView data);
    // The blocks a write can use: the sectors free in the bitmaps of the tracks files are
    // written on.
    int freeBlocks() const;
    // The same tracks' free counts as the disk stores them.
    int storedFreeBlocks() const;

    // Everything a write relies on: every chain, the directory's and each file's, stays on the
    // disk without looping and with the block count of its entry; no sector is in two chains
    // (the directory and the BAM included); the BAM marks every one of them used; and no free
    // count says fewer free sectors than its bitmap, which would be taken as room. The reason
    // when one of them fails.
    Expected<void, QString> check() const;
    // The BAM tells the truth: each track's free count is the number of free bits in its map,
    // and no sector of the directory or of a file is marked free. The reason when it does not.
    Expected<void, QString> bamAgrees() const;

    // The listed name of a directory name and type, before it is made unique.
    static QString listedNameOf(const QByteArray& name, int type);
    // The listed name of an entry among those already taken (kept in lower case): of two that
    // would list alike, the later ones get ~2, ~3, ... before the type. Takes the name.
    static QString uniqueListedName(const QString& base, QSet<QString>& taken);
    // A name as the user gives it, as the entry it names lists, in lower case: a name with no
    // ".seq", ".prg" or ".usr" suffix is the SEQ file's, as a write of that name makes one. Two
    // names of one listed form name one entry.
    static QString listedFormOf(const QString& asked);
    // Whether a name as the user gives it names the entry listed so: the same letters in any
    // case, or its listed form.
    static bool namesListed(const QString& asked, const QString& listed);
    // The entry of a listing (a disk image's or an archive's) that a name given by the user
    // names: the first it namesListed(), else the first whose PETSCII name and type are those
    // nameAndTypeOf() gives it ("x{$a0}y" for the file listed "x y.seq"). Every read and write
    // of a name in an image or an archive looks it up so, so that a name writes the entry it
    // reads and reads back what was written under it.
    template <typename Entries>
    static const typename Entries::value_type* entryNamed(const QString& asked,
                                                          const Entries& entries) {
        for (const auto& entry : entries)
            if (namesListed(asked, entry.listedName))
                return &entry;
        if (const auto named = nameAndTypeOf(asked)) {
            for (const auto& entry : entries)
                if (entry.name == named->first && entry.type == named->second)
                    return &entry;
        }
        return nullptr;
    }
    // A name box's text as a PETSCII name and type, the inverse of listedNameOf(): a ".seq",
    // ".prg" or ".usr" suffix sets the type and is not part of the name (any other name is a
    // SEQ file), {$xx} is the byte xx, every other character the code that lists as it. The
    // reason for a character no code lists as, or a name empty or too long; the reasons name the
    // holder of the file, "a disk image" or what else takes the name.
    static Expected<std::pair<QByteArray, int>, QString>
    nameAndTypeOf(const QString& text, const QString& holder = QStringLiteral("a disk image"));

private:
    DiskImage(QByteArray bytes, Kind kind, int tracks);
    int sectorsIn(int track) const;
    qsizetype offsetOf(int track, int sector) const;
    bool valid(int track, int sector) const;
    const unsigned char* sector(int track, int sector) const;
    unsigned char* sector(int track, int sector);
    bool isPet() const { return m_kind == Kind::D80 || m_kind == Kind::D82; }
    int directoryTrack() const { return m_kind == Kind::D81 ? 40 : isPet() ? 39 : 18; }
    int firstDirectorySector() const { return m_kind == Kind::D81 ? 3 : 1; }
    int maxEntries() const { return m_kind == Kind::D81 ? 296 : isPet() ? 224 : 144; }
    // Follows a D80's or D82's chain of BAM sectors from the disk header, noting which tracks
    // each one covers; a chain that cannot be followed leaves the reason in m_bamFault.
    void findPetBam();

    // The BAM entry of a track: where its free count and bitmap are; false for tracks the BAM
    // does not describe.
    bool bamOf(int track, unsigned char** count, unsigned char** bitmap) const;
    bool isFree(int track, int sector) const;
    void setFree(int track, int sector, bool free);
    bool usableForFiles(int track) const;
    // Sets every free count to its bitmap's, as some tools leave them wrong.
    void countFromBitmaps();
    // The free sectors of a track by its bitmap, on the sectors the track has.
    int freeInBitmap(int track) const;
    Expected<void, QString> writeAt(const QByteArray& name, int type, QByteArrayView data,
                                    const std::optional<Entry>& replaced);
    // A PETSCII name a directory entry can hold: 1 to 16 bytes; the reason otherwise.
    static Expected<void, QString> nameFits(const QByteArray& name,
                                            const QString& holder = QStringLiteral("a disk image"));
    // A name box's text without its type suffix, and the type that suffix sets.
    static std::pair<QString, int> splitType(const QString& text);
    // Whether the BAM keeps free counts for a track; a D71's second side may carry none.
    bool hasStoredCount(int track) const;
    // Every sector the directory, the BAM and each listed file use, each with what uses it; the
    // reason when a chain is damaged or two of them share a sector.
    Expected<QHash<int, QString>, QString> usedSectors() const;
    // check(), giving the sectors in use when it passes.
    Expected<QHash<int, QString>, QString> checkedUse() const;
    // The next free sector for a file, never one in `used`.
    std::optional<std::pair<int, int>> allocate(int nearTrack, int afterSector, int interleave,
                                                const QHash<int, QString>& used);
    using Chain = QList<std::pair<int, int>>;
    // The sectors of the chain that starts at track and sector; subject names it in a reason.
    Expected<Chain, QString> walk(int track, int sector, const QString& subject) const;
    // The directory's sectors in chain order; the reason when the chain is damaged.
    Expected<Chain, QString> directoryChain() const;
    // The sectors of a file's chain; the reason when it is damaged.
    Expected<Chain, QString> chainOf(const Entry& entry) const;

    QByteArray m_bytes;
    Kind m_kind;
    int m_tracks;
    QList<qsizetype> m_trackStart;
    int m_extendedBam = 0; // a 40-track D64's BAM for tracks 36-40: $C0, $AC or none (0)
    // A D80's or D82's BAM sectors in chain order, each with the first track it covers.
    struct BamSector {
        int track, sector, firstTrack;
    };
    QList<BamSector> m_petBam;
    QString m_bamFault; // why a D80's or D82's BAM cannot be used; empty when it can
};
