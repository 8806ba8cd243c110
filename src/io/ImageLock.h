#pragma once

#include "base/Expected.h"

#include <QString>

#include <cstdint>

// An exclusive lock on a disk image across processes, held for one read-modify-write of it, so
// that writers into one image take turns and none loses another's file. A write replaces the
// image by renaming a new file over it, so a writer that waited locks whatever the path names
// once it gets its turn: the image its predecessor wrote.
class ImageLock {
public:
    ImageLock() = default;
    ~ImageLock();
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;

    // Waits for the lock of the file the path names, links followed; the reason when it cannot
    // be opened or locked.
    Expected<void, QString> lock(const QString& path);

private:
    void release();
    std::intptr_t m_lock = -1;
};
