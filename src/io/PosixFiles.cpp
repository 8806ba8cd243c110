// The POSIX side of the file calls (see NativeFiles.h).
#ifndef _WIN32

#include "io/NativeFiles.h"

#include "io/SystemError.h"

#include <QFile>

#include <atomic>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

namespace native {

namespace {
// Both statusOf() overloads end here, so a path and an open descriptor are described alike.
void fill(const struct stat& info, Status& status) {
    // Link can only come from lstat(), since stat() and fstat() never report one. Pipes and
    // character devices both count as Stream; sockets and block devices fall to Other.
    status.type = S_ISREG(info.st_mode)    ? Status::Type::Regular
                  : S_ISDIR(info.st_mode)  ? Status::Type::Folder
                  : S_ISLNK(info.st_mode)  ? Status::Type::Link
                  : S_ISFIFO(info.st_mode) ? Status::Type::Stream
                  : S_ISCHR(info.st_mode)  ? Status::Type::Stream
                                           : Status::Type::Other;
    status.size = static_cast<long long>(info.st_size);
    status.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    status.modifiedNanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
    // Drops the file type bits and keeps the permission, set-ID and sticky bits, so 0100644
    // becomes 0644 and the value can go back through setMode().
    status.mode = info.st_mode & 07777;
    status.owner = info.st_uid;
    status.group = info.st_gid;
    status.links = static_cast<unsigned long long>(info.st_nlink);
    status.device = static_cast<unsigned long long>(info.st_dev);
    status.node = static_cast<unsigned long long>(info.st_ino);
}
} // namespace

QByteArray encodeName(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b.txt" gives "/a/" and "b.txt" gives an empty path. With the slash kept, a name or a
    // relative link target can be appended directly, and a file in the root still gets "/".
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

int statusOf(const QByteArray& path, Status& status, bool followLink) {
    struct stat info {};
    // With followLink false the link itself is described, which SafeSave's link walk needs in
    // order to see each hop. On failure `status` keeps what it held.
    if ((followLink ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0)
        return errno;
    fill(info, status);
    return 0;
}

int statusOf(int fd, Status& status) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    fill(info, status);
    return 0;
}

int linkTarget(const QByteArray& path, QByteArray& target) {
    target = QByteArray(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
    if (length < 0)
        return errno;
    // readlink() writes no terminating zero; its count is the only mark of where the target ends.
    target.truncate(length);
    return 0;
}

bool isAbsolute(const QByteArray& path) {
    return path.startsWith('/');
}

int mayWrite(const QByteArray& path) {
    // access() judges by the real user and group, and for root it passes even a file without write
    // bits, so SafeSave tests anyWriteBit() before it asks here.
    return ::access(path.constData(), W_OK) == 0 ? 0 : errno;
}

bool mayEnter(const QByteArray& folder) {
    return ::access(folder.constData(), R_OK | X_OK) == 0;
}

QString refusedName(const QString&) {
    return {};
}

int openFile(const QByteArray& path, Open how) {
    int flags = O_CLOEXEC;
    switch (how) {
    case Open::Read:
        flags |= O_RDONLY;
        break;
    case Open::ReadNonBlocking:
        // Opening a pipe then returns at once even with no writer. The flag stays on the
        // descriptor, so a later read can give EAGAIN instead of waiting.
        flags |= O_RDONLY | O_NONBLOCK;
        break;
    case Open::Write:
        flags |= O_WRONLY;
        break;
    case Open::ReadWrite:
        // A link as the last part of the path fails with ELOOP. SafeSave has already resolved the
        // links, so one met here appeared since.
        flags |= O_RDWR | O_NOFOLLOW;
        break;
    case Open::WriteOnly:
        flags |= O_WRONLY | O_NOFOLLOW;
        break;
    }
    int fd = -1;
    // The first three modes retry an interrupted open; ReadWrite and WriteOnly hand EINTR to the
    // caller like any other error.
    do
        fd = ::open(path.constData(), flags);
    while (fd < 0 && errno == EINTR && how != Open::ReadWrite && how != Open::WriteOnly);
    return fd;
}

int closeFile(int fd) {
    // Not repeated on EINTR: Linux has released the number by then, and a second close could hit a
    // descriptor another thread has just been given.
    return ::close(fd);
}

void adviseSequential(int fd) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool hasUnnamedFiles() {
    // An unnamed file is named through /proc, where there is one; asked once per process.
    static const bool hasProc = ::access("/proc/self/fd", X_OK) == 0;
    return hasProc;
}

int openUnnamed(const QByteArray& folder, bool readToo, unsigned mode) {
    // O_TMPFILE takes the folder, not a file name. O_EXCL is left out because it would forbid
    // nameUnnamed() from linking the file in later.
    return ::open(folder.isEmpty() ? "." : folder.constData(),
                  O_TMPFILE | (readToo ? O_RDWR : O_WRONLY) | O_CLOEXEC, mode_t(mode));
}

int nameUnnamed(int fd, const QByteArray& name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // AT_SYMLINK_FOLLOW makes the link lead to the open file instead of to the /proc entry.
    // linkat() never replaces an existing name, so a taken one gives EEXIST and
    // SafeSave::nameTemporary() draws another.
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

int createTemporary(QByteArray& nameTemplate) {
    // The chosen name is written into the caller's array. The file is made with mode 0600, so
    // SafeSave sets the final mode at commit.
    return ::mkostemp(nameTemplate.data(), O_CLOEXEC);
}

long long readAt(int fd, char* data, long long size, long long offset) {
    // Leaves the descriptor's own position alone and may return fewer bytes than asked; callers
    // loop over short reads and EINTR.
    return ::pread(fd, data, size_t(size), off_t(offset));
}

long long writeAt(int fd, const char* data, long long size, long long offset) {
    return ::pwrite(fd, data, size_t(size), off_t(offset));
}

long long writeNext(int fd, const char* data, long long size) {
    return ::write(fd, data, size_t(size));
}

long long readNext(int fd, char* data, long long size) {
    return ::read(fd, data, size_t(size));
}

int syncData(int fd) {
    // Flushes the data and the metadata needed to read it back, such as a new size, but not
    // necessarily the times.
    return ::fdatasync(fd);
}

int truncateTo(int fd, long long size) {
    return ::ftruncate(fd, off_t(size));
}

int reserve(int fd, long long size) {
    // The range starts at 0, so blocks the file already has keep their content and only the
    // missing ones are allocated.
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size));
}

int setOwner(int fd, unsigned owner, unsigned group) {
    return ::fchown(fd, owner, group);
}

int setMode(int fd, unsigned mode) {
    return ::fchmod(fd, mode);
}

unsigned newFileMode() {
    // umask() can only be read by setting it: read once, at the first file made, and put back.
    static const mode_t mask = [] {
        const mode_t was = ::umask(0);
        ::umask(was);
        return was;
    }();
    // With a umask of 022 this gives 0644.
    return 0666 & ~mask;
}

unsigned setIdBits() {
    return S_ISUID | S_ISGID;
}

bool anyWriteBit(unsigned mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

int replace(const QByteArray& from, const QByteArray& to) {
    // Works only within one file system (EXDEV otherwise), which is why SafeSave makes its
    // temporary in the target's own folder.
    return ::rename(from.constData(), to.constData());
}

int removeFile(const QByteArray& path) {
    return ::unlink(path.constData());
}

int openFolder(const QByteArray& path, int& fd, unsigned long long& device) {
    fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    // fstat() runs only if the open succeeded, and errno is read before another call can change
    // it. `info` starts zeroed, so a failed open gives device 0.
    const int error = fd < 0 || ::fstat(fd, &info) != 0 ? errno : 0;
    device = static_cast<unsigned long long>(info.st_dev);
    return error;
}

bool syncsWholeFileSystems() {
    // Makes SafeSave::prepare() skip the sync of each file and leave it to syncFileSystem().
    return true;
}

int syncFileSystem(int folderFd) {
    return ::syncfs(folderFd);
}

int syncFolder(int folderFd) {
    return ::fsync(folderFd);
}

bool refusesNewFiles(int error) {
    // For these errors SafeSave::open() falls back to writing an existing file in place; other
    // errors are reported as they are.
    return error == EACCES || error == EPERM || error == EROFS || error == EDQUOT ||
           error == ENOSPC;
}

int foldsCase(const QByteArray& folder) {
#if defined(__linux__)
    const int fd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int answer = -1;
    // A folder of ext4, f2fs or tmpfs may be marked to fold case on its own.
#ifdef FS_CASEFOLD_FL
    int flags = 0;
    // A set mark settles the answer. A missing one does not, since the whole file system may fold
    // case, so its type is looked at next.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0)
        answer = 1;
#endif
    struct statfs system {};
    if (answer < 0 && ::fstatfs(fd, &system) == 0) {
        // Compared unsigned, so that values with the top bit set, such as 0xff534d42, also match
        // where f_type is a signed 32-bit field.
        switch (static_cast<unsigned long>(system.f_type)) {
        case 0x4d44UL:     // FAT
        case 0x2011bab0UL: // exFAT
        case 0x5346544eUL: // NTFS
        case 0x7366746eUL: // NTFS, the newer driver
        case 0x4244UL:     // HFS
        case 0x482bUL:     // HFS+
        case 0x517bUL:     // SMB
        case 0xff534d42UL: // CIFS
        case 0xfe534d42UL: // SMB2
        case 0x786f4256UL: // VirtualBox shared folders
            answer = 1;
            break;
        case 0xef53UL:     // ext2, ext3, ext4 (the folder's own mark read above)
        case 0x01021994UL: // tmpfs
        case 0x58465342UL: // XFS
        case 0x9123683eUL: // Btrfs
        case 0xf2f52010UL: // F2FS
        case 0x858458f6UL: // ramfs
            answer = 0;
            break;
        default:
            break;
        }
    }
    ::close(fd);
    return answer;
#elif defined(__APPLE__)
    const long sensitive =
        ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_CASE_SENSITIVE);
    // The system's answer is turned round: case-sensitive (1) becomes 0, insensitive (0) becomes
    // 1, and a failed query stays -1.
    return sensitive == 0 ? 1 : sensitive == 1 ? 0 : -1;
#else
    return -1;
#endif
}

QList<QByteArray> namesIn(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* entries = ::opendir(folder.isEmpty() ? "." : folder.constData());
    // A folder that cannot be opened looks the same to the caller as an empty one.
    if (!entries)
        return names;
    while (const dirent* entry = ::readdir(entries)) {
        // Copied, because the next readdir() may reuse the entry's memory.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(entries);
    return names;
}

long long processId() {
    // Asked once; a child made by fork() asks again.
    static std::atomic<long long> known{0};
    // False when the fork handler could not be registered; the number is then asked for on every
    // call, as a child would otherwise keep its parent's.
    static const bool forgetInChild = [] {
        return ::pthread_atfork(nullptr, nullptr, [] { known = 0; }) == 0;
    }();
    long long pid = known.load(std::memory_order_relaxed);
    // 0 stands for "not asked yet", as no process gets it from getpid(). Threads that arrive here
    // together store the same number, so relaxed order is enough.
    if (pid == 0 || !forgetInChild) {
        pid = static_cast<long long>(::getpid());
        known.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

bool processIsGone(long long pid) {
    // A process that another user runs answers EPERM: it runs.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

std::intptr_t takeImageLock(const QByteArray& name, QString& reason) {
    // flock() and not fcntl(): its lock belongs to this descriptor alone, so the reads and the
    // safe save that open and close the image meanwhile keep it.
    for (;;) {
        // Reading is enough for flock(). O_NONBLOCK affects only the open, so a pipe by that name
        // does not hang it; the lock below is still waited for.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            reason = systemErrorText(errno);
            return -1;
        }
        int locked = 0;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            reason = QStringLiteral("The disk image cannot be locked: ") + systemErrorText(errno);
            ::close(fd);
            return -1;
        }
        // The writer before may have renamed a new image over the one locked here.
        struct stat held {
        }, named{};
        // Say this call waits on node 12 while the holder renames node 15 over the name: the lock
        // then won is on the replaced file. The nodes differ, so it is dropped and the loop locks
        // node 15.
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
        // Tells a replaced image, which is tried again, from one that is gone, which ends the wait
        // with the reason.
        if (::stat(name.constData(), &named) != 0) {
            reason = systemErrorText(errno);
            return -1;
        }
    }
}

void dropLock(std::intptr_t lock) {
    // Accepts the -1 of a failed takeImageLock().
    if (lock >= 0)
        ::close(int(lock)); // closing the last descriptor of the open file drops its lock
}

bool identityOf(const QByteArray& path, unsigned long long& device, unsigned long long& node,
                bool& regular) {
    struct stat status {};
    // Follows links, so a link and its target get the same identity. The outputs are left unset
    // when this returns false.
    if (::stat(path.constData(), &status) != 0)
        return false;
    device = static_cast<unsigned long long>(status.st_dev);
    node = static_cast<unsigned long long>(status.st_ino);
    regular = S_ISREG(status.st_mode);
    return true;
}

bool identityOf(int fd, unsigned long long& device, unsigned long long& node, bool& regular) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    device = static_cast<unsigned long long>(status.st_dev);
    node = static_cast<unsigned long long>(status.st_ino);
    regular = S_ISREG(status.st_mode);
    return true;
}

void openClosedStandardStreams(bool closed[3]) {
    // In order from 0: open() takes the lowest free number, which is the closed one.
    for (int fd = 0; fd < 3; ++fd) {
        closed[fd] = false;
        // F_GETFD changes nothing and fails with EBADF only when the number is not open.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Recorded before the open, so the caller learns of the closed stream even if /dev/null
        // cannot be opened.
        closed[fd] = true;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // Should the null device land on another number, it is moved to the wanted one and the
        // spare is closed.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

} // namespace native

#endif
