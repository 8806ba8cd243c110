#include "io/SaveBatch.h"

#include "io/NativeFiles.h"
#include "io/SafeSave.h"
#include "io/SystemError.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {
// "a", "a and b", "a, b and c".
QString andList(const QStringList& items) {
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QLatin1String(", ")) + QLatin1String(" and ") +
           items.constLast();
}

// What became of a group's other files once one did not land: those after it were left as
// they were, those before it are new.
QString restOfGroup(const QStringList& notLanded, const QStringList& landed) {
    QString said;
    if (!notLanded.isEmpty())
        said += QStringLiteral("; %1 %2 not written either")
                    .arg(andList(notLanded), QLatin1String(notLanded.size() == 1 ? "was" : "were"));
    if (!landed.isEmpty())
        said += QStringLiteral("; %1 %2 written")
                    .arg(andList(landed), QLatin1String(landed.size() == 1 ? "was" : "were"));
    return said;
}

// How many paths of a folder are kept to be named.
constexpr qsizetype kNamedInDoubt = 3;

// The files a folder's failed sync leaves in doubt: named while they are few.
QString filesInDoubt(const QStringList& first, qsizetype count) {
    if (count <= kNamedInDoubt)
        return QStringLiteral("%1 %2").arg(andList(first),
                                           QLatin1String(count == 1 ? "is" : "are"));
    return QStringLiteral("the %1 files written into it are").arg(count);
}
} // namespace

SaveBatch::SaveBatch(int heldFiles) : m_most(std::max(1, heldFiles)) {}

SaveBatch::~SaveBatch() {
    closeFolders();
}

void SaveBatch::append(Save save) {
    if (!m_open || m_groups.empty())
        m_groups.emplace_back();
    m_heldInPlace += save.prepared ? 0 : 1;
    m_groups.back().push_back(std::move(save));
    ++m_held;
    if (!m_open)
        landIfFull();
}

void SaveBatch::add(const QString& path, std::unique_ptr<SafeSave> save) {
    append({path, std::move(save), {}});
}

void SaveBatch::addInTurn(const QString& path, std::function<Expected<void, QString>()> land) {
    append({path, nullptr, std::move(land)});
}

void SaveBatch::beginGroup() {
    m_groups.emplace_back();
    m_open = true;
}

void SaveBatch::endGroup() {
    m_open = false;
    landIfFull();
}

void SaveBatch::dropGroup() {
    if (m_open && !m_groups.empty()) {
        for (Save& save : m_groups.back()) {
            if (save.prepared)
                save.prepared->cancel();
            else
                --m_heldInPlace;
        }
        m_held -= int(m_groups.back().size());
        m_groups.pop_back();
    }
    m_open = false;
}

void SaveBatch::landIfFull() {
    if (!m_open && (m_held >= m_most || m_heldInPlace >= kHeldInPlace))
        landHeld();
}

SaveBatch::Folder& SaveBatch::folderOf(const QByteArray& name) {
    auto known = m_folders.find(name);
    if (known == m_folders.end()) {
        Folder folder;
        folder.error = native::openFolder(name, folder.fd, folder.device);
        known = m_folders.insert(name, folder);
    }
    return *known;
}

void SaveBatch::closeFolders() {
    for (const Folder& folder : std::as_const(m_folders))
        if (folder.fd >= 0)
            native::closeFile(folder.fd);
    m_folders.clear();
    m_folderOrder.clear();
}

void SaveBatch::landHeld() {
    // The data of every new file, in one sync of each file system they are on.
    QHash<unsigned long long, int> synced; // the error of each file system's sync
    for (const Group& group : m_groups)
        for (const Save& save : group) {
            if (!save.prepared)
                continue;
            const Folder& folder = folderOf(save.prepared->folderOfTarget());
            if (folder.error == 0 && !synced.contains(folder.device))
                synced.insert(folder.device, native::syncFileSystem(folder.fd) == 0 ? 0 : errno);
        }

    for (Group& group : m_groups) {
        QStringList landed;
        for (std::size_t at = 0; at < group.size(); ++at) {
            Save& save = group[at];
            QString failure;
            bool wholeGroup = false; // the failure is no one file's, but the sync of them all
            if (save.prepared) {
                const QByteArray folderName = save.prepared->folderOfTarget();
                Folder& folder = folderOf(folderName);
                const int error = folder.error != 0 ? folder.error : synced.value(folder.device);
                if (error != 0) {
                    failure = systemErrorText(error);
                    wholeGroup = folder.error == 0;
                } else if (auto done = save.prepared->finishPrepared(); !done) {
                    failure = done.error();
                } else {
                    if (folder.renamed++ == 0)
                        m_folderOrder.append(folderName);
                    if (folder.firstRenamed.size() < kNamedInDoubt)
                        folder.firstRenamed.append(save.path);
                }
            } else if (auto done = save.land(); !done) {
                failure = done.error();
            }
            if (failure.isEmpty()) {
                landed << save.path;
                continue;
            }
            // The rest of the group stays as it was.
            QStringList notLanded;
            for (std::size_t later = at + 1; later < group.size(); ++later) {
                notLanded << group[later].path;
                if (group[later].prepared)
                    group[later].prepared->cancel();
            }
            if (wholeGroup && landed.isEmpty() && !notLanded.isEmpty()) {
                // Nothing of the group landed: it is said of the file the others go with.
                notLanded.prepend(save.path);
                const QString last = notLanded.takeLast();
                m_refused.push_back({last, failure + restOfGroup(notLanded, {})});
            } else {
                m_refused.push_back({save.path, failure + restOfGroup(notLanded, landed)});
            }
            break;
        }
    }
    m_groups.clear();
    m_held = 0;
    m_heldInPlace = 0;
}

std::vector<FileRefusal> SaveBatch::commitAll() {
    m_open = false;
    landHeld();
    // Each folder once, so that the renames last. Every file is new by now: a failure is the
    // folder's.
    for (const QByteArray& name : std::as_const(m_folderOrder)) {
        const Folder& folder = m_folders[name];
        if (native::syncFolder(folder.fd) != 0) {
            const QString reason = systemErrorText(errno);
            m_refused.push_back(
                {QFileInfo(folder.firstRenamed.constFirst()).path(),
                 QStringLiteral("%1 when the folder was synced: %2 written, but "
                                "may not outlast a crash")
                     .arg(reason, filesInDoubt(folder.firstRenamed, folder.renamed))});
        }
    }
    closeFolders();
    return std::exchange(m_refused, {});
}
