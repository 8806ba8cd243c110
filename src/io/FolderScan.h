#pragma once

#include "base/Expected.h"

#include <QString>
#include <QStringList>

// What a folder holds, read in one pass: its subfolders and its files (not hidden ones), each
// sorted by name without regard to letter case. The chooser's two lists entering a folder
// share one reading: it is kept until control returns to the event loop or the folder changes.
// The reason when the folder cannot be read.
class FileLayer;
struct FolderScan {
    QStringList folders;
    QStringList files;
};
Expected<FolderScan, QString> scanFolder(const FileLayer& files, const QString& path);

// The files of a folder so read that the chooser enters as folders of files (disk images and
// archives), in its order: a kind made of several files (a ZipCode set) once, by the first of
// its parts in the folder.
QStringList containersIn(const FileLayer& files, const QString& folder, const FolderScan& scan);

// Sorts names as the lists show them: by name without regard to case, ties in the order given.
void sortNames(QStringList& names);
