#pragma once

#include "base/Expected.h"
#include "io/FileRefusal.h"
#include "io/SafeSave.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// Many safe saves committed with one sync: each file is made whole beside its target first
// (SafeSave::prepare), then the data of all of them is synced in one call per file system,
// each is renamed over its target, and each folder is synced once. A crash at any moment leaves
// every target old or new, as a save of each alone would.
//
// The batch holds at most kHeldFiles files: once it holds that many and no group is open, it
// lands them (one sync, the renames) and takes the next ones, so that a command that writes
// tens of thousands of files keeps what a few thousand need and leaves no more new files beside
// their targets at a time. A file of a group written in place keeps its file open until its
// turn, so the batch lands as soon as it holds kHeldInPlace of those: the files open stay far
// below the process's limit. Each file still lands only whole and synced; the folders are
// synced once, when the batch is committed.
//
// Files that belong together (a document and the pictures it shows) are a group: they land in
// the order they were added, each only once every one before it has, so that the last (the
// document) is never new beside an old or missing file of its own. A failure stops the group
// where it happened and leaves the rest as they were. A group always lands in one turn.
class SaveBatch {
public:
    // How many files a batch holds before it lands them, and how many of them written in place
    // (each with its file open).
    static constexpr int kHeldFiles = 4000;
    static constexpr int kHeldInPlace = 16;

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

    // Commits every save added; the refusals, those of the files landed before with them. A
    // failed sync of the data fails every save of its file system that waited for it, which
    // keep their old files; a failed rename fails its file. In a group the failure names the
    // file that did not land and says what became of the others. A failed sync of a folder,
    // once every file has landed, is said of the folder: the files are new, but may not outlast
    // a crash. A save written in place outside a group is finished before it would be added,
    // and is not.
    std::vector<FileRefusal> commitAll();

private:
    // A file to land: a new file to rename over its target, or a step that commits it whole.
    // The files of a group follow each other, the first of them marked.
    struct Save {
        QString path;
        PreparedSave prepared;
        std::function<Expected<void, QString>()> land;
        bool startsGroup = true;
    };
    // A folder of the targets, open from the first file landed into it to the commit (which
    // closes it).
    struct Folder {
        int fd = -1;
        unsigned long long device = 0;
        int error = 0;            // of the open
        QStringList firstRenamed; // the first few paths renamed into it, for a message
        qsizetype renamed = 0;    // how many were
    };
    using Synced = QHash<unsigned long long, int>; // each file system's sync, by its device

    void append(Save save);
    // Lands the files held once there are enough of them.
    void landIfFull();
    // Syncs the data of the files held and lands each group of them.
    void landHeld();
    // Renames the group's files over their targets in turn, until one fails.
    void landGroup(std::size_t first, std::size_t end, const Synced& synced);
    Folder& folderOf(const QByteArray& name);
    void closeFolders();

    std::vector<Save> m_saves; // the files held, in the order they land
    bool m_open = false;
    std::size_t m_groupStart = 0;    // the open group's first file
    int m_heldInPlace = 0;           // the files held that are written in place
    QList<QByteArray> m_folderOrder; // the folders files were renamed into, in turn
    QHash<QByteArray, Folder> m_folders;
    std::vector<FileRefusal> m_refused; // of the files landed so far
};
