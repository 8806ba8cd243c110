#include "io/StaleTemporaries.h"

#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace {
constexpr char kPrefix[] = ".textconvert-";

// The process number in a temporary's name, or 0 when the name is not one of ours.
pid_t writerOf(const char* name) {
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return 0;
    long long pid = 0;
    const char* c = name + sizeof kPrefix - 1;
    for (; *c >= '0' && *c <= '9' && pid < (1LL << 31); ++c)
        pid = pid * 10 + (*c - '0');
    return *c == '-' && c != name + sizeof kPrefix - 1 ? pid_t(pid) : 0;
}
} // namespace

QByteArray temporaryNamePrefix() {
    return kPrefix + QByteArray::number(qint64(getpid())) + '-';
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
    DIR* entries = opendir(folder.isEmpty() ? "." : folder.constData());
    if (!entries)
        return;
    while (const dirent* entry = readdir(entries)) {
        const pid_t writer = writerOf(entry->d_name);
        // A writer that still runs, or that another user runs, keeps its file.
        if (writer > 0 && writer != getpid() && kill(writer, 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}
