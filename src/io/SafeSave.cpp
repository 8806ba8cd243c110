#include "io/SafeSave.h"

#include "io/NativeFiles.h"
#include "io/StaleTemporaries.h"
#include "io/SystemError.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {
// Follows symbolic links in the last part of the path until it names something that is not a
// link, or nothing; `info` and `missing` are then what asking for that path's status gave (0, or
// the error number). A link's relative target is taken from the link's own folder.
bool followLinks(QByteArray& path, int& error, native::Status& info, int& missing) {
    for (int hops = 0; hops < 40; ++hops) {
        missing = native::statusOf(path, info, false);
        if (missing != 0 || info.type != native::Status::Type::Link)
            return true;
        QByteArray target;
        if (const int refused = native::linkTarget(path, target); refused != 0) {
            error = refused;
            return false;
        }
        if (!native::isAbsolute(target))
            target.prepend(native::folderOf(path));
        path = target;
    }
    error = ELOOP;
    return false;
}

bool writeAll(int fd, const char* data, qsizetype size, long long offset, bool positioned,
              int& error) {
    while (size > 0) {
        const long long done = positioned ? native::writeAt(fd, data, size, offset)
                                          : native::writeNext(fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (done == 0) {
            error = EIO;
            return false;
        }
        data += done;
        size -= done;
        offset += done;
    }
    return true;
}
} // namespace

SafeSave::~SafeSave() {
    cancel();
}

Unexpected<QString> SafeSave::fail(int error) {
    return fail(systemErrorText(error));
}

Unexpected<QString> SafeSave::fail(const QString& reason) {
    m_error = reason;
    m_failed = true;
    return unexpected(reason);
}

QString SafeSave::spillFailure(int error) const {
    // Said as such: the target's own disk may well have room.
    return QStringLiteral("%1 (in the temporary folder %2)")
        .arg(systemErrorText(error), m_spillFolder);
}

Unexpected<QString> SafeSave::spillFailed(int error) {
    return fail(spillFailure(error));
}

Expected<void, QString> SafeSave::open(const QString& path) {
    cancel();
    m_failed = false;
    m_error.clear();
    m_targetName = native::encodeName(path);
    if (m_targetName.isEmpty())
        return fail(ENOENT);
    if (const QString refused = native::refusedName(path); !refused.isEmpty())
        return fail(refused);
    int error = 0;
    native::Status info;
    int missing = 0;
    if (!followLinks(m_targetName, error, info, missing))
        return fail(error);
    m_exists = missing == 0;
    if (!m_exists && missing != ENOENT)
        return fail(missing);
    if (m_exists) {
        if (info.type == native::Status::Type::Folder)
            return fail(EISDIR);
        if (info.type != native::Status::Type::Regular)
            return fail(QStringLiteral("It is not a regular file"));
        // Root may write anything; a file with no write bit at all is still read-only to us.
        if (!native::anyWriteBit(info.mode))
            return fail(EACCES);
        // The system's own reason: no permission, or a file system mounted read-only.
        if (const int refused = native::mayWrite(m_targetName); refused != 0)
            return fail(refused);
        m_mode = info.mode;
        m_owner = info.owner;
        m_group = info.group;
        m_oldSize = info.size;
        if (info.links > 1)
            return openInPlace();
    } else {
        m_mode = native::newFileMode();
    }
    const int refused = openTemporary();
    if (refused == 0)
        return {};
    // A folder that takes no new file can still hold a writable file that is written in place.
    if (m_exists && native::refusesNewFiles(refused))
        return openInPlace();
    return fail(refused);
}

