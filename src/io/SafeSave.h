#pragma once

#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class PreparedSave;

// Writes a file so that it either holds every byte written and is committed, or stays exactly as
// it was: same bytes, mode, owner and links. The new content goes to a temporary file beside the
// target, which replaces it only after every write, the flush and the sync succeeded; the old
// file's mode and, where the process may set them, its owner and group carry over (set-ID bits
// only with them: a set-ID file whose owner cannot be kept is refused). The temporary file has
// no name until just before the rename where the file system allows that; otherwise, and for
// that moment, it is named with the writer's process number, so that the next writer into the
// folder removes it once that process is gone (see StaleTemporaries.h).
//
// Two cases are written in place instead: a file with more than one hard link (a rename would
// leave the other names with the old text) and a writable file in a folder that cannot take a
// new file. In place, the bytes wait until commit, in memory up to kHeldInMemory and beyond that
// in an unlinked temporary file in the system's temporary folder, so that memory stays flat
// whatever the size. At commit the old bytes are kept the same way, the space for the new ones is
// reserved without changing the file's size, and a failure after the first change (a write, a
// read of the spilled bytes, the truncation, the sync) puts the old bytes and size back. Only
// a failure of that putting back too, or a target that may be written but not read, can leave
// it partly written, and the error says so.
//
// A symbolic link is followed to the file it names. A target that exists and is not a regular
// file, or has no write permission bit, is refused whoever runs the program.
class SafeSave {
public:
    SafeSave() = default;
    ~SafeSave();
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    // Each step that fails says why in plain words from the file system's own error; after a
    // failure every later write and the commit fail with the same reason.
    Expected<void, QString> open(const QString& path);
    Expected<void, QString> write(QByteArrayView bytes);
    // Makes the written bytes the file's content; on any failure the old file is kept.
    Expected<void, QString> commit();
    // Drops what was written; the old file stays.
    void cancel();

    // The commit in two steps, for many files synced at once (see SaveBatch): prepare() makes
    // the new file whole beside the target, without syncing it (a file written in place is
    // committed and synced here), and takePrepared() hands over what is left, the new file to
    // rename over the target once its data is synced; the save is then done.
    Expected<void, QString> prepare();
    PreparedSave takePrepared();
    // Whether the save writes the target itself (a file of several names): once prepared, it
    // is whole and synced, with nothing left to rename.
    bool writesInPlace() const { return m_inPlace; }

    // What an in-place write keeps in memory before it moves its bytes to a temporary file.
    static constexpr qsizetype kHeldInMemory = 4 << 20;

private:
    // Notes the failure, which every later step repeats, and gives it.
    Unexpected<QString> fail(int error);
    Unexpected<QString> fail(const QString& reason);
    QString spillFailure(int error) const;
    Unexpected<QString> spillFailed(int error);
    // 0, or the error number of the refusal.
    int openTemporary();
    // Gives the unnamed temporary file a name beside the target, for the rename; 0 or the
    // error number.
    int nameTemporary();
    Expected<void, QString> openInPlace();
    enum class Sync { Now, Later };
    Expected<void, QString> commitTemporary(Sync sync);
    Expected<void, QString> renameOverTarget();
    Expected<void, QString> commitInPlace();
    Expected<void, QString> holdInPlace(QByteArrayView bytes);
    Expected<void, QString> openSpill();
    // An unnamed file in the system's temporary folder, open for reading and writing.
    Expected<void, QString> openTemporaryFolderFile(int& fd);
    // 0, the error number of a failing read, or minus that of a failing write.
    static int copyBetween(int from, int to, long long count);
    // Holds the in-place target's old bytes, in memory or in a temporary file.
    Expected<void, QString> keepOldBytes();
    // Puts the old bytes back after a failure that changed the target; the failure, said with
    // what is left when that fails too.
    Unexpected<QString> restoreAfter(const QString& reason);

    QByteArray m_targetName;      // the file written, links followed, in the file system's encoding
    QByteArray m_temporaryName;   // empty while the temporary file has no name
    QByteArray m_temporaryFolder; // where an unnamed temporary file is named
    QByteArray m_held; // the bytes of an in-place write, until commit or until they spill
    QByteArray m_old;  // the old bytes of an in-place target, while its new ones go in
    QString m_spillFolder;
    QString m_error; // the failure every step after it repeats
    int m_fd = -1;
    int m_spill = -1;   // the unlinked temporary file of a large in-place write
    int m_oldCopy = -1; // the old bytes of an in-place target too large to hold in memory
    long long m_spilled = 0;
    bool m_readable = false; // the in-place target is open for reading too
    bool m_exists = false;
    bool m_inPlace = false;
    bool m_failed = false;
    bool m_modeMade = false; // the temporary file was made with m_mode
    unsigned m_mode = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
    long long m_oldSize = 0;
};

// A new file made whole beside its target and named, which replaces the target once its data is
// synced: all a prepared save keeps (two names), so that a batch holds many of them in little
// memory. Dropped (or destroyed) before it lands, it is removed and the target stays as it was.
class PreparedSave {
public:
    PreparedSave() = default;
    PreparedSave(QByteArray temporary, QByteArray target);
    PreparedSave(PreparedSave&& other) noexcept;
    PreparedSave& operator=(PreparedSave&& other) noexcept;
    ~PreparedSave();

    // Whether there is a new file to land.
    bool pending() const { return !m_temporary.isEmpty(); }
    // The folder the target is in, to sync once the new file is renamed there.
    QByteArray folderOfTarget() const;
    // Renames the new file over the target; on failure it is removed, the target as it was.
    Expected<void, QString> land();
    void drop();

private:
    QByteArray m_temporary; // the new file's name beside the target
    QByteArray m_target;    // links followed, in the file system's encoding
};
