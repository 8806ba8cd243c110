// GetKeyValue over a registry whose one value has the fuzzer's type, size and data.
#include "FuzzCheck.h"
#include "help/SysInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
class OneValueRegistry : public RegistryApi {
public:
    std::uint32_t type = 0;
    QByteArray data;
    bool claimLongerSize = false;
    // Opens less closes. It has to be back at 0 however GetKeyValue ends, by return or by throw.
    int open = 0;

    long RegOpenKeyExA(Key, const char*, std::uint32_t, std::uint32_t, Key* key) override {
        *key = 7;
        ++open;
        return ERROR_SUCCESS;
    }
    long RegQueryValueExA(Key, const char*, std::uint32_t*, std::uint32_t* t, unsigned char* out,
                          std::uint32_t* size) override {
        *t = type;
        // As in Windows, a buffer too small gets the needed size and ERROR_MORE_DATA, and no data
        // is copied.
        if (std::uint32_t(data.size()) > *size) {
            *size = std::uint32_t(data.size());
            return ERROR_MORE_DATA;
        }
        std::memcpy(out, data.constData(), std::size_t(data.size()));
        *size = std::uint32_t(data.size());
        return ERROR_SUCCESS;
    }
    long RegCloseKey(Key) override {
        --open;
        return ERROR_SUCCESS;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    OneValueRegistry registry;
    registry.type = data[0] % 8;
    // The second byte stretches the data past the buffer now and then.
    registry.data = QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    // With size 2 this makes exactly 1024 bytes, which must still be found; with one byte more the
    // data no longer fits.
    if (data[1] == 0xff)
        registry.data.append(QByteArray(1024, 'x'));
    QByteArray value = "before";
    bool threw = false;
    bool found = false;
    try {
        found = GetKeyValue(registry, RegistryApi::HKEY_LOCAL_MACHINE, "KEY", "VALUE", value);
    } catch (const RegistryValueError&) {
        threw = true;
    }
    FUZZ_CHECK(registry.open == 0);
    // Empty data has to throw under every type, and nothing else may.
    FUZZ_CHECK(threw == registry.data.isEmpty());
    if (threw)
        return 0;
    if (registry.data.size() > 1024) {
        FUZZ_CHECK(!found && value.isEmpty());
        return 0;
    }
    FUZZ_CHECK(found);
    if (registry.type == RegistryApi::REG_SZ) {
        QByteArray expected = registry.data;
        // One closing NUL is dropped and no more: "ab" with two NULs reads as "ab" with one.
        if (expected.endsWith('\0'))
            expected.chop(1);
        FUZZ_CHECK(value == expected);
    } else if (registry.type != RegistryApi::REG_DWORD) {
        // Types other than REG_SZ and REG_DWORD count as found, yet leave the caller's value as it
        // was.
        FUZZ_CHECK(value == "before");
    }
    return 0;
}
