#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The operating system's file calls, the one place where POSIX and Windows differ: the file
// layer above (the safe save, the image lock, raw files, the batch of saves, the stale
// temporaries) is written once against these. PosixFiles.cpp holds the POSIX side and
// WindowsFiles.cpp the Windows one; each builds only on its own system.
//
// Paths are bytes in the system's encoding for file names (encodeName). Calls that fail give
// -1 (or an error number, where that is said) and leave the reason in errno, in POSIX's words,
// so that the layer above reports them as it does on POSIX.
namespace native {

// The path in the encoding the calls below take.
QByteArray encodeName(const QString& path);
// The folder part of a path, its last separator kept; empty when it has none.
QByteArray folderOf(const QByteArray& path);

// What a path or an open file is.
struct Status {
    enum class Type { Regular, Folder, Link, Stream, Other };
    Type type = Type::Other;
    long long size = 0;
    long long modifiedSeconds = -1, modifiedNanoseconds = -1;
    unsigned mode = 0;
    unsigned owner = 0, group = 0;
    unsigned long long links = 1;
    // With the node, what makes two paths one file.
    unsigned long long device = 0, node = 0;
};
// 0, or the error number. A link is followed unless asked not to (where there are links).
int statusOf(const QByteArray& path, Status& status, bool followLink = true);
int statusOf(int fd, Status& status);
// What a symbolic link names; 0, or the error number (EINVAL for what is not a link).
int linkTarget(const QByteArray& path, QByteArray& target);
// Whether a path is absolute, so that a link's target is not taken from the link's folder.
bool isAbsolute(const QByteArray& path);

// Whether this process may write the file, or list a folder and reach its entries: 0, or the
// error number.
int mayWrite(const QByteArray& path);
bool mayEnter(const QByteArray& folder);

// The reason Windows cannot hold a file by that name (a device's name, a sign it reserves, a
// colon, a control character, a trailing dot or blank, more than 255 characters),
// empty where the name can be held.
QString refusedName(const QString& path);

enum class Open {
    Read,            // an existing file, for reading
    ReadNonBlocking, // the same, not waiting on a pipe's writer
    Write,           // an existing file or stream, for writing
    ReadWrite,       // an existing file, links not followed
    WriteOnly,       // an existing file, links not followed
};
// A descriptor, or -1; binary and not inherited by programs this one starts.
int openFile(const QByteArray& path, Open how);
int closeFile(int fd);
// Tells the system the file is read from start to end.
void adviseSequential(int fd);

// Whether a file can be made with no name (see openUnnamed).
bool hasUnnamedFiles();
// A file with no name in the folder (empty for the current one), for writing or for reading and
// writing, made with the mode as any new file is (the umask taken off); -1 with EOPNOTSUPP,
// EISDIR or EINVAL when the file system has no such files.
int openUnnamed(const QByteArray& folder, bool readToo, unsigned mode = 0600);
// Gives an unnamed file a name; 0, or the error number (EEXIST when the name is taken).
int nameUnnamed(int fd, const QByteArray& name);
// Makes and opens a new file whose name is the template with its last six X replaced.
int createTemporary(QByteArray& nameTemplate);

long long readAt(int fd, char* data, long long size, long long offset);
long long writeAt(int fd, const char* data, long long size, long long offset);
long long writeNext(int fd, const char* data, long long size);
long long readNext(int fd, char* data, long long size);
// 0, or -1 with errno.
int syncData(int fd);
int truncateTo(int fd, long long size);
// Reserves the space for size bytes without changing the file's size; -1 with EOPNOTSUPP,
// EINVAL or ENOSYS where the file system cannot.
int reserve(int fd, long long size);
// The owner and the mode, where the system has them; nothing happens where it has not.
int setOwner(int fd, unsigned owner, unsigned group);
int setMode(int fd, unsigned mode);
// The mode bits a new file gets, for a mode of 0666; the umask is read once per process.
unsigned newFileMode();
// Set-user-ID and set-group-ID, where the system has them.
unsigned setIdBits();
// Whether a mode lets anybody write.
bool anyWriteBit(unsigned mode);

// Puts the file `from` in the place of `to`, which may exist, in one step.
int replace(const QByteArray& from, const QByteArray& to);
int removeFile(const QByteArray& path);

// A folder open for syncing: the descriptor (-1 where folders need no descriptor) and the file
// system it is on; 0, or the error number.
int openFolder(const QByteArray& path, int& fd, unsigned long long& device);
// Whether one call syncs every file of a file system; where it does not, each file is synced
// on its own before it replaces its target.
bool syncsWholeFileSystems();
int syncFileSystem(int folderFd);
int syncFolder(int folderFd);

// Whether a refused new file says the folder takes none: no permission, a read-only file system,
// no room or no quota left.
bool refusesNewFiles(int error);

// Whether the file system takes two names in the folder that differ only in case as one file,
// as the folder itself says: 1 when it does (a case-folding file system, or a folder marked
// to fold case), 0 when it does not, -1 when the system does not say (the caller then looks).
int foldsCase(const QByteArray& folder);

// The names in a folder (empty for the current one), . and .. left out.
QList<QByteArray> namesIn(const QByteArray& folder);
long long processId();
// Whether no process runs with the number.
bool processIsGone(long long pid);

// An exclusive lock of a disk image across processes, waited for: a handle for dropLock, or -1
// with the reason.
std::intptr_t takeImageLock(const QByteArray& path, QString& reason);
void dropLock(std::intptr_t lock);

// What makes two files one, links followed, and whether it is a regular file; false when there
// is none.
bool identityOf(const QByteArray& path, unsigned long long& device, unsigned long long& node,
                bool& regular);
bool identityOf(int fd, unsigned long long& device, unsigned long long& node, bool& regular);

// Which standard descriptors were closed at start-up, each opened on the null device; the
// standard streams are made binary where the system has a text mode.
void openClosedStandardStreams(bool closed[3]);

} // namespace native
