/*
 * Reads and writes through plain POSIX descriptors, repeating calls that a signal interrupts and
 * turning errno into text for the caller. A StreamInput is opened once, read until 0 or -1, and
 * closes its descriptor when destroyed. writeAllTo and identityOf stand alone and keep no state.
 */
#include "platform/RawFiles.h"

#include "platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StreamInput::~StreamInput() {
    if (m_owned && m_fd >= 0)
        ::close(m_fd);
}

bool StreamInput::open(const QString& path) {
    if (path == QLatin1String("-")) {
        // Standard input belongs to the process, so m_owned stays false and the destructor leaves
        // it open.
        m_fd = STDIN_FILENO;
        return true;
    }
    do
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_error = systemErrorText(errno);
        return false;
    }
    // Set before the directory test, so that a refused directory's descriptor is still closed by
    // the destructor.
    m_owned = true;
    struct stat status {};
    // Opening a directory for reading can succeed and only the reads would fail, so it is refused
    // here.
    if (::fstat(m_fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        m_error = systemErrorText(EISDIR);
        return false;
    }
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

// May return fewer bytes than the size before the end, as from a pipe; only 0 means the end.
qsizetype StreamInput::read(char* buffer, qsizetype size) {
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size_t(size));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            m_error = systemErrorText(errno);
            return -1;
        }
    }
}

// The descriptor stays open and the reason is set only on failure. Empty input succeeds without a
// write.
bool writeAllTo(int fd, QByteArrayView bytes, QString* reason) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, data, size_t(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            *reason = systemErrorText(errno);
            return false;
        }
        // A short write moves on by what was taken: 4 of 10 bytes leave 6 for the next turn.
        data += put;
        left -= put;
    }
    return true;
}

// Gives nullopt when stat fails, as for a missing file. Two empty results compare equal, so check
// for a value before comparing.
std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(status.st_dev),
                        static_cast<unsigned long long>(status.st_ino)};
}
