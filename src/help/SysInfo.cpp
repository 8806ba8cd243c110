/*
 * Looks in the local machine's registry for the system-information program and launches it.
 * StartSysInfo asks GetKeyValue for a complete program path first, then for a folder to which it
 * adds the program's file name. Registry access, the existence test and the launch all come
 * through SysInfoPlatform; the two functions at the end serve as its test and launcher.
 */
#include "help/SysInfo.h"

#include <QFileInfo>
#include <QProcess>

namespace {
constexpr std::uint32_t kKeyAccess = 0x2003F; // READ_CONTROL and the six specific key rights
constexpr std::uint32_t kBufferSize = 1024;
} // namespace

bool GetKeyValue(RegistryApi& registry, RegistryApi::Key keyRoot, const QByteArray& keyName,
                 const QByteArray& subKeyRef, QByteArray& keyValue) {
    RegistryApi::Key key = 0;
    if (registry.RegOpenKeyExA(keyRoot, keyName.constData(), 0, kKeyAccess, &key) !=
        RegistryApi::ERROR_SUCCESS) {
        keyValue.clear();
        return false;
    }
    QByteArray buffer(kBufferSize, '\0');
    std::uint32_t size = kBufferSize;
    std::uint32_t type = 0;
    if (registry.RegQueryValueExA(key, subKeyRef.constData(), nullptr, &type,
                                  reinterpret_cast<unsigned char*>(buffer.data()),
                                  &size) != RegistryApi::ERROR_SUCCESS) {
        keyValue.clear();
        registry.RegCloseKey(key);
        return false;
    }
    if (size == 0 || size > kBufferSize) {
        // The key is closed before the error leaves, so that no handle is left open.
        registry.RegCloseKey(key);
        throw RegistryValueError("registry value without data");
    }
    // At most one closing zero byte is dropped: 41 42 00 with size 3 gives "AB", and so does 41 42
    // with size 2.
    const QByteArray text = buffer.left(buffer.at(size - 1) == '\0' ? size - 1 : size);
    if (type == RegistryApi::REG_SZ) {
        keyValue = text;
    } else if (type == RegistryApi::REG_DWORD) {
        // Read from buffer, lowest byte first, because text may have lost a zero high byte: 10 02
        // 00 00 gives "528".
        const auto* b = reinterpret_cast<const unsigned char*>(buffer.constData());
        const std::uint32_t number = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                     std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        keyValue = QByteArray::number(number);
    }
    registry.RegCloseKey(key);
    return true;
}

bool StartSysInfo(const SysInfoPlatform& platform) {
    // A RegistryValueError from either lookup ends the search with false.
    try {
        QByteArray found;
        // Once PATH is read, the launch result is final: the second key is tried only when this
        // lookup returns false.
        if (GetKeyValue(platform.registry, RegistryApi::HKEY_LOCAL_MACHINE,
                        "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", found))
            return platform.launch(QString::fromLocal8Bit(found));
        if (!GetKeyValue(platform.registry, RegistryApi::HKEY_LOCAL_MACHINE,
                         "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", found))
            return false;
        const QString program = QString::fromLocal8Bit(found) + QStringLiteral("\\MSINFO32.EXE");
        if (!platform.fileExists(program))
            return false;
        return platform.launch(program);
    } catch (const std::exception&) {
        return false;
    }
}

bool ordinaryFileExists(const QString& path) {
    // Folders and hidden files count as absent.
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

bool launchDetached(const QString& program) {
    // The program itself, with no shell between, and nobody waits for it.
    return !program.isEmpty() && QProcess::startDetached(program, {});
}
