/*
 * Lists a folder, sorts its names and picks out the files that are entered like folders.
 * scanFolder holds one reading in a static that its calls share, and hands it back while the
 * layer, the path and the folder's time stamp all match. A zero-delay timer ends that validity at
 * the next turn of the event loop. containersIn works on such a reading and keeps its order, so
 * its result is sorted as long as the scan was.
 */
#include "io/FolderScan.h"

#include "disk/ContainerFormats.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// When the folder's entries last changed, to the nanosecond.
struct Stamp {
    long long seconds = -1, nanoseconds = -1;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const FileLayer& files, const QString& path) {
    const FileStatus status = files.status(path);
    return {status.modifiedSeconds, status.modifiedNanoseconds};
}

// The layer's address is only compared here, never followed.
struct Kept {
    const FileLayer* files = nullptr;
    QString path;
    Stamp modified;
    FolderScan scan;
    bool valid = false;
};

Kept& kept() {
    static Kept k;
    return k;
}

} // namespace

void sortNames(QStringList& names) {
    // Folding each name once makes the comparisons plain ones.
    std::vector<QString> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString& name : std::as_const(names))
        keys.push_back(name.toCaseFolded());
    // Positions are sorted rather than names, so keys and names stay aligned: "b", "A", "a" gives
    // the order 1, 2, 0, thus "A", "a", "b", with the tie left as given.
    std::vector<qsizetype> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return keys[std::size_t(a)] < keys[std::size_t(b)];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const qsizetype i : order)
        sorted.append(names[i]);
    names = std::move(sorted);
}

Expected<FolderScan, QString> scanFolder(const FileLayer& files, const QString& path) {
    Kept& k = kept();
    // Taken before the listing: a change that lands in between leaves the older stamp with the
    // reading, which then no longer matches on the next call.
    const Stamp modified = stampOf(files, path);
    if (k.valid && k.files == &files && k.path == path && k.modified == modified)
        return k.scan;
    auto entries = files.entries(path);
    if (!entries)
        return unexpected(entries.error());
    FolderScan scan{std::move(entries->folders), std::move(entries->files)};
    sortNames(scan.folders);
    sortNames(scan.files);
    k.files = &files;
    k.path = path;
    k.modified = modified;
    k.scan = std::move(scan);
    // Without an application there is no event loop to end the validity, so the reading is dropped
    // at once and each call lists the folder again.
    k.valid = true;
    // The next turn of the event loop reads the folder afresh.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { kept().valid = false; });
    else
        k.valid = false;
    return k.scan;
}

QStringList containersIn(const FileLayer& files, const QString& folder, const FolderScan& scan) {
    QStringList containers;
    std::optional<QSet<QString>> present; // the folder's files in one case, made for a set
    for (const QString& file : scan.files) {
        const ContainerFormat* format = containerFormats::named(file);
        if (!format || !format->folder || !entersAsFolder(files, joinPath(folder, file)))
            continue;
        if (format->partsOf) {
            if (!present) {
                present.emplace();
                for (const QString& name : scan.files)
                    present->insert(name.toCaseFolded());
            }
            // Listed by its first part that is there: the parts before this one are not.
            const QStringList parts = *format->partsOf(file);
            // With parts p1 to p4 and only p2 and p3 in the folder, p2 finds p1 absent and is
            // listed, while p3 finds p2 and is skipped. A file not found among its own parts gives
            // -1, raised to 0: an empty range, so it is listed.
            const qsizetype own = parts.indexOf(file);
            if (std::any_of(
                    parts.cbegin(), parts.cbegin() + std::max<qsizetype>(own, 0),
                    [&](const QString& part) { return present->contains(part.toCaseFolded()); }))
                continue;
        }
        containers << file;
    }
    return containers;
}
