#pragma once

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

    bool open(const QString& path);
    // The bytes read into the buffer, 0 at the end, -1 on a failure.
    qsizetype read(char* buffer, qsizetype size);
    QString errorText() const { return m_error; }

private:
    int m_fd = -1;
    bool m_owned = false;
    QString m_error;
};

// Writes every byte to an open file descriptor, through short writes and interruptions; false,
// with the reason, when the descriptor refuses.
bool writeAllTo(int fd, QByteArrayView bytes, QString* reason);

// What makes two paths the same file: its device and its node, links followed.
struct FileIdentity {
    unsigned long long device = 0, node = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const QString& path);
