// The Windows side of the file calls (see NativeFiles.h). Files are opened through CreateFileW
// with every kind of sharing, delete too, so that an open file never keeps the safe save from
// putting a new one in its place, and handed to the C runtime as binary descriptors.
#ifdef _WIN32

#include "io/NativeFiles.h"

#include "io/SystemError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace native {

namespace {
std::wstring wide(const QByteArray& path) {
    return QString::fromUtf8(path).toStdWString();
}

// The C runtime's error number for the last Win32 error.
void setErrnoFromSystem() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_WRITE_PROTECT:
        errno = EROFS;
        break;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
        errno = EINVAL;
        break;
    case ERROR_DIRECTORY:
        errno = ENOTDIR;
        break;
    case ERROR_NOT_SAME_DEVICE:
        errno = EXDEV;
        break;
    case ERROR_INVALID_HANDLE:
        errno = EBADF;
        break;
    case ERROR_NOT_SUPPORTED:
        errno = EOPNOTSUPP;
        break;
    default:
        errno = EIO;
        break;
    }
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A descriptor over a file opened with every kind of sharing; -1 with errno.
int openShared(const QByteArray& path, DWORD access, DWORD creation, DWORD flags, int crtFlags) {
    const HANDLE handle =
        CreateFileW(wide(path).c_str(), access, kShareAll, nullptr, creation, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromSystem();
        // A folder is refused as one, not as a file this process may not open.
        const DWORD attributes = GetFileAttributesW(wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            errno = EISDIR;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crtFlags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

long long fromFileTime(const FILETIME& time) {
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void fillTimes(const FILETIME& written, Status& status) {
    // From 100-nanosecond steps since 1601 to seconds since 1970.
    const long long steps = fromFileTime(written) - 116444736000000000LL;
    status.modifiedSeconds = steps / 10000000;
    status.modifiedNanoseconds = (steps % 10000000) * 100;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The null device as a path names it: NUL alone, in any case, or its device path \\.\NUL. Written
// to, it takes everything, as `> NUL` does in a Command Prompt.
bool isNullDevice(const QByteArray& path) {
    QByteArray name = path;
    if (name.size() == 7 && isSeparator(name[0]) && isSeparator(name[1]) && name[2] == '.' &&
        isSeparator(name[3]))
        name = name.mid(4);
    return name.compare("NUL", Qt::CaseInsensitive) == 0;
}

QString randomLetters() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString letters;
    for (int i = 0; i < 6; ++i)
        letters +=
            QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return letters;
}
} // namespace

QByteArray encodeName(const QString& path) {
    return path.toUtf8();
}

QByteArray folderOf(const QByteArray& path) {
    qsizetype at = path.size();
    while (at > 0 && !isSeparator(path[at - 1]))
        --at;
    // "C:name" is in the current folder of drive C.
    if (at == 0 && path.size() >= 2 && path[1] == ':')
        at = 2;
    return path.left(at);
}

int statusOf(const QByteArray& path, Status& status, bool) {
    if (isNullDevice(path)) {
        status = Status();
        status.type = Status::Type::Stream;
        return 0;
    }
    struct _stat64 info {};
    if (_wstat64(wide(path).c_str(), &info) != 0)
        return errno;
    status.type = (info.st_mode & _S_IFMT) == _S_IFREG   ? Status::Type::Regular
                  : (info.st_mode & _S_IFMT) == _S_IFDIR ? Status::Type::Folder
                  : (info.st_mode & _S_IFMT) == _S_IFCHR ? Status::Type::Stream
                                                         : Status::Type::Other;
    status.size = info.st_size;
    status.modifiedSeconds = info.st_mtime;
    status.modifiedNanoseconds = 0;
    status.mode = info.st_mode & 0777;
    status.links = 1;
    if (status.type == Status::Type::Stream)
        return 0;
    // The C runtime gives one link and no node: the system's own record has them.
    const HANDLE handle = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) {
        fillTimes(information.ftLastWriteTime, status);
        status.links = information.nNumberOfLinks;
        status.device = information.dwVolumeSerialNumber;
        status.node = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                      information.nFileIndexLow;
    }
    CloseHandle(handle);
    return 0;
}

int statusOf(int fd, Status& status) {
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0)
        return errno;
    status.type = (info.st_mode & _S_IFMT) == _S_IFREG   ? Status::Type::Regular
                  : (info.st_mode & _S_IFMT) == _S_IFDIR ? Status::Type::Folder
                  : (info.st_mode & _S_IFMT) == _S_IFCHR ? Status::Type::Stream
                  : (info.st_mode & _S_IFMT) == _S_IFIFO ? Status::Type::Stream
                                                         : Status::Type::Other;
    status.size = info.st_size;
    status.mode = info.st_mode & 0777;
    status.links = 1;
    FILETIME created, read, written;
    if (GetFileTime(handleOf(fd), &created, &read, &written))
        fillTimes(written, status);
    return 0;
}

int linkTarget(const QByteArray&, QByteArray&) {
    return EINVAL; // statusOf never says Link here: links are followed by the system
}

bool isAbsolute(const QByteArray& path) {
    return (!path.isEmpty() && isSeparator(path[0])) ||
           (path.size() >= 3 && path[1] == ':' && isSeparator(path[2]));
}

int mayWrite(const QByteArray& path) {
    return _waccess(wide(path).c_str(), 2) == 0 ? 0 : errno;
}

bool mayEnter(const QByteArray& folder) {
    const DWORD attributes = GetFileAttributesW(wide(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           _waccess(wide(folder).c_str(), 4) == 0;
}

QString refusedName(const QString& path) {
    qsizetype at = path.size();
    while (at > 0 && path[at - 1] != QLatin1Char('/') && path[at - 1] != QLatin1Char('\\'))
        --at;
    // "C:name" is a name in the current folder of drive C.
    if (at == 0 && path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter())
        at = 2;
    const QString name = path.mid(at);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const auto cannotHold = [&name](const QString& why) {
        return QStringLiteral("Windows cannot hold the name \"%1\": %2").arg(name, why);
    };
    // A colon would not fail: "notes:x" writes a stream named x hidden inside the file notes.
    if (const qsizetype colon = name.indexOf(QLatin1Char(':')); colon >= 0)
        return cannotHold(QStringLiteral("a colon there names an alternate data stream inside the "
                                         "file \"%1\", not a file of its own")
                              .arg(name.left(colon)));
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            return cannotHold(
                QStringLiteral("a file name there cannot hold control characters (here U+%1)")
                    .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
        if (QStringView(u"<>\"|?*").contains(c))
            return cannotHold(QStringLiteral("a file name there cannot hold any of < > \" | ? *"));
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return cannotHold(QStringLiteral("a file name there cannot end in a dot or a blank"));
    // The devices' names are refused with any suffix, and with blanks before it.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList kDevices = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                         QStringLiteral("AUX"), QStringLiteral("NUL")};
    const bool numbered =
        stem.size() == 4 &&
        (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
        stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
    if (kDevices.contains(stem) || numbered)
        return cannotHold(
            QStringLiteral("%1 is the name of a device there, with or without a suffix").arg(stem));
    if (name.size() > 255)
        return cannotHold(QStringLiteral("a file name there is at most 255 characters long"));
    return {};
}

int openFile(const QByteArray& path, Open how) {
    switch (how) {
    case Open::Read:
    case Open::ReadNonBlocking:
        return openShared(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          _O_RDONLY | _O_NOINHERIT);
    case Open::Write:
    case Open::WriteOnly:
        return openShared(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          _O_WRONLY | _O_NOINHERIT);
    case Open::ReadWrite:
        return openShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          _O_RDWR | _O_NOINHERIT);
    }
    errno = EINVAL;
    return -1;
}

int closeFile(int fd) {
    return _close(fd);
}

void adviseSequential(int) {}

bool hasUnnamedFiles() {
    return false;
}

int openUnnamed(const QByteArray& folder, bool readToo, unsigned) {
    // A file that is deleted when its last handle closes, however the program ends: as good as
    // one with no name for a file that is read back and never kept.
    if (!readToo) {
        errno = EOPNOTSUPP;
        return -1;
    }
    QByteArray base = folder;
    if (!base.isEmpty() && !isSeparator(base.back()))
        base += '\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = base + ".textconvert-" + QByteArray::number(processId()) + '-' +
                                randomLetters().toUtf8();
        const int fd = openShared(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                  _O_RDWR | _O_NOINHERIT);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int nameUnnamed(int, const QByteArray&) {
    return EOPNOTSUPP;
}

int createTemporary(QByteArray& nameTemplate) {
    if (!nameTemplate.endsWith("XXXXXX")) {
        errno = EINVAL;
        return -1;
    }
    const QByteArray base = nameTemplate.chopped(6);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = base + randomLetters().toUtf8();
        const int fd = openShared(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, _O_RDWR | _O_NOINHERIT);
        if (fd >= 0) {
            nameTemplate = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

long long readAt(int fd, char* data, long long size, long long offset) {
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xffffffff);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(handleOf(fd), data, DWORD(qMin(size, 1LL << 30)), &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        setErrnoFromSystem();
        return -1;
    }
    return got;
}

long long writeAt(int fd, const char* data, long long size, long long offset) {
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xffffffff);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD put = 0;
    if (!WriteFile(handleOf(fd), data, DWORD(qMin(size, 1LL << 30)), &put, &at)) {
        setErrnoFromSystem();
        return -1;
    }
    return put;
}

long long writeNext(int fd, const char* data, long long size) {
    return _write(fd, data, unsigned(qMin(size, 1LL << 30)));
}

long long readNext(int fd, char* data, long long size) {
    return _read(fd, data, unsigned(qMin(size, 1LL << 30)));
}

int syncData(int fd) {
    if (FlushFileBuffers(handleOf(fd)))
        return 0;
    setErrnoFromSystem();
    return -1;
}

int truncateTo(int fd, long long size) {
    const errno_t error = _chsize_s(fd, size);
    if (error == 0)
        return 0;
    errno = error;
    return -1;
}

int reserve(int, long long) {
    errno = EOPNOTSUPP;
    return -1;
}

// Windows keeps neither a POSIX owner nor POSIX mode bits: a new file is its maker's with the
// folder's permissions, and a read-only old file was refused before anything was written.
int setOwner(int, unsigned, unsigned) {
    return 0;
}

int setMode(int, unsigned) {
    return 0;
}

unsigned newFileMode() {
    return 0666;
}

unsigned setIdBits() {
    return 0;
}

bool anyWriteBit(unsigned mode) {
    return (mode & 0222) != 0;
}

int replace(const QByteArray& from, const QByteArray& to) {
    // rename() refuses a target that exists; the write-through flag returns once the new name
    // is on the disk, as a sync of the folder does elsewhere.
    const std::wstring source = wide(from), target = wide(to);
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // A target that another handle holds open cannot be removed by a rename; ReplaceFileW puts
    // the new file in its place all the same, with the old file's security and attributes.
    const DWORD refused = GetLastError();
    if ((refused == ERROR_ACCESS_DENIED || refused == ERROR_SHARING_VIOLATION) &&
        ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                     nullptr))
        return 0;
    setErrnoFromSystem();
    return -1;
}

int removeFile(const QByteArray& path) {
    if (DeleteFileW(wide(path).c_str()))
        return 0;
    setErrnoFromSystem();
    return -1;
}

int openFolder(const QByteArray&, int& fd, unsigned long long& device) {
    fd = -1;
    device = 0;
    return 0;
}

bool syncsWholeFileSystems() {
    return false;
}

int syncFileSystem(int) {
    return 0;
}

int syncFolder(int) {
    return 0;
}

bool refusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC;
}

int foldsCase(const QByteArray&) {
    // Windows looks names up without regard to case, whatever the folder.
    return 1;
}

QList<QByteArray> namesIn(const QByteArray& folder) {
    QList<QByteArray> names;
    QByteArray pattern = folder;
    if (!pattern.isEmpty() && !isSeparator(pattern.back()) && !pattern.endsWith(':'))
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const QByteArray name = QString::fromWCharArray(found.cFileName).toUtf8();
        if (name != "." && name != "..")
            names.append(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

long long processId() {
    return static_cast<long long>(GetCurrentProcessId());
}

bool processIsGone(long long pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process; else not ours
    DWORD code = 0;
    const bool gone = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return gone;
}

namespace {
const wchar_t kLockPrefix[] = L"textconvert-lock-";

std::wstring temporaryFolder() {
    return QDir::toNativeSeparators(QDir::tempPath()).toStdWString() + L'\\';
}

// Lock files are opened without delete sharing, so that removing one fails while any process
// holds it open, waiting or locking: the one that removes it is the last to use it. Each process
// also removes those a killed process left, once, at its first lock.
void removeUnusedLockFiles() {
    // Once, whichever thread locks first.
    [[maybe_unused]] static const bool swept = [] {
        const std::wstring folder = temporaryFolder();
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((folder + kLockPrefix + L'*').c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return true;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return true;
    }();
}

// Opens the lock file, made if it is missing. A file that another process removes at that moment
// refuses to open for an instant (its removal is pending): that is tried again, a bounded number
// of times.
HANDLE openLockFile(const std::wstring& name) {
    for (int attempt = 0;; ++attempt) {
        const HANDLE handle = CreateFileW(
            name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY, nullptr);
        const DWORD refused = GetLastError();
        if (handle != INVALID_HANDLE_VALUE || attempt == 1000 ||
            (refused != ERROR_ACCESS_DENIED && refused != ERROR_SHARING_VIOLATION))
            return handle;
        Sleep(attempt < 10 ? 0 : 1);
    }
}

// A lock: its file's handle and name, to remove it once the handle is closed.
struct Lock {
    HANDLE handle;
    std::wstring name;
};
} // namespace

std::intptr_t takeImageLock(const QByteArray& path, QString& reason) {
    // The lock is on a side file in the temporary folder named for the image's full path, not
    // on the image: a handle that held the image would keep the safe save from putting the new
    // image in its place. Windows locks are mandatory, so the byte locked lies far past the end.
    Status image;
    if (const int error = statusOf(path, image); error != 0) {
        reason = systemErrorText(error);
        return -1;
    }
    removeUnusedLockFiles();
    const std::wstring name = wide(path);
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(name.c_str(), DWORD(std::size(full)), full, nullptr);
    const QString key = length > 0 && length < std::size(full)
                            ? QString::fromWCharArray(full, int(length))
                            : QString::fromUtf8(path);
    const QByteArray hash = QCryptographicHash::hash(
                                key.toLower().replace(QLatin1Char('/'), QLatin1Char('\\')).toUtf8(),
                                QCryptographicHash::Sha1)
                                .toHex()
                                .left(20);
    const std::wstring side =
        temporaryFolder() + kLockPrefix + QString::fromLatin1(hash).toStdWString();
    const HANDLE handle = openLockFile(side);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromSystem();
        reason = QStringLiteral("The disk image cannot be locked: ") + systemErrorText(errno);
        return -1;
    }
    OVERLAPPED at{};
    at.OffsetHigh = 0x7fffffff;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        setErrnoFromSystem();
        reason = QStringLiteral("The disk image cannot be locked: ") + systemErrorText(errno);
        CloseHandle(handle);
        DeleteFileW(side.c_str());
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(new Lock{handle, side});
}

void dropLock(std::intptr_t lock) {
    if (lock == -1)
        return;
    const Lock* held = reinterpret_cast<const Lock*>(lock);
    // Closing the handle drops its lock; the file goes unless another process has it open.
    CloseHandle(held->handle);
    DeleteFileW(held->name.c_str());
    delete held;
}

namespace {
bool identityOfHandle(HANDLE handle, unsigned long long& device, unsigned long long& node,
                      bool& regular) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        // A pipe or a console: never the same as a file, nor as another stream.
        device = 0;
        node = reinterpret_cast<std::uintptr_t>(handle);
        regular = false;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    device = information.dwVolumeSerialNumber;
    node = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
           information.nFileIndexLow;
    regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return true;
}
} // namespace

bool identityOf(const QByteArray& path, unsigned long long& device, unsigned long long& node,
                bool& regular) {
    const HANDLE handle = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool known = identityOfHandle(handle, device, node, regular);
    CloseHandle(handle);
    return known;
}

bool identityOf(int fd, unsigned long long& device, unsigned long long& node, bool& regular) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2))
        return false;
    return identityOfHandle(handle, device, node, regular);
}

namespace {
// Whether the handle is one a stream can use: a file, a pipe, a console or a device. A program of
// the GUI subsystem started from a console is given none for the streams not redirected.
bool usableHandle(intptr_t handle) {
    if (handle == -1 || handle == -2 || handle == 0)
        return false;
    SetLastError(NO_ERROR);
    return GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN ||
           GetLastError() == NO_ERROR;
}

// Puts a new handle under a standard descriptor, and makes it the process's standard handle.
bool adopt(int fd, HANDLE handle) {
    const int opened =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), (fd == 0 ? _O_RDONLY : _O_WRONLY));
    if (opened < 0) {
        CloseHandle(handle);
        return false;
    }
    if (opened != fd) {
        _dup2(opened, fd);
        _close(opened);
    }
    static const DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    SetStdHandle(kStandard[fd], reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    return true;
}
} // namespace

