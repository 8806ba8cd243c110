#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>

// The three registry functions the About box uses, in their 8-bit forms, behind an interface so
// that they can be replaced: on Windows they are advapi32's, elsewhere every lookup fails.
class RegistryApi {
public:
    using Key = std::uintptr_t;
    static constexpr Key HKEY_LOCAL_MACHINE = 0x80000002u;
    static constexpr long ERROR_SUCCESS = 0;
    static constexpr long ERROR_FILE_NOT_FOUND = 2;
    static constexpr long ERROR_MORE_DATA = 234;
    static constexpr std::uint32_t REG_SZ = 1;
    static constexpr std::uint32_t REG_DWORD = 4;

    virtual ~RegistryApi() = default;
    virtual long RegOpenKeyExA(Key root, const char* subKey, std::uint32_t options,
                               std::uint32_t access, Key* opened) = 0;
    virtual long RegQueryValueExA(Key key, const char* valueName, std::uint32_t* reserved,
                                  std::uint32_t* type, unsigned char* data,
                                  std::uint32_t* size) = 0;
    virtual long RegCloseKey(Key key) = 0;

    // The registry of this machine.
    static std::unique_ptr<RegistryApi> system();
};
