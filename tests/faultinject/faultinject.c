/* A library preloaded into the program (LD_PRELOAD) that fails one chosen system call, or kills
 * the process at one, for files under one folder, and counts the calls of a clean run.
 *
 *   FAULTINJECT_DIR    the folder whose files are watched (a path call names a file in it, a
 *                      descriptor call's /proc/self/fd link does); nothing else is touched
 *   FAULTINJECT_CALL   the call to fail: one of the names in kCalls below; "any" counts every
 *                      watched call as one sequence (for FAULTINJECT_KILL)
 *   FAULTINJECT_NTH    which call of it fails, from 1; 0 or unset only counts
 *   FAULTINJECT_ERRNO  the error number the failing call gives
 *   FAULTINJECT_KILL   when set to 1, the Nth call is not failed: the process kills itself with
 *                      SIGKILL before making it
 *   FAULTINJECT_LOG    a file that gets "fired CALL N ERRNO" when the fault fires and, at exit,
 *                      one line "CALL COUNT" for every watched call made
 *
 * The glibc names behind one call (open64, __open_2, pwrite64 ...) count as that call. A call
 * that fails does nothing, except close, which the kernel always completes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum Call {
    cWrite,
    cWritev,
    cPwrite,
    cRead,
    cPread,
    cFsync,
    cFdatasync,
    cSyncfs,
    cFtruncate,
    cFallocate,
    cRename,
    cRenameat,
    cLink,
    cLinkat,
    cFchmod,
    cFchown,
    cClose,
    cCreate,
    cMkostemp,
    cCount
};
static const char* const kCalls[cCount] = {
    "write",  "writev",    "pwrite",    "read",   "pread",    "fsync", "fdatasync",
    "syncfs", "ftruncate", "fallocate", "rename", "renameat", "link",  "linkat",
    "fchmod", "fchown",    "close",     "create", "mkostemp"};

static char g_dir[4096];
static size_t g_dirLength;
static int g_chosen = -2; /* -2 not read yet, -1 none, cCount for "any" */
static long g_nth;
static int g_errno;
static int g_kill;
static char g_log[4096];
static atomic_long g_counts[cCount];
static atomic_long g_any;
static __thread int t_inside; /* our own calls (readlink, the log) are not watched */

static void readSettings(void) {
    if (g_chosen != -2)
        return;
    const char* dir = getenv("FAULTINJECT_DIR");
    const char* call = getenv("FAULTINJECT_CALL");
    const char* nth = getenv("FAULTINJECT_NTH");
    const char* error = getenv("FAULTINJECT_ERRNO");
    const char* kill = getenv("FAULTINJECT_KILL");
    const char* log = getenv("FAULTINJECT_LOG");
    if (dir && *dir && strlen(dir) < sizeof g_dir - 1) {
        strcpy(g_dir, dir);
        g_dirLength = strlen(g_dir);
        while (g_dirLength > 1 && g_dir[g_dirLength - 1] == '/')
            g_dir[--g_dirLength] = 0;
    }
    if (log && strlen(log) < sizeof g_log)
        strcpy(g_log, log);
    g_nth = nth ? atol(nth) : 0;
    g_errno = error ? atoi(error) : EIO;
    g_kill = kill && strcmp(kill, "1") == 0;
    int chosen = -1;
    if (call && strcmp(call, "any") == 0)
        chosen = cCount;
    for (int i = 0; call && i < cCount; ++i)
        if (strcmp(call, kCalls[i]) == 0)
            chosen = i;
    g_chosen = chosen;
}

static void logLine(const char* text) {
    if (!g_log[0])
        return;
    ++t_inside;
    const int fd =
        (int)syscall(SYS_openat, AT_FDCWD, g_log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        syscall(SYS_write, fd, text, strlen(text));
        syscall(SYS_close, fd);
    }
    --t_inside;
}

__attribute__((destructor)) static void writeCounts(void) {
    readSettings();
    char line[128];
    for (int i = 0; i < cCount; ++i) {
        const long count = atomic_load(&g_counts[i]);
        if (count > 0) {
            snprintf(line, sizeof line, "%s %ld\n", kCalls[i], count);
            logLine(line);
        }
    }
}

static int underFolder(const char* path) {
    readSettings();
    if (!g_dirLength || !path)
        return 0;
    char absolute[8192];
    if (path[0] != '/') {
        char here[4096];
        if (!getcwd(here, sizeof here))
            return 0;
        snprintf(absolute, sizeof absolute, "%s/%s", here, path);
        path = absolute;
    }
    return strncmp(path, g_dir, g_dirLength) == 0 &&
           (path[g_dirLength] == '/' || path[g_dirLength] == 0);
}

