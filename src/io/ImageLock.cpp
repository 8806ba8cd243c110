/*
 * Holds at most one lock handle, -1 for none, and drops it before taking another and on
 * destruction.
 */
#include "io/ImageLock.h"

#include "io/NativeFiles.h"

ImageLock::~ImageLock() {
    release();
}

void ImageLock::release() {
    native::dropLock(m_lock);
    m_lock = -1;
}

Expected<void, QString> ImageLock::lock(const QString& path) {
    release();
    QString reason;
    m_lock = native::takeImageLock(native::encodeName(path), reason);
    if (m_lock < 0)
        return unexpected(reason);
    return {};
}
