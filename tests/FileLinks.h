#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

// Gives an existing file a second name, a hard link: true when it did. Windows makes one on NTFS
// (and Wine on the file system beneath it) as POSIX does, through its own call.
inline bool makeHardLink(const QString& existing, const QString& secondName) {
#ifdef _WIN32
    const QString name = QDir::toNativeSeparators(secondName);
    const QString target = QDir::toNativeSeparators(existing);
    return CreateHardLinkW(reinterpret_cast<const wchar_t*>(name.utf16()),
                           reinterpret_cast<const wchar_t*>(target.utf16()), nullptr) != 0;
#else
    return ::link(QFile::encodeName(existing).constData(),
                  QFile::encodeName(secondName).constData()) == 0;
#endif
}

// Why a test that makes symbolic links skips on Windows: QFile::link makes a shortcut there (a
// .lnk file of its own, which no program follows as a link), and Wine, which runs the tests, makes
// none with CreateSymbolicLinkW, though it says it did.
inline constexpr const char kNoSymbolicLinksOnWindows[] =
    "symbolic links: QFile::link makes a shortcut on Windows, and Wine makes no symbolic link";
