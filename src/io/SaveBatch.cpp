#include "io/SaveBatch.h"

#include "io/SafeSave.h"
#include "io/SystemError.h"
#include "io/NativeFiles.h"

#include <QHash>

SaveBatch::SaveBatch() = default;
SaveBatch::~SaveBatch() = default;

void SaveBatch::add(const QString& path, std::unique_ptr<SafeSave> save) {
    m_saves.emplace_back(path, std::move(save));
}

namespace {
// A folder open for syncing, closed when it goes.
struct OpenFolder {
    int fd = -1;
    unsigned long long device = 0;
    int error = 0; // of the open
    ~OpenFolder() {
        if (fd >= 0)
            native::closeFile(fd);
    }
};
} // namespace

std::vector<FileRefusal> SaveBatch::commitAll() {
    std::vector<FileRefusal> refused;
    QHash<QByteArray, std::shared_ptr<OpenFolder>> folders;
    for (const auto& [path, save] : m_saves) {
        const QByteArray name = save->folderOfTarget();
        if (folders.contains(name))
            continue;
        auto folder = std::make_shared<OpenFolder>();
        folder->error = native::openFolder(name, folder->fd, folder->device);
        folders.insert(name, folder);
    }
    // The data of every new file, in one sync of each file system they are on.
    QHash<unsigned long long, int> synced; // the error of each file system's sync
    for (const auto& folder : std::as_const(folders))
        if (folder->error == 0 && !synced.contains(folder->device))
            synced.insert(folder->device, native::syncFileSystem(folder->fd) == 0 ? 0 : errno);
    QHash<QByteArray, QStringList> renamedInto; // the paths renamed into each folder
    for (auto& [path, save] : m_saves) {
        const auto& folder = folders.value(save->folderOfTarget());
        const int error = folder->error != 0 ? folder->error : synced.value(folder->device);
        if (error != 0) {
            save->cancel();
            refused.push_back({path, systemErrorText(error)});
            continue;
        }
        if (auto done = save->finishPrepared(); !done)
            refused.push_back({path, done.error()});
        else
            renamedInto[save->folderOfTarget()].append(path);
    }
    // Each folder once, so that the renames last.
    for (auto it = renamedInto.cbegin(); it != renamedInto.cend(); ++it) {
        const auto& folder = folders.value(it.key());
        if (native::syncFolder(folder->fd) != 0) {
            const QString reason = systemErrorText(errno);
            for (const QString& path : it.value())
                refused.push_back({path, reason});
        }
    }
    m_saves.clear();
    return refused;
}
