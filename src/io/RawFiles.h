#pragma once

#include "base/Expected.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// A file read from its start to its end in blocks of any size: a path, or standard input for
// "-". Refuses what it cannot read, with the file system's reason.
class StreamInput {
public:
    StreamInput() = default;
    ~StreamInput();
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;

    Expected<void, QString> open(const QString& path);
    // The count of bytes read into the buffer, 0 at the end.
    Expected<qsizetype, QString> read(char* buffer, qsizetype size);

private:
    int m_fd = -1;
    bool m_owned = false;
};

// Writes every byte to an open file descriptor, through short writes and interruptions; the
// reason when the descriptor refuses.
Expected<void, QString> writeAllTo(int fd, QByteArrayView bytes);

// What makes two paths the same file: its device and its node, links followed. Whether it is a
// regular file rides along; it takes no part in the comparison.
struct FileIdentity {
    unsigned long long device = 0, node = 0;
    bool regular = false;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && node == other.node;
    }
};
std::optional<FileIdentity> identityOf(const QString& path);
// The same for an open descriptor; nothing when it is not open.
std::optional<FileIdentity> identityOf(int fd);

// Whether the path names, links followed, a pipe or a character device: something that is
// written as a stream, with no old content to keep.
bool isStreamNode(const QString& path);

// Which of the standard descriptors 0 to 2 were closed when the program started.
struct ClosedStreams {
    bool input = false, output = false, error = false;
};
// Opens each closed standard descriptor on /dev/null, so that no file or event descriptor the
// program opens later takes its number and receives what was meant for standard output; says
// which were closed. Runs first thing, before any library opens a descriptor.
ClosedStreams openClosedStandardStreams();
