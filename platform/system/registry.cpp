/*
 * Serves registry calls either from maps held in memory or by passing them to the Windows API,
 * with SystemRegistry fixed at compile time to one or the other. In memory, OpenKey hands out a
 * number that stands for a stored key, QueryValue finds values through that number, and CloseKey
 * forgets it. Names are folded to lower case on storing and on lookup alike, so both sides must
 * keep using Lower.
 */
#include "platform/system/registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tessaro {
namespace {

std::string Lower(std::string text) {
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative numbers, which
    // is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

MemoryRegistry::Value MemoryRegistry::Text(const std::string& text) {
    Value value{kRegSz, std::vector<unsigned char>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
}

MemoryRegistry::Value MemoryRegistry::Number(std::uint32_t number) {
    Value value{kRegDword, {}};
    // Least significant byte first, as Windows stores a REG_DWORD: 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) {
        value.data.push_back(static_cast<unsigned char>(number >> (8 * i)));
    }
    return value;
}

void MemoryRegistry::Set(std::uint32_t root, const std::string& subKey,
                         const std::string& valueName, Value value) {
    keys_[{root, Lower(subKey)}].values[Lower(valueName)] = std::move(value);
}

void MemoryRegistry::GrantOnly(std::uint32_t root, const std::string& subKey,
                               std::uint32_t rights) {
    // Creates the key when it is absent, so a key can exist without values.
    keys_[{root, Lower(subKey)}].granted = rights;
}

long MemoryRegistry::OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                             std::uint32_t access, Key& key) {
    // Recorded before the lookup, so refused and failed attempts are listed too.
    requests_.push_back({subKey, options, access});
    const auto found = keys_.find({root, Lower(subKey)});
    if (found == keys_.end()) {
        return kErrorFileNotFound;
    }
    // What remains are rights asked for but not granted: 0x20019 against a grant of 0x1 leaves
    // 0x20018, so the open is refused.
    if ((access & ~found->second.granted) != 0) {
        return kErrorAccessDenied;
    }
    key = next_++;
    // The pointer outlives later Set calls because std::map never moves its elements, and keys_ is
    // never erased from.
    open_[key] = &found->second;
    return 0;
}

long MemoryRegistry::QueryValue(Key key, const std::string& valueName, std::uint32_t& type,
                                unsigned char* data, std::uint32_t& size) {
    const auto open = open_.find(key);
    if (open == open_.end()) {
        return kErrorInvalidHandle;
    }
    const auto found = open->second->values.find(Lower(valueName));
    if (found == open->second->values.end()) {
        return kErrorFileNotFound;
    }
    const Value& value = found->second;
    type = value.type;
    const auto needed = static_cast<std::uint32_t>(value.data.size());
    // Nothing is copied here, but type and size are set, so the caller can retry with a large
    // enough buffer. Text "abc" needs 4 bytes with its NUL.
    if (needed > size) {
        size = needed;
        return kErrorMoreData;
    }
    if (needed > 0) {
        std::memcpy(data, value.data.data(), needed);
    }
    size = needed;
    return 0;
}

long MemoryRegistry::CloseKey(Key key) {
    return open_.erase(key) == 1 ? 0 : kErrorInvalidHandle;
}

#ifdef _WIN32

namespace {
HKEY Handle(std::uintptr_t key) {
    return reinterpret_cast<HKEY>(key);
}
}  // namespace

long WindowsRegistry::OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                              std::uint32_t access, Key& key) {
    // The predefined roots are 32-bit numbers that the system sign-extends.
    const auto rootKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExA(rootKey, subKey.c_str(), options, access, &opened);
    if (result == ERROR_SUCCESS) {
        key = reinterpret_cast<Key>(opened);
    }
    return result;
}

long WindowsRegistry::QueryValue(Key key, const std::string& valueName, std::uint32_t& type,
                                 unsigned char* data, std::uint32_t& size) {
    DWORD valueType = 0;
    DWORD valueSize = size;
    const LONG result =
        RegQueryValueExA(Handle(key), valueName.c_str(), nullptr, &valueType, data, &valueSize);
    // Copied back on failure too, since ERROR_MORE_DATA delivers the needed size this way.
    type = valueType;
    size = valueSize;
    return result;
}

long WindowsRegistry::CloseKey(Key key) {
    return RegCloseKey(Handle(key));
}

std::unique_ptr<Registry> SystemRegistry() {
    return std::make_unique<WindowsRegistry>();
}

#else

std::unique_ptr<Registry> SystemRegistry() {
    return std::make_unique<MemoryRegistry>();
}

#endif

}  // namespace tessaro
