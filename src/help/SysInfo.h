#pragma once

#include "io/Registry.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

// Raised by GetKeyValue for a value that has no data bytes at all.
class RegistryValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one registry value as 8-bit text into keyValue: a string value without its trailing
// code-0 terminator, a DWORD as its decimal text, any other type leaves keyValue as it was.
// False, with keyValue empty, when the key or the value cannot be read (data over 1024 bytes
// included).
bool GetKeyValue(RegistryApi& registry, RegistryApi::Key keyRoot, const QByteArray& keyName,
                 const QByteArray& subKeyRef, QByteArray& keyValue);

// What StartSysInfo needs of the machine.
struct SysInfoPlatform {
    RegistryApi& registry;
    // An ordinary file of exactly that name exists.
    std::function<bool(const QString&)> fileExists;
    // Starts the program as a new process, without waiting; false when it cannot be started.
    std::function<bool(const QString&)> launch;
};

// Finds the system-information tool through the registry and starts it. False when it is not to
// be had: the caller then tells the user so.
bool StartSysInfo(const SysInfoPlatform& platform);

// The existence test and launcher of this machine.
bool ordinaryFileExists(const QString& path);
bool launchDetached(const QString& program);
