/*
 * Keeps open files under small channel numbers, in a map from number to device that the methods
 * share. Output goes to a QSaveFile, so the target path changes only when close commits it, while
 * abandon drops what was written. Input comes from an unbuffered QFile read at explicit positions.
 * A channel must be opened before it is read or written, and calls on a number that is not open
 * report failure or do nothing.
 */
#include "platform/FileLayer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

FileLayer::~FileLayer() = default;

FileLayer& FileLayer::system() {
    static FileLayer layer;
    return layer;
}

// Finds the lowest unused number from 1 up: with 1 and 3 open it gives 2. Nothing is reserved, so
// a second call before an open returns the same number.
int FileLayer::freeChannel() const {
    int channel = 1;
    while (m_channels.count(channel))
        ++channel;
    return channel;
}

bool FileLayer::isOpen(int channel) const {
    return m_channels.count(channel) != 0;
}

bool FileLayer::openForOutput(int channel, const QString& path) {
    if (isOpen(channel))
        return false;
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return false;
    m_channels[channel] = std::move(file);
    return true;
}

// A short write counts as failure, and the channel stays open for the caller to close or abandon.
bool FileLayer::write(int channel, QByteArrayView bytes) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end())
        return false;
    return found->second->write(bytes.data(), bytes.size()) == bytes.size();
}

bool FileLayer::openBinary(int channel, const QString& path) {
    if (isOpen(channel))
        return false;
    QFileInfo info(path);
    if (!info.exists()) {
        // A name that names no file is created empty, then read as 0 bytes.
        QFile create(path);
        // NewOnly makes the creation fail if the file has appeared since the check, so an existing
        // file is never emptied.
        if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        create.close();
        // QFileInfo caches what it found, so without this the isFile() test below would still see
        // a missing file.
        info.refresh();
    }
    // Only regular files: a directory cannot be read, and a pipe or a device could block the
    // program or never end. One read fills the buffer, so QFile's own buffering is not needed.
    auto file = std::make_unique<QFile>(path);
    if (!info.isFile() || !file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_channels[channel] = std::move(file);
    return true;
}

// Fewer bytes than asked for is not an error: 100 bytes from position 990 of a 1000-byte file give
// 10. An empty array means nothing was left there, nullopt a failure.
std::optional<QByteArray> FileLayer::read(int channel, qint64 position, qint64 count) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end() || !found->second->seek(position))
        return std::nullopt;
    QByteArray buffer(count, Qt::Uninitialized);
    const qint64 got = found->second->read(buffer.data(), count);
    if (got < 0)
        return std::nullopt;
    buffer.truncate(got);
    return buffer;
}

bool FileLayer::close(int channel) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end())
        return false;
    std::unique_ptr<QIODevice> device = std::move(found->second);
    // The entry goes before the commit, so the number is free again even when the commit fails.
    m_channels.erase(found);
    // A QSaveFile must be ended with commit(), not close(); commit() moves the written data into
    // place and returns false if an earlier write failed.
    if (auto* save = dynamic_cast<QSaveFile*>(device.get()))
        return save->commit();
    device->close();
    return true;
}

void FileLayer::abandon(int channel) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end())
        return;
    // After the cancel, erasing the entry destroys the device and its temporary data, and a file
    // already at the path keeps its contents.
    if (auto* save = dynamic_cast<QSaveFile*>(found->second.get()))
        save->cancelWriting();
    m_channels.erase(found);
}

// An empty file gives 0; -1 stands for a missing path or a directory.
qint64 FileLayer::fileLength(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && !info.isDir() ? info.size() : -1;
}