static int fdUnderFolder(int fd) {
    readSettings();
    if (!g_dirLength || fd < 0)
        return 0;
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ++t_inside;
    const ssize_t length =
        (ssize_t)syscall(SYS_readlinkat, AT_FDCWD, link, target, sizeof target - 1);
    --t_inside;
    if (length <= 0)
        return 0;
    target[length] = 0;
    return underFolder(target);
}

/* Counts a watched call; whether this one is to fail (errno is set then). */
static int shouldFail(enum Call call, int watched) {
    readSettings();
    if (!watched || t_inside)
        return 0;
    const long number = atomic_fetch_add(&g_counts[call], 1) + 1;
    const long anyNumber = atomic_fetch_add(&g_any, 1) + 1;
    if (g_nth <= 0)
        return 0;
    if (!(g_chosen == (int)call && number == g_nth) && !(g_chosen == cCount && anyNumber == g_nth))
        return 0;
    char line[128];
    snprintf(line, sizeof line, "fired %s %ld %d\n", kCalls[call], g_nth, g_errno);
    logLine(line);
    if (g_kill)
        raise(SIGKILL);
    errno = g_errno;
    return 1;
}

/* The next definition of the call: the C library's, or a sanitizer's in front of it. */
#define REAL(fn)                                                                                   \
    static __typeof__(fn)* real = 0;                                                               \
    if (!real)                                                                                     \
        real = (__typeof__(fn)*)dlsym(RTLD_NEXT, #fn);

/* The checked forms a fortified build calls, declared here for any build. */
ssize_t __read_chk(int fd, void* data, size_t size, size_t room);
ssize_t __pread64_chk(int fd, void* data, size_t size, off64_t at, size_t room);

/* ---- descriptor calls ---- */

#define FD_CALL(name, call, ret, params, args, fd)                                                 \
    ret name params {                                                                              \
        REAL(name)                                                                                 \
        if (shouldFail(call, fdUnderFolder(fd)))                                                   \
            return -1;                                                                             \
        return real args;                                                                          \
    }

FD_CALL(write, cWrite, ssize_t, (int fd, const void* data, size_t size), (fd, data, size), fd)
FD_CALL(writev, cWritev, ssize_t, (int fd, const struct iovec* parts, int count),
        (fd, parts, count), fd)
FD_CALL(pwrite, cPwrite, ssize_t, (int fd, const void* data, size_t size, off_t at),
        (fd, data, size, at), fd)
FD_CALL(pwrite64, cPwrite, ssize_t, (int fd, const void* data, size_t size, off64_t at),
        (fd, data, size, at), fd)
FD_CALL(read, cRead, ssize_t, (int fd, void* data, size_t size), (fd, data, size), fd)
FD_CALL(__read_chk, cRead, ssize_t, (int fd, void* data, size_t size, size_t room),
        (fd, data, size, room), fd)
FD_CALL(pread, cPread, ssize_t, (int fd, void* data, size_t size, off_t at), (fd, data, size, at),
        fd)
FD_CALL(pread64, cPread, ssize_t, (int fd, void* data, size_t size, off64_t at),
        (fd, data, size, at), fd)
FD_CALL(__pread64_chk, cPread, ssize_t, (int fd, void* data, size_t size, off64_t at, size_t room),
        (fd, data, size, at, room), fd)
FD_CALL(fsync, cFsync, int, (int fd), (fd), fd)
FD_CALL(fdatasync, cFdatasync, int, (int fd), (fd), fd)
FD_CALL(syncfs, cSyncfs, int, (int fd), (fd), fd)
FD_CALL(ftruncate, cFtruncate, int, (int fd, off_t size), (fd, size), fd)
FD_CALL(ftruncate64, cFtruncate, int, (int fd, off64_t size), (fd, size), fd)
FD_CALL(fallocate, cFallocate, int, (int fd, int mode, off_t at, off_t size), (fd, mode, at, size),
        fd)
FD_CALL(fallocate64, cFallocate, int, (int fd, int mode, off64_t at, off64_t size),
        (fd, mode, at, size), fd)
FD_CALL(fchmod, cFchmod, int, (int fd, mode_t mode), (fd, mode), fd)
FD_CALL(fchown, cFchown, int, (int fd, uid_t owner, gid_t group), (fd, owner, group), fd)

/* posix_fallocate gives its error instead of setting errno, and goes to the kernel by itself. */
#define POSIX_FALLOCATE(name, offset)                                                              \
    int name(int fd, offset at, offset size) {                                                     \
        REAL(name)                                                                                 \
        if (shouldFail(cFallocate, fdUnderFolder(fd)))                                             \
            return errno;                                                                          \
        return real(fd, at, size);                                                                 \
    }
POSIX_FALLOCATE(posix_fallocate, off_t)
POSIX_FALLOCATE(posix_fallocate64, off64_t)

/* A close that fails has still closed the descriptor, as the kernel's does. */
int close(int fd) {
    REAL(close)
    if (shouldFail(cClose, fdUnderFolder(fd))) {
        const int error = errno;
        real(fd);
        errno = error;
        return -1;
    }
    return real(fd);
}

/* ---- path calls ---- */

int rename(const char* from, const char* to) {
    REAL(rename)
    if (shouldFail(cRename, underFolder(from) || underFolder(to)))
        return -1;
    return real(from, to);
}

static int atUnderFolder(int folder, const char* path) {
    if (!path)
        return 0;
    if (path[0] == '/' || folder == AT_FDCWD)
        return underFolder(path);
    return fdUnderFolder(folder);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    REAL(renameat)
    if (shouldFail(cRenameat, atUnderFolder(fromFolder, from) || atUnderFolder(toFolder, to)))
        return -1;
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    REAL(renameat2)
    if (shouldFail(cRenameat, atUnderFolder(fromFolder, from) || atUnderFolder(toFolder, to)))
        return -1;
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) {
    REAL(link)
    if (shouldFail(cLink, underFolder(from) || underFolder(to)))
        return -1;
    return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    REAL(linkat)
    /* A descriptor's /proc link stands for the file it is open on. */
    int watched = atUnderFolder(toFolder, to);
    if (!watched && strncmp(from, "/proc/self/fd/", 14) == 0)
        watched = fdUnderFolder(atoi(from + 14));
    else if (!watched)
        watched = atUnderFolder(fromFolder, from);
    if (shouldFail(cLinkat, watched))
        return -1;
    return real(fromFolder, from, toFolder, to, flags);
}

static int creates(int flags) {
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE;
}

#define OPEN_CALL(name)                                                                            \
    int name(const char* path, int flags, ...) {                                                   \
        REAL(name)                                                                                 \
        mode_t mode = 0;                                                                           \
        if (creates(flags)) {                                                                      \
            va_list rest;                                                                          \
            va_start(rest, flags);                                                                 \
            mode = va_arg(rest, mode_t);                                                           \
            va_end(rest);                                                                          \
            if (shouldFail(cCreate, underFolder(path)))                                            \
                return -1;                                                                         \
        }                                                                                          \
        return real(path, flags, mode);                                                            \
    }
OPEN_CALL(open)
OPEN_CALL(open64)

#define OPENAT_CALL(name)                                                                          \
    int name(int folder, const char* path, int flags, ...) {                                       \
        REAL(name)                                                                                 \
        mode_t mode = 0;                                                                           \
        if (creates(flags)) {                                                                      \
            va_list rest;                                                                          \
            va_start(rest, flags);                                                                 \
            mode = va_arg(rest, mode_t);                                                           \
            va_end(rest);                                                                          \
            if (shouldFail(cCreate, atUnderFolder(folder, path)))                                  \
                return -1;                                                                         \
        }                                                                                          \
        return real(folder, path, flags, mode);                                                    \
    }
OPENAT_CALL(openat)
OPENAT_CALL(openat64)

int creat(const char* path, mode_t mode) {
    return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
    return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

/* glibc's mkstemp family opens through its own inner call, so they are watched here. */
#define MKSTEMP_CALL(name, params, args)                                                           \
    int name params {                                                                              \
        REAL(name)                                                                                 \
        if (shouldFail(cMkostemp, underFolder(name_)))                                             \
            return -1;                                                                             \
        return real args;                                                                          \
    }
MKSTEMP_CALL(mkostemp, (char* name_, int flags), (name_, flags))
MKSTEMP_CALL(mkostemp64, (char* name_, int flags), (name_, flags))
MKSTEMP_CALL(mkstemp, (char* name_), (name_))
MKSTEMP_CALL(mkstemp64, (char* name_), (name_))
MKSTEMP_CALL(mkostemps, (char* name_, int suffix, int flags), (name_, suffix, flags))
MKSTEMP_CALL(mkostemps64, (char* name_, int suffix, int flags), (name_, suffix, flags))
