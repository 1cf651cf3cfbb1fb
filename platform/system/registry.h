#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaro {

// Read access to the Windows registry, in the shape of the system's own calls:
// keys are opened below a root, values are queried into the caller's buffer, and
// every key opened is closed again. Names cross the interface in the system's
// 8-bit code page. Each call returns 0 on success or the system's error code.
class Registry {
  public:
    // An open key; 0 never names one.
    using Key = std::uintptr_t;

    virtual ~Registry() = default;

    virtual long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                         std::uint32_t access, Key& key) = 0;
    // Copies the value into data when it fits in size bytes, and sets type and
    // size. A value larger than size fails with kErrorMoreData.
    virtual long QueryValue(Key key, const std::string& valueName, std::uint32_t& type,
                            unsigned char* data, std::uint32_t& size) = 0;
    virtual long CloseKey(Key key) = 0;
};

// The numbers the system gives these.
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegBinary = 3;
// Reading a key's values; all that a user who is not an administrator may do
// below HKEY_LOCAL_MACHINE\SOFTWARE.
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr long kErrorFileNotFound = 2;
inline constexpr long kErrorAccessDenied = 5;
inline constexpr long kErrorInvalidHandle = 6;
inline constexpr long kErrorMoreData = 234;

// A registry held in memory: the one the program uses where there is no Windows
// registry (where it stays empty), and the one tests fill. Key paths and value
// names are matched without regard to case, as the system does.
class MemoryRegistry final : public Registry {
  public:
    struct Value {
        std::uint32_t type = kRegSz;
        std::vector<unsigned char> data;
    };

    // A REG_SZ value as the system stores it: the text and its closing NUL.
    static Value Text(const std::string& text);
    static Value Number(std::uint32_t number);

    void Set(std::uint32_t root, const std::string& subKey, const std::string& valueName,
             Value value);
    // Lets the key be opened only when every right asked for is among `rights`
    // (with 0, not at all), as an account's rights on a key do.
    void GrantOnly(std::uint32_t root, const std::string& subKey, std::uint32_t rights);

    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                 std::uint32_t access, Key& key) override;
    long QueryValue(Key key, const std::string& valueName, std::uint32_t& type, unsigned char* data,
                    std::uint32_t& size) override;
    long CloseKey(Key key) override;

    // An attempt to open a key, as it was asked for.
    struct OpenRequest {
        std::string subKey;
        std::uint32_t options = 0;
        std::uint32_t access = 0;
        friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
    };

    // Keys opened and not yet closed.
    std::size_t OpenKeys() const noexcept { return open_.size(); }
    // Every attempt to open a key so far.
    const std::vector<OpenRequest>& Requests() const noexcept { return requests_; }

  private:
    struct KeyData {
        std::uint32_t granted = ~std::uint32_t{0};
        std::map<std::string, Value> values;  // by lower-case name
    };

    std::map<std::pair<std::uint32_t, std::string>, KeyData> keys_;  // by lower-case path
    std::map<Key, const KeyData*> open_;
    std::vector<OpenRequest> requests_;
    Key next_ = 1;
};

#ifdef _WIN32
// The system's registry.
class WindowsRegistry final : public Registry {
  public:
    long OpenKey(std::uint32_t root, const std::string& subKey, std::uint32_t options,
                 std::uint32_t access, Key& key) override;
    long QueryValue(Key key, const std::string& valueName, std::uint32_t& type, unsigned char* data,
                    std::uint32_t& size) override;
    long CloseKey(Key key) override;
};
#endif

// The registry of this system: Windows' own, or an empty one elsewhere.
std::unique_ptr<Registry> SystemRegistry();

}  // namespace tessaro
