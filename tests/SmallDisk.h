#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

#ifndef _WIN32
#include <unistd.h>
#endif

// A real small tmpfs mounted at a folder for as long as the object lives, for the tests of a
// full or read-only disk; not mounted when this machine or user cannot mount one (mounting needs
// root).
class SmallDisk {
public:
    SmallDisk(const QString& at, const QString& size) : m_at(at) {
        // The folder is the test's own: failing to make it is the test's failure, not the
        // machine's, so it is made whether or not a disk can be mounted on it.
        m_folderMade = QDir().mkpath(at);
#ifdef _WIN32
        // Windows mounts no tmpfs.
        Q_UNUSED(size);
#else
        m_mounted =
            m_folderMade && geteuid() == 0 &&
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", at}) == 0;
#endif
    }
    ~SmallDisk() {
        if (m_mounted)
            QProcess::execute("umount", {m_at});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const {
        return m_mounted;
    }
    bool folderMade() const {
        return m_folderMade;
    }
    // Mounts the disk again read-only, with what it holds; false when that fails.
    bool remountReadOnly() {
        return m_mounted && QProcess::execute("mount", {"-o", "remount,ro", "tmpfs", m_at}) == 0;
    }
    const QString& path() const {
        return m_at;
    }

private:
    QString m_at;
    bool m_mounted = false;
    bool m_folderMade = false;
};
