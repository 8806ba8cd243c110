#pragma once

#include <QChar>
#include <QString>

// The separator that file paths are composed with on this system.
QChar pathSeparator();

// The directory list's path with one separator appended unless it already ends in one, as a
// root ("/", "C:\") does. A file name is appended to it as it stands.
QString ChosenDirectory(const QString& directoryPath, QChar separator = pathSeparator());
