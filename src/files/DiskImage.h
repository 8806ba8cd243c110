#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// A Commodore disk image held in memory: a 1541 (D64, 35 or 40 tracks), 1571 (D71) or 1581
// (D81) disk as 256-byte sectors, optionally followed by one error byte per sector. It lists
// the directory, reads a file's chain of sectors and writes a file as the drive does, keeping the
// block availability map (BAM) and its free counts in step. Every step checks what it reads: a
// damaged image gives a reason, never a hang or a read outside the image.
class DiskImage {
public:
    enum class Kind { D64, D71, D81 };
    // The file types, as the low bits of a directory entry's type byte.
    enum { Del = 0, Seq = 1, Prg = 2, Usr = 3, Rel = 4 };
    // The largest image there is, a D81 with error bytes.
    static constexpr qint64 kLargestBytes = 822400;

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
    // Takes the image's bytes; nothing, with the reason, when the size fits no kind.
    static std::optional<DiskImage> fromBytes(QByteArray bytes, Kind kind, QString* reason);

    const QByteArray& bytes() const { return m_bytes; }

    // The listed files: closed SEQ, PRG, USR and REL entries, in directory order. Nothing, with
    // the reason, when the directory is damaged.
    std::optional<QList<Entry>> files(QString* reason) const;
    // The entry a listed name names, matched without regard to case.
    std::optional<Entry> find(const QString& listedName, QString* reason) const;
    // A file's bytes; nothing, with the reason, when its chain is damaged.
    std::optional<QByteArray> read(const Entry& entry, QString* reason) const;
    // Writes a file of that PETSCII name and type, replacing one of the same name and type;
    // false, with the image unchanged and the reason, when it does not fit or the image is
    // damaged.
    bool write(const QByteArray& name, int type, QByteArrayView data, QString* reason);
    // The free blocks the BAM counts, outside the directory track.
    int freeBlocks() const;

    // Checks every chain, the directory's and each file's: loops, links off the disk, block
    // counts that disagree with the chain and sectors shared by two files are damage.
    bool check(QString* reason) const;
    // The BAM tells the truth: each track's free count is the number of free bits in its map,
    // and no sector of the directory or of a file is marked free.
    bool bamAgrees(QString* reason) const;

    // The listed name of a directory name and type, before it is made unique.
    static QString listedNameOf(const QByteArray& name, int type);
    // A name box's text as a PETSCII name and type: a ".seq", ".prg" or ".usr" suffix sets the
    // type and is not part of the name; any other name is a SEQ file.
    static std::pair<QByteArray, int> nameAndTypeOf(const QString& text);

private:
    DiskImage(QByteArray bytes, Kind kind, int tracks);
    int sectorsIn(int track) const;
    qsizetype offsetOf(int track, int sector) const;
    bool valid(int track, int sector) const;
    const unsigned char* sector(int track, int sector) const;
    unsigned char* sector(int track, int sector);
    int directoryTrack() const { return m_kind == Kind::D81 ? 40 : 18; }
    int firstDirectorySector() const { return m_kind == Kind::D81 ? 3 : 1; }
    int maxEntries() const { return m_kind == Kind::D81 ? 296 : 144; }

    // The BAM entry of a track: where its free count and bitmap are; false for tracks the BAM
    // does not describe.
    bool bamOf(int track, unsigned char** count, unsigned char** bitmap) const;
    bool isFree(int track, int sector) const;
    void setFree(int track, int sector, bool free);
    bool usableForFiles(int track) const;
    int bitmapBytes() const { return m_kind == Kind::D81 ? 5 : 3; }
    // Sets every free count to its bitmap's, as some tools leave them wrong.
    void countFromBitmaps();
    std::optional<std::pair<int, int>> allocate(int nearTrack, int afterSector, int interleave);
    // The sectors of the chain that starts at track and sector; subject names it in a reason.
    std::optional<QList<std::pair<int, int>>> walk(int track, int sector, const QString& subject,
                                                   QString* reason) const;
    // The directory's sectors in chain order; nothing when the chain is damaged.
    std::optional<QList<std::pair<int, int>>> directoryChain(QString* reason) const;
    // The sectors of a file's chain; nothing when it is damaged.
    std::optional<QList<std::pair<int, int>>> chainOf(const Entry& entry, QString* reason) const;

    QByteArray m_bytes;
    Kind m_kind;
    int m_tracks;
    QList<qsizetype> m_trackStart;
    int m_extendedBam = 0; // a 40-track D64's BAM for tracks 36-40: $C0, $AC or none (0)
};
