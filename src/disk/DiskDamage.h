#pragma once

#include <QString>

// The reason a disk image cannot be used as it is, with what is wrong in it.
inline QString damagedDisk(const QString& what) {
    return QStringLiteral("The disk image is damaged: ") + what;
}
