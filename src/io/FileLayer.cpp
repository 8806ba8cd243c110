#include "io/FileLayer.h"

#include "io/SafeSave.h"
#include "io/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

struct FileLayer::Channel {
    std::unique_ptr<QFile> input;
    std::unique_ptr<SafeSave> output;
};

FileLayer::FileLayer() = default;
FileLayer::~FileLayer() = default;

FileLayer& FileLayer::system() {
    static FileLayer layer;
    return layer;
}

int FileLayer::freeChannel() const {
    int channel = 1;
    while (m_channels.count(channel))
        ++channel;
    return channel;
}

bool FileLayer::isOpen(int channel) const {
    return m_channels.count(channel) != 0;
}

QString FileLayer::errorText() const {
    return m_error.isEmpty() ? QStringLiteral("The file system refused the operation") : m_error;
}

bool FileLayer::openForOutput(int channel, const QString& path) {
    if (isOpen(channel)) {
        setError(QStringLiteral("The file channel is in use"));
        return false;
    }
    auto save = std::make_unique<SafeSave>();
    if (!save->open(path)) {
        setError(save->errorText());
        return false;
    }
    auto entry = std::make_unique<Channel>();
    entry->output = std::move(save);
    m_channels[channel] = std::move(entry);
    return true;
}

bool FileLayer::write(int channel, QByteArrayView bytes) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end() || !found->second->output) {
        setError(QStringLiteral("The file is not open for writing"));
        return false;
    }
    if (!found->second->output->write(bytes)) {
        setError(found->second->output->errorText());
        return false;
    }
    return true;
}

bool FileLayer::openBinary(int channel, const QString& path) {
    if (isOpen(channel)) {
        setError(QStringLiteral("The file channel is in use"));
        return false;
    }
    QFileInfo info(path);
    if (!info.exists()) {
        // A name that names no file is created empty, then read as 0 bytes.
        QFile create(path);
        if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            setError(create.errorString());
            return false;
        }
        create.close();
        info.refresh();
    }
    // Only regular files: a directory cannot be read, and a pipe or a device could block the
    // program or never end. One read fills the buffer, so QFile's own buffering is not needed.
    if (info.isDir()) {
        setError(systemErrorText(EISDIR));
        return false;
    }
    if (!info.isFile()) {
        setError(QStringLiteral("It is not a regular file"));
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        setError(file->errorString());
        return false;
    }
    auto entry = std::make_unique<Channel>();
    entry->input = std::move(file);
    m_channels[channel] = std::move(entry);
    return true;
}

std::optional<QByteArray> FileLayer::read(int channel, qint64 position, qint64 count) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end() || !found->second->input) {
        setError(QStringLiteral("The file is not open for reading"));
        return std::nullopt;
    }
    QFile& file = *found->second->input;
    if (!file.seek(position)) {
        setError(file.errorString());
        return std::nullopt;
    }
    QByteArray buffer(count, Qt::Uninitialized);
    const qint64 got = file.read(buffer.data(), count);
    if (got < 0) {
        setError(file.errorString());
        return std::nullopt;
    }
    buffer.truncate(got);
    return buffer;
}

bool FileLayer::close(int channel) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end()) {
        setError(QStringLiteral("The file is not open"));
        return false;
    }
    std::unique_ptr<Channel> entry = std::move(found->second);
    m_channels.erase(found);
    if (entry->output) {
        if (!entry->output->commit()) {
            setError(entry->output->errorText());
            return false;
        }
        return true;
    }
    entry->input->close();
    return true;
}

void FileLayer::abandon(int channel) {
    auto found = m_channels.find(channel);
    if (found == m_channels.end())
        return;
    if (found->second->output)
        found->second->output->cancel();
    m_channels.erase(found);
}

qint64 FileLayer::fileLength(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && !info.isDir() ? info.size() : -1;
}
