#pragma once

#include <QString>
#include <QStringList>

// What a folder holds, read in one pass: its subfolders and its files (not hidden ones), each
// sorted by name without regard to letter case. The chooser's two lists entering a folder
// share one reading: it is kept until control returns to the event loop or the folder changes.
struct FolderScan {
    QStringList folders;
    QStringList files;
};
const FolderScan& scanFolder(const QString& path);

// Sorts names as the lists show them: by name without regard to case, ties in the order given.
void sortNames(QStringList& names);
