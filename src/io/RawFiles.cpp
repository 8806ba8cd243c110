/*
 * Moves bytes through plain descriptors and turns failures into sentences by way of
 * systemErrorText. A StreamInput is opened once and then read until it gives 0, the end of the
 * input; it closes only a descriptor it opened itself. The other functions wrap the native calls
 * for callers that hold a QString path.
 */
#include "io/RawFiles.h"

#include "io/SystemError.h"
#include "io/NativeFiles.h"

#include <cerrno>
#include <unistd.h>

StreamInput::~StreamInput() {
    if (m_owned && m_fd >= 0)
        native::closeFile(m_fd);
}

Expected<void, QString> StreamInput::open(const QString& path) {
    if (path == QLatin1String("-")) {
        // m_owned stays false, so the destructor leaves the standard input open.
        m_fd = STDIN_FILENO;
        return {};
    }
    m_fd = native::openFile(native::encodeName(path), native::Open::Read);
    if (m_fd < 0)
        return unexpected(systemErrorText(errno));
    // Set before the folder check, so that the destructor closes the descriptor after a refusal
    // too.
    m_owned = true;
    native::Status status;
    // Opening a folder for reading succeeds on POSIX and only the read would fail, so it is
    // refused here.
    if (native::statusOf(m_fd, status) == 0 && status.type == native::Status::Type::Folder)
        return unexpected(systemErrorText(EISDIR));
    native::adviseSequential(m_fd);
    return {};
}

Expected<qsizetype, QString> StreamInput::read(char* buffer, qsizetype size) {
    for (;;) {
        const long long got = native::readNext(m_fd, buffer, size);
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
        const long long put = native::writeNext(fd, data, left);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return unexpected(systemErrorText(errno));
        }
        // A descriptor that takes nothing would be asked for ever.
        if (put == 0)
            return unexpected(systemErrorText(EIO));
        // A write may take only part: of 10 bytes with 4 taken, the next round offers the
        // remaining 6. After an error, what was written before it stays.
        data += put;
        left -= put;
    }
    return {};
}

std::optional<FileIdentity> identityOf(const QString& path) {
    FileIdentity identity;
    if (!native::identityOf(native::encodeName(path), identity.device, identity.node,
                            identity.regular))
        return std::nullopt;
    return identity;
}

std::optional<FileIdentity> identityOf(int fd) {
    FileIdentity identity;
    if (!native::identityOf(fd, identity.device, identity.node, identity.regular))
        return std::nullopt;
    return identity;
}

bool isStreamNode(const QString& path) {
    native::Status status;
    return native::statusOf(native::encodeName(path), status) == 0 &&
           status.type == native::Status::Type::Stream;
}

// Belongs before any other file is opened, since that file would take the closed number and
// receive what is meant for the standard stream.
ClosedStreams openClosedStandardStreams() {
    bool closed[3] = {};
    native::openClosedStandardStreams(closed);
    return {closed[0], closed[1], closed[2]};
}
