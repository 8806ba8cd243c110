#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class QFile;
class SafeSave;

// Numbered file channels over the file system. An operation takes the lowest free number, opens
// a path on it, works and closes it again. Each call reports whether the file system agreed, and
// a refused call leaves its reason in errorText(); subclasses in the tests refuse chosen calls.
class FileLayer {
public:
    FileLayer();
    virtual ~FileLayer();

    // The file layer over the real file system.
    static FileLayer& system();

    // The lowest channel number, from 1, that no open file uses.
    int freeChannel() const;
    bool isOpen(int channel) const;

    // Opens for output through a safe save: the new content replaces the file's only when the
    // channel is closed after every write succeeded, so a failed save leaves the old file as it
    // was, byte for byte, with its mode, owner and links.
    virtual bool openForOutput(int channel, const QString& path);
    virtual bool write(int channel, QByteArrayView bytes);
    // Opens a regular file for binary reading; a path that names nothing creates it empty first.
    virtual bool openBinary(int channel, const QString& path);
    // Up to count bytes from position 0-based; nullopt when the read fails.
    virtual std::optional<QByteArray> read(int channel, qint64 position, qint64 count);
    // Closes the channel, committing an output file; false when that fails.
    virtual bool close(int channel);
    // Closes without committing; an output file is dropped and the old one stays.
    void abandon(int channel);
    // The length in bytes of the named file, or -1 when it cannot be had.
    virtual qint64 fileLength(const QString& path) const;

    // Why the last refused call failed, in the file system's own words; a refusal that gave no
    // reason reads as a general one.
    QString errorText() const;
    void clearError() { m_error.clear(); }

protected:
    void setError(const QString& reason) { m_error = reason; }

private:
    struct Channel;
    std::map<int, std::unique_ptr<Channel>> m_channels;
    QString m_error;
};
