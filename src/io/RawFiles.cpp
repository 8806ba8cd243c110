#include "io/RawFiles.h"

#include "io/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StreamInput::~StreamInput() {
    if (m_owned && m_fd >= 0)
        ::close(m_fd);
}

Expected<void, QString> StreamInput::open(const QString& path) {
    if (path == QLatin1String("-")) {
        m_fd = STDIN_FILENO;
        return {};
    }
    do
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        return unexpected(systemErrorText(errno));
    m_owned = true;
    struct stat status {};
    if (::fstat(m_fd, &status) == 0 && S_ISDIR(status.st_mode))
        return unexpected(systemErrorText(EISDIR));
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {};
}

Expected<qsizetype, QString> StreamInput::read(char* buffer, qsizetype size) {
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size_t(size));
        if (got >= 0)
            return qsizetype(got);
        if (errno != EINTR)
            return unexpected(systemErrorText(errno));
    }
}

Expected<void, QString> writeAllTo(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, data, size_t(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(systemErrorText(errno));
        }
        // A descriptor that takes nothing would be asked for ever.
        if (put == 0)
            return unexpected(systemErrorText(EIO));
        data += put;
        left -= put;
    }
    return {};
}

namespace {
FileIdentity identityFrom(const struct stat& status) {
    return FileIdentity{static_cast<unsigned long long>(status.st_dev),
                        static_cast<unsigned long long>(status.st_ino), S_ISREG(status.st_mode)};
}
} // namespace

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityFrom(status);
}

std::optional<FileIdentity> identityOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return identityFrom(status);
}

bool isStreamNode(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

ClosedStreams openClosedStandardStreams() {
    bool closed[3] = {};
    // In order from 0: open() takes the lowest free number, which is the closed one.
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed[fd] = true;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    return {closed[0], closed[1], closed[2]};
}