int SafeSave::openTemporary() {
    const QByteArray folder = native::folderOf(m_targetName);
    removeStaleTemporaries(folder);
    m_inPlace = false;
    // A file with no name leaves nothing behind when the program is killed; it gets a name only
    // for the moment before the rename.
    // A new file is made with the mode a new file gets, so it needs no change of mode; a
    // replacement gets the old file's mode and owner at commit.
    m_modeMade = false;
    if (native::hasUnnamedFiles()) {
        m_fd = native::openUnnamed(folder, false, m_exists ? 0600 : 0666);
        if (m_fd >= 0) {
            m_temporaryFolder = folder;
            m_modeMade = !m_exists;
            return 0;
        }
        // The kernel or the file system has no such files: a named one instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    // A short name of its own, so that a target name near the length limit still has room.
    QByteArray name = folder + temporaryNamePrefix() + "XXXXXX";
    m_fd = native::createTemporary(name);
    if (m_fd < 0)
        return errno;
    m_temporaryName = name;
    return 0;
}

int SafeSave::nameTemporary() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = m_temporaryFolder + temporaryNamePrefix();
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        const int error = native::nameUnnamed(m_fd, name);
        if (error == 0) {
            m_temporaryName = name;
            return 0;
        }
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

Expected<void, QString> SafeSave::holdInPlace(QByteArrayView bytes) {
    if (m_spill < 0 && m_held.size() + bytes.size() <= kHeldInMemory) {
        m_held.append(bytes.data(), bytes.size());
        return {};
    }
    int error = 0;
    if (m_spill < 0) {
        if (auto opened = openSpill(); !opened)
            return opened;
        if (!writeAll(m_spill, m_held.constData(), m_held.size(), 0, false, error))
            return spillFailed(error);
        m_spilled = m_held.size();
        m_held = QByteArray();
    }
    if (!writeAll(m_spill, bytes.data(), bytes.size(), 0, false, error))
        return spillFailed(error);
    m_spilled += bytes.size();
    return {};
}

Expected<void, QString> SafeSave::openSpill() {
    m_spilled = 0;
    return openTemporaryFolderFile(m_spill);
}

Expected<void, QString> SafeSave::openTemporaryFolderFile(int& fd) {
    m_spillFolder = QDir::tempPath();
    const QByteArray folder = native::encodeName(m_spillFolder);
    // A file with no name is gone by itself however the program ends; where the file system has
    // no such files, a named one is unlinked at once.
    fd = native::openUnnamed(folder, true);
    if (fd < 0) {
        QByteArray name = folder + '/' + temporaryNamePrefix() + "XXXXXX";
        fd = native::createTemporary(name);
        if (fd < 0)
            return spillFailed(errno);
        native::removeFile(name);
    }
    return {};
}

int SafeSave::copyBetween(int from, int to, long long count) {
    QByteArray block(1 << 20, Qt::Uninitialized);
    int error = 0;
    for (long long at = 0; at < count;) {
        const long long got = native::readAt(from, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        if (!writeAll(to, block.constData(), got, at, true, error))
            return -error;
        at += got;
    }
    return 0;
}

Expected<void, QString> SafeSave::openInPlace() {
    // Opened now, so that a refusal is reported before anything is written; nothing is
    // truncated until commit.
    // Read too, to keep the old text until the new one is on the disk; a file that may only be
    // written is written without that.
    m_fd = native::openFile(m_targetName, native::Open::ReadWrite);
    m_readable = m_fd >= 0;
    if (m_fd < 0 && errno == EACCES)
        m_fd = native::openFile(m_targetName, native::Open::WriteOnly);
    if (m_fd < 0)
        return fail(errno);
    m_inPlace = true;
    return {};
}

Expected<void, QString> SafeSave::write(QByteArrayView bytes) {
    if (m_fd < 0 || m_failed)
        return unexpected(m_error);
    if (m_inPlace)
        return holdInPlace(bytes);
    int error = 0;
    if (!writeAll(m_fd, bytes.data(), bytes.size(), 0, false, error))
        return fail(error);
    return {};
}

Expected<void, QString> SafeSave::commit() {
    if (m_fd < 0 || m_failed) {
        cancel();
        return unexpected(m_error);
    }
    auto done = m_inPlace ? commitInPlace() : commitTemporary(Sync::Now);
    if (done && !m_inPlace)
        done = renameOverTarget();
    if (!done)
        cancel();
    return done;
}

Expected<void, QString> SafeSave::prepare() {
    if (m_fd < 0 || m_failed) {
        cancel();
        return unexpected(m_error);
    }
    // Where no one call syncs a whole file system, each file is synced now.
    auto done = m_inPlace                         ? commitInPlace()
                : native::syncsWholeFileSystems() ? commitTemporary(Sync::Later)
                                                  : commitTemporary(Sync::Now);
    if (!done)
        cancel();
    return done;
}

PreparedSave SafeSave::takePrepared() {
    // Written in place, or failed, it has nothing left to land.
    if (m_failed || m_inPlace || m_fd >= 0 || m_temporaryName.isEmpty())
        return {};
    return PreparedSave(std::exchange(m_temporaryName, {}), m_targetName);
}

Expected<void, QString> SafeSave::commitTemporary(Sync sync) {
    // Keeping another user's file theirs is possible only for root; others keep what they get.
    // The owner goes first: a change of owner clears the set-ID bits the mode then sets.
    if (m_exists && native::setOwner(m_fd, m_owner, m_group) != 0 && errno != EPERM)
        return fail(errno);
    if (m_exists && (m_mode & native::setIdBits()) != 0) {
        // Set-ID bits are only kept with the owner and group they were given for.
        native::Status made;
        if (const int error = native::statusOf(m_fd, made); error != 0)
            return fail(error);
        if (made.owner != m_owner || made.group != m_group)
            return fail(QStringLiteral(
                "It is a set-user-ID or set-group-ID file, and its replacement could not keep its "
                "owner and group, so it would lose that bit"));
    }
    if (!m_modeMade && native::setMode(m_fd, m_mode) != 0)
        return fail(errno);
    if (sync == Sync::Now && native::syncData(m_fd) != 0)
        return fail(errno);
    if (m_temporaryName.isEmpty())
        if (const int error = nameTemporary(); error != 0)
            return fail(error);
    const int fd = m_fd;
    m_fd = -1;
    if (native::closeFile(fd) != 0)
        return fail(errno);
    return {};
}

Expected<void, QString> SafeSave::renameOverTarget() {
    if (native::replace(m_temporaryName, m_targetName) != 0)
        return fail(errno);
    m_temporaryName.clear();
    return {};
}

Expected<void, QString> SafeSave::commitInPlace() {
    const bool spilled = m_spill >= 0;
    const long long size = spilled ? m_spilled : m_held.size();
    // The old bytes are kept first, so that a failure after the first change puts them back.
    if (auto kept = keepOldBytes(); !kept)
        return kept;
    // Reserving the space turns a full disk into a refusal before any old byte changes; the
    // reservation keeps the file's size, so a refused one leaves it as it was.
    if (size > m_oldSize) {
        if (native::reserve(m_fd, size) != 0) {
            const int error = errno;
            if (error != EOPNOTSUPP && error != EINVAL && error != ENOSYS) {
                // Gives back what a partial reservation took beyond the end.
                static_cast<void>(native::truncateTo(m_fd, m_oldSize));
                return fail(error);
            }
        }
    }
    int error = 0;
    if (spilled) {
        if (const int copyError = copyBetween(m_spill, m_fd, m_spilled); copyError > 0)
            return restoreAfter(spillFailure(copyError));
        else if (copyError < 0)
            return restoreAfter(systemErrorText(-copyError));
    } else if (!writeAll(m_fd, m_held.constData(), m_held.size(), 0, true, error)) {
        return restoreAfter(systemErrorText(error));
    }
    if (native::truncateTo(m_fd, size) != 0 || native::syncData(m_fd) != 0)
        return restoreAfter(systemErrorText(errno));
    const int fd = m_fd;
    m_fd = -1;
    cancel();
    // The data is on the disk and the file is new: a close that fails now loses nothing, and
    // is no failure of the save.
    native::closeFile(fd);
    return {};
}

Expected<void, QString> SafeSave::keepOldBytes() {
    if (!m_readable)
        return {};
    native::Status info;
    if (const int error = native::statusOf(m_fd, info); error != 0)
        return fail(error);
    m_oldSize = info.size;
    if (m_oldSize <= kHeldInMemory) {
        m_old = QByteArray(qsizetype(m_oldSize), Qt::Uninitialized);
        for (long long at = 0; at < m_oldSize;) {
            const long long got = native::readAt(m_fd, m_old.data() + at, m_oldSize - at, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return fail(got < 0 ? errno : EIO);
            at += got;
        }
        return {};
    }
    if (auto opened = openTemporaryFolderFile(m_oldCopy); !opened)
        return opened;
    if (const int error = copyBetween(m_fd, m_oldCopy, m_oldSize); error != 0)
        return error < 0 ? spillFailed(-error) : fail(error);
    return {};
}

Unexpected<QString> SafeSave::restoreAfter(const QString& reason) {
    if (!m_readable)
        return fail(reason + QStringLiteral(" (the file was written in part: it cannot be read, "
                                            "so its old text was not kept)"));
    int error = 0;
    if (native::truncateTo(m_fd, m_oldSize) != 0)
        error = errno;
    else if (m_oldCopy >= 0)
        error = std::abs(copyBetween(m_oldCopy, m_fd, m_oldSize));
    else
        writeAll(m_fd, m_old.constData(), m_old.size(), 0, true, error);
    if (error == 0 && native::syncData(m_fd) != 0)
        error = errno;
    if (error == 0)
        return fail(reason);
    return fail(QStringLiteral("%1 (the file was written in part, and putting its old text back "
                               "failed too: %2)")
                    .arg(reason, systemErrorText(error)));
}

void SafeSave::cancel() {
    if (m_fd >= 0) {
        native::closeFile(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryName.isEmpty()) {
        native::removeFile(m_temporaryName);
        m_temporaryName.clear();
    }
    if (m_spill >= 0) {
        native::closeFile(m_spill);
        m_spill = -1;
    }
    if (m_oldCopy >= 0) {
        native::closeFile(m_oldCopy);
        m_oldCopy = -1;
    }
    m_spilled = 0;
    m_held = QByteArray();
    m_old = QByteArray();
}

PreparedSave::PreparedSave(QByteArray temporary, QByteArray target)
    : m_temporary(std::move(temporary)), m_target(std::move(target)) {}

PreparedSave::PreparedSave(PreparedSave&& other) noexcept
    : m_temporary(std::exchange(other.m_temporary, {})), m_target(std::move(other.m_target)) {}

PreparedSave& PreparedSave::operator=(PreparedSave&& other) noexcept {
    if (this != &other) {
        drop();
        m_temporary = std::exchange(other.m_temporary, {});
        m_target = std::move(other.m_target);
    }
    return *this;
}

PreparedSave::~PreparedSave() {
    drop();
}

QByteArray PreparedSave::folderOfTarget() const {
    const QByteArray folder = native::folderOf(m_target);
    return folder.isEmpty() ? QByteArrayLiteral(".") : folder;
}

Expected<void, QString> PreparedSave::land() {
    if (native::replace(m_temporary, m_target) != 0) {
        const int error = errno;
        drop();
        return unexpected(systemErrorText(error));
    }
    m_temporary.clear();
    return {};
}

void PreparedSave::drop() {
    if (!m_temporary.isEmpty()) {
        native::removeFile(m_temporary);
        m_temporary.clear();
    }
}
