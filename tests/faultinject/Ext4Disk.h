#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// A real ext4 file system in an image file, loop-mounted at a folder for as long as the object
// lives, for the tests of a full disk that tmpfs does not show (ext4 keeps what a failed
// reservation took). Mounting needs root; made with no blocks kept for root, so root fills it
// as anyone would.
class Ext4Disk {
public:
    Ext4Disk(const QString& image, const QString& at, int mebibytes) : m_at(at) {
        m_folderMade = QDir().mkpath(at);
        // Root's tools are often outside an ordinary PATH.
        const QString mkfsPath = QStandardPaths::findExecutable(
            "mkfs.ext4", QProcessEnvironment::systemEnvironment().value("PATH").split(':') +
                             QStringList{"/usr/sbin", "/sbin"});
        m_toolMissing = mkfsPath.isEmpty();
        m_rooted = geteuid() == 0;
        if (!m_folderMade || m_toolMissing || !m_rooted)
            return;
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(mebibytes) << 20)) {
            m_failure = "the image file cannot be made: " + file.errorString();
            return;
        }
        file.close();
        QProcess mkfs;
        mkfs.start(mkfsPath, {"-q", "-F", "-m", "0", image});
        m_made = mkfs.waitForFinished() && mkfs.exitStatus() == QProcess::NormalExit &&
                 mkfs.exitCode() == 0;
        if (!m_made)
            m_failure = "mkfs.ext4 failed: " + QString::fromLocal8Bit(mkfs.readAllStandardError());
        m_mounted = m_made && QProcess::execute("mount", {"-o", "loop", image, at}) == 0;
    }
    ~Ext4Disk() {
        if (m_mounted)
            QProcess::execute("umount", {m_at});
    }
    Ext4Disk(const Ext4Disk&) = delete;
    Ext4Disk& operator=(const Ext4Disk&) = delete;

    bool folderMade() const { return m_folderMade; }
    bool toolMissing() const { return m_toolMissing; }
    // Whether the process may mount at all.
    bool rooted() const { return m_rooted; }
    // Why the file system could not be made, with its tool's words; empty when it was, or when
    // no attempt was made.
    const QString& failure() const { return m_failure; }
    bool mounted() const { return m_mounted; }
    const QString& path() const { return m_at; }

    // Fills the disk's free blocks with a file of that name, to the last one; false when the
    // disk took the whole file without running out (it was not full) or another error came.
    bool fill(const QString& name) const {
        const int fd = ::open(QFile::encodeName(m_at + '/' + name).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        bool full = false;
        for (const qsizetype block : {qsizetype(1) << 20, qsizetype(4096), qsizetype(1)}) {
            const QByteArray bytes(block, 'F');
            for (;;) {
                const ssize_t put = ::write(fd, bytes.constData(), size_t(block));
                if (put > 0)
                    continue;
                full = put < 0 && errno == ENOSPC;
                break;
            }
            if (!full)
                break;
        }
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        return full && synced;
    }

private:
    QString m_at;
    bool m_folderMade = false;
    bool m_toolMissing = false;
    bool m_rooted = false;
    QString m_failure;
    bool m_made = false;
    bool m_mounted = false;
};
