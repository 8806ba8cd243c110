#include "io/SaveBatch.h"

#include "io/NativeFiles.h"
#include "io/SafeSave.h"
#include "io/SystemError.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <cstddef>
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

SaveBatch::SaveBatch() = default;

SaveBatch::~SaveBatch() {
    closeFolders();
}

void SaveBatch::append(Save save) {
    save.startsGroup = !m_open || m_saves.size() == m_groupStart;
    m_heldInPlace += save.land ? 1 : 0;
    m_saves.push_back(std::move(save));
    if (!m_open)
        landIfFull();
}

void SaveBatch::add(const QString& path, std::unique_ptr<SafeSave> save) {
    append({path, save->takePrepared(), {}});
}

void SaveBatch::addInTurn(const QString& path, std::function<Expected<void, QString>()> land) {
    append({path, {}, std::move(land)});
}

void SaveBatch::beginGroup() {
    m_groupStart = m_saves.size();
    m_open = true;
}

void SaveBatch::endGroup() {
    m_open = false;
    landIfFull();
}

void SaveBatch::dropGroup() {
    if (m_open) {
        // Each new file is removed as it goes; a step not taken drops its save.
        for (std::size_t at = m_groupStart; at < m_saves.size(); ++at)
            m_heldInPlace -= m_saves[at].land ? 1 : 0;
        m_saves.erase(m_saves.begin() + std::ptrdiff_t(m_groupStart), m_saves.end());
    }
    m_open = false;
}

void SaveBatch::landIfFull() {
    if (!m_open && (m_saves.size() >= std::size_t(kHeldFiles) || m_heldInPlace >= kHeldInPlace))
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
    Synced synced; // the error of each file system's sync
    for (const Save& save : m_saves) {
        if (!save.prepared.pending())
            continue;
        const Folder& folder = folderOf(save.prepared.folderOfTarget());
        if (folder.error == 0 && !synced.contains(folder.device))
            synced.insert(folder.device, native::syncFileSystem(folder.fd) == 0 ? 0 : errno);
    }
    for (std::size_t first = 0; first < m_saves.size();) {
        std::size_t end = first + 1;
        while (end < m_saves.size() && !m_saves[end].startsGroup)
            ++end;
        landGroup(first, end, synced);
        first = end;
    }
    m_saves.clear();
    m_groupStart = 0;
    m_heldInPlace = 0;
}

void SaveBatch::landGroup(std::size_t first, std::size_t end, const Synced& synced) {
    QStringList landed;
    for (std::size_t at = first; at < end; ++at) {
        Save& save = m_saves[at];
        QString failure;
        bool wholeGroup = false; // the failure is no one file's, but the sync of them all
        if (save.prepared.pending()) {
            const QByteArray folderName = save.prepared.folderOfTarget();
            Folder& folder = folderOf(folderName);
            const int error = folder.error != 0 ? folder.error : synced.value(folder.device);
            if (error != 0) {
                failure = systemErrorText(error);
                wholeGroup = folder.error == 0;
                save.prepared.drop();
            } else if (auto done = save.prepared.land(); !done) {
                failure = done.error();
            } else {
                if (folder.renamed++ == 0)
                    m_folderOrder.append(folderName);
                if (folder.firstRenamed.size() < kNamedInDoubt)
                    folder.firstRenamed.append(save.path);
            }
        } else if (save.land) {
            if (auto done = save.land(); !done)
                failure = done.error();
        }
        if (failure.isEmpty()) {
            landed << save.path;
            continue;
        }
        // The rest of the group stays as it was.
        QStringList notLanded;
        for (std::size_t later = at + 1; later < end; ++later) {
            notLanded << m_saves[later].path;
            m_saves[later].prepared.drop();
        }
        if (wholeGroup && landed.isEmpty() && !notLanded.isEmpty()) {
            // Nothing of the group landed: it is said of the file the others go with.
            notLanded.prepend(save.path);
            const QString last = notLanded.takeLast();
            m_refused.push_back({last, failure + restOfGroup(notLanded, {})});
        } else {
            m_refused.push_back({save.path, failure + restOfGroup(notLanded, landed)});
        }
        return;
    }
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
