#include "commandline/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The program's own folder, known before any application object exists.
QString programFolder() {
#ifdef Q_OS_WIN
    // Windows names the running program's file itself; there is no /proc there.
    wchar_t name[32768];
    const DWORD length = GetModuleFileNameW(nullptr, name, DWORD(std::size(name)));
    if (length > 0 && length < std::size(name))
        return QFileInfo(QString::fromWCharArray(name, int(length))).absolutePath();
#endif
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

QFunctionPointer programModuleFunction(const QString& fileName, const char* function,
                                       QString& failure) {
    const QDir folder(programFolder());
    const QStringList places = {folder.filePath(fileName),
                                QDir::cleanPath(folder.filePath(
                                    QStringLiteral(TEXTCONVERT_MODULES_FROM_BIN "/") + fileName))};
    QStringList refusals;
    for (const QString& path : places) {
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: what the module made (an application, a window) lives until the end.
        QLibrary module(path);
        QFunctionPointer found = module.resolve(function);
        if (found)
            return found;
        refusals << module.errorString();
    }
    failure = refusals.isEmpty()
                  ? QStringLiteral("%1 is neither beside the program nor in %2")
                        .arg(fileName, QDir::cleanPath(folder.filePath(
                                           QStringLiteral(TEXTCONVERT_MODULES_FROM_BIN))))
                  : refusals.join(QStringLiteral("; "));
    return nullptr;
}
