#pragma once

#include "io/FileRefusal.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class SafeSave;

// Many safe saves committed with one sync: each file is made whole beside its target first
// (SafeSave::prepare), then the data of all of them is synced in one call per file system,
// each is renamed over its target, and each folder is synced once. A crash at any moment leaves
// every target old or new, as a save of each alone would.
class SaveBatch {
public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // A prepared save of the file the path names.
    void add(const QString& path, std::unique_ptr<SafeSave> save);
    // Commits every save added; the refusals. A failed sync of the data fails every save of its
    // file system, which keep their old files; a failed sync of a folder is said for the files
    // renamed into it. A save written in place is finished before it would be added, and is not.
    std::vector<FileRefusal> commitAll();

private:
    std::vector<std::pair<QString, std::unique_ptr<SafeSave>>> m_saves;
};
