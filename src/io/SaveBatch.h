#pragma once

#include "base/Expected.h"
#include "io/FileRefusal.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SafeSave;

// Many safe saves committed with one sync: each file is made whole beside its target first
// (SafeSave::prepare), then the data of all of them is synced in one call per file system,
// each is renamed over its target, and each folder is synced once. A crash at any moment leaves
// every target old or new, as a save of each alone would.
//
// Files that belong together (a document and the pictures it shows) are a group: they land in
// the order they were added, each only once every one before it has, so that the last (the
// document) is never new beside an old or missing file of its own. A failure stops the group
// where it happened and leaves the rest as they were.
class SaveBatch {
public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // A prepared save of the file the path names: a file of its own, or the next of the open
    // group.
    void add(const QString& path, std::unique_ptr<SafeSave> save);
    // A save that is committed whole only when its turn in the open group comes (a file written
    // in place, which has nothing to rename); dropping the step drops the save.
    void addInTurn(const QString& path, std::function<Expected<void, QString>()> land);

    // The saves added from here to endGroup() are one group. Only one group is open at a time.
    void beginGroup();
    void endGroup();
    // Whether a group is open: a save written in place then waits for its turn (addInTurn).
    bool inGroup() const { return m_open; }
    // Drops the open group's saves, whose old files stay (a part of it failed).
    void dropGroup();

    // Commits every save added; the refusals. A failed sync of the data fails every save of its
    // file system, which keep their old files; a failed rename fails its file. In a group the
    // failure names the file that did not land and says what became of the others. A failed
    // sync of a folder, once every file has landed, is said of the folder: the files are new,
    // but may not outlast a crash. A save written in place outside a group is finished before
    // it would be added, and is not.
    std::vector<FileRefusal> commitAll();

private:
    struct Save {
        QString path;
        std::unique_ptr<SafeSave> prepared;            // renamed over its target
        std::function<Expected<void, QString>()> land; // or committed at its turn
    };
    using Group = std::vector<Save>;
    void append(Save save);

    std::vector<Group> m_groups;
    bool m_open = false;
};
