#include "io/ImageLock.h"

#include "io/SystemError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ImageLock::~ImageLock() {
    release();
}

void ImageLock::release() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor of the open file drops its lock
    m_fd = -1;
}

Expected<void, QString> ImageLock::lock(const QString& path) {
    release();
    const QByteArray name = QFile::encodeName(path);
    // flock() and not fcntl(): its lock belongs to this descriptor alone, so the reads and the
    // safe save that open and close the image meanwhile keep it.
    for (;;) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return unexpected(systemErrorText(errno));
        int locked = 0;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const QString reason =
                QStringLiteral("The disk image cannot be locked: ") + systemErrorText(errno);
            ::close(fd);
            return unexpected(reason);
        }
        // The writer before may have renamed a new image over the one locked here.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            return {};
        }
        ::close(fd);
        if (::stat(name.constData(), &named) != 0)
            return unexpected(systemErrorText(errno));
    }
}
