#include "io/StaleTemporaries.h"

#include "io/NativeFiles.h"

#include <QSet>

#include <cstring>
#include <mutex>

namespace {
constexpr char kPrefix[] = ".textconvert-";

// The process number in a temporary's name, or 0 when the name is not one of ours.
long long writerOf(const char* name) {
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return 0;
    long long pid = 0;
    const char* c = name + sizeof kPrefix - 1;
    for (; *c >= '0' && *c <= '9' && pid < (1LL << 31); ++c)
        pid = pid * 10 + (*c - '0');
    return *c == '-' && c != name + sizeof kPrefix - 1 ? pid : 0;
}
} // namespace

QByteArray temporaryNamePrefix() {
    return kPrefix + QByteArray::number(native::processId()) + '-';
}

void removeStaleTemporaries(const QByteArray& folder) {
    static std::mutex guard;
    static QSet<QByteArray> seen;
    {
        const std::lock_guard lock(guard);
        if (seen.contains(folder))
            return;
        seen.insert(folder);
    }
    QByteArray base = folder;
    if (!base.isEmpty() && !base.endsWith('/') && native::folderOf(base) != base)
        base += '/';
    for (const QByteArray& name : native::namesIn(folder)) {
        const long long writer = writerOf(name.constData());
        // A writer that still runs, or that another user runs, keeps its file.
        if (writer > 0 && writer != native::processId() && native::processIsGone(writer))
            native::removeFile(base + name);
    }
}
