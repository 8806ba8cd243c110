/*
 * Gives a folder path exactly one added separator when it lacks one; an empty path becomes the
 * separator alone.
 */
#include "io/ChosenDirectory.h"

QChar pathSeparator() {
#ifdef Q_OS_WIN
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

QString ChosenDirectory(const QString& directoryPath, QChar separator) {
    if (directoryPath.endsWith(separator))
        return directoryPath;
    return directoryPath + separator;
}
