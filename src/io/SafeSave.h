#pragma once

#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writes a file so that it either holds every byte written and is committed, or stays exactly as
// it was: same bytes, mode, owner and links. The new content goes to a temporary file beside the
// target, which replaces it only after every write, the flush and the sync succeeded; the old
// file's mode and, where the process may set them, its owner and group carry over.
//
// Two cases are written in place instead: a file with more than one hard link (a rename would
// leave the other names with the old text) and a writable file in a folder that cannot take a
// new file. In place, the bytes wait until commit, in memory up to kHeldInMemory and beyond that
// in an unlinked temporary file in the system's temporary folder, so that memory stays flat
// whatever the size. At commit the space for them is reserved in the target before the old
// content is touched, so a full disk still leaves the file as it was; an I/O error in the middle
// of the copy can leave it partly written.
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

    // What an in-place write keeps in memory before it moves its bytes to a temporary file.
    static constexpr qsizetype kHeldInMemory = 4 << 20;

private:
    // Notes the failure, which every later step repeats, and gives it.
    Unexpected<QString> fail(int error);
    Unexpected<QString> fail(const QString& reason);
    Unexpected<QString> spillFailed(int error);
    // 0, or the error number of the refusal.
    int openTemporary();
    Expected<void, QString> openInPlace();
    Expected<void, QString> commitTemporary();
    Expected<void, QString> commitInPlace();
    Expected<void, QString> holdInPlace(QByteArrayView bytes);
    Expected<void, QString> openSpill();
    // 0, or the error number of the failing read or write.
    int copySpillIntoTarget();

    QByteArray m_targetName; // the file written, links followed, in the file system's encoding
    QByteArray m_temporaryName;
    QByteArray m_held; // the bytes of an in-place write, until commit or until they spill
    QString m_spillFolder;
    QString m_error; // the failure every step after it repeats
    int m_fd = -1;
    int m_spill = -1; // the unlinked temporary file of a large in-place write
    long long m_spilled = 0;
    bool m_exists = false;
    bool m_inPlace = false;
    bool m_failed = false;
    unsigned m_mode = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
    long long m_oldSize = 0;
};