void openClosedStandardStreams(bool closed[3]) {
    // Text mode would turn every line feed written into CR LF, and stop a read at a Ctrl-Z.
    _fmode = _O_BINARY;
    // The program is built for the GUI subsystem, so that Explorer opens no console for it. A
    // command typed in a Command Prompt then has no standard streams but those redirected: the
    // others are that console's, which it attaches to. Started from Explorer, there is none.
    bool missing = false;
    for (int fd = 0; fd < 3; ++fd)
        missing = missing || !usableHandle(_get_osfhandle(fd));
    const bool console = missing && AttachConsole(ATTACH_PARENT_PROCESS);
    for (int fd = 0; fd < 3; ++fd) {
        closed[fd] = !usableHandle(_get_osfhandle(fd));
        if (closed[fd] && console) {
            const HANDLE handle =
                CreateFileW(fd == 0 ? L"CONIN$" : L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            closed[fd] = handle == INVALID_HANDLE_VALUE || !adopt(fd, handle);
        }
        if (closed[fd]) {
            const int opened = _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
            if (opened >= 0 && opened != fd) {
                _dup2(opened, fd);
                _close(opened);
            }
        }
        _setmode(fd, _O_BINARY);
    }
    // A console shows what is written in its own code page: the program writes UTF-8, so a
    // console it writes to, through standard output or through standard error alone (a command
    // whose output is redirected still says its messages there), is asked for UTF-8. A file or a
    // pipe gets the bytes as they are.
    for (const DWORD standard : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        DWORD consoleMode = 0;
        const HANDLE stream = GetStdHandle(standard);
        if (stream != INVALID_HANDLE_VALUE && GetFileType(stream) == FILE_TYPE_CHAR &&
            GetConsoleMode(stream, &consoleMode)) {
            SetConsoleOutputCP(CP_UTF8);
            break;
        }
    }
}

} // namespace native

#endif
