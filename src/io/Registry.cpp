/*
 * Chooses at compile time what RegistryApi::system() hands its caller to own: an object that
 * forwards to Windows, converting handles and integer types, or one that finds nothing.
 */
#include "io/Registry.h"

#ifdef Q_OS_WIN
#include <windows.h>

namespace {
class WindowsRegistry : public RegistryApi {
public:
    long RegOpenKeyExA(Key root, const char* subKey, std::uint32_t options, std::uint32_t access,
                       Key* opened) override {
        // Starts null so that an open that fails without setting it gives back 0.
        HKEY key = nullptr;
        // Without the leading :: the name would find this method itself.
        const LONG result =
            ::RegOpenKeyExA(reinterpret_cast<HKEY>(root), subKey, options, access, &key);
        *opened = reinterpret_cast<Key>(key);
        return result;
    }
    long RegQueryValueExA(Key key, const char* valueName, std::uint32_t* reserved,
                          std::uint32_t* type, unsigned char* data, std::uint32_t* size) override {
        // Both pointers must be non-null here. The size goes in as capacity and comes back as
        // bytes needed: 16 for a 40-byte value gives ERROR_MORE_DATA and 40.
        DWORD t = 0, s = *size;
        const LONG result = ::RegQueryValueExA(reinterpret_cast<HKEY>(key), valueName,
                                               reinterpret_cast<LPDWORD>(reserved), &t, data, &s);
        *type = t;
        *size = s;
        return result;
    }
    long RegCloseKey(Key key) override { return ::RegCloseKey(reinterpret_cast<HKEY>(key)); }
};
} // namespace

std::unique_ptr<RegistryApi> RegistryApi::system() {
    return std::make_unique<WindowsRegistry>();
}
#else
namespace {
// There is no registry here: every key is missing.
class NoRegistry : public RegistryApi {
public:
    long RegOpenKeyExA(Key, const char*, std::uint32_t, std::uint32_t, Key* opened) override {
        *opened = 0;
        return ERROR_FILE_NOT_FOUND;
    }
    // Leaves type and size untouched, so check the result first.
    long RegQueryValueExA(Key, const char*, std::uint32_t*, std::uint32_t*, unsigned char*,
                          std::uint32_t*) override {
        return ERROR_FILE_NOT_FOUND;
    }
    long RegCloseKey(Key) override { return ERROR_SUCCESS; }
};
} // namespace

std::unique_ptr<RegistryApi> RegistryApi::system() {
    return std::make_unique<NoRegistry>();
}
#endif
