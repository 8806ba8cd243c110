#pragma once

#include "disk/CommodoreNames.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

// The reason a disk image cannot be used as it is, with what is wrong in it.
inline QString damagedDisk(const QString& what) {
    return QStringLiteral("The disk image is damaged: ") + what;
}

// A count as a disk's messages give it, its thousands grouped: "1,658,880".
inline QString groupedCount(qint64 count) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

// A name of the disk's, a partition's or a directory's, in quotes as its messages show it.
inline QString quotedName(const QByteArray& name) {
    return QLatin1Char('"') + commodoreNames::shownText(name) + QLatin1Char('"');
}
