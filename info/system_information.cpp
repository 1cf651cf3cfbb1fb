/*
 * Finds the system information tool through the registry and starts it, or shows a single message
 * when that fails. StartSysInfo hands the search to TryStartSysInfo, which asks GetKeyValue first
 * for the tool's own path and then for its folder. A missing value comes back as false and an
 * unreadable one as an exception, and StartSysInfo turns both into the same message.
 */
#include "info/system_information.h"

#include <algorithm>
#include <array>
#include <exception>

#include "platform/system/codepage.h"
#include "platform/system/files.h"

namespace tessaro {

namespace {

inline constexpr std::uint32_t kBufferSize = 1024;

// Closes an open key however the function that opened it is left.
class OpenKey {
  public:
    // Takes over a key that is already open; copying is deleted below so that it is closed only
    // once.
    OpenKey(Registry& registry, Registry::Key key) : registry_(registry), key_(key) {}
    ~OpenKey() { registry_.CloseKey(key_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

  private:
    Registry& registry_;
    Registry::Key key_;
};

}  // namespace

RegistryValueError::RegistryValueError(const std::string& keyName, const std::string& valueName)
    : std::runtime_error("Invalid registry value: " + keyName + "\\" + valueName +
                         " holds no NUL in its first 1024 bytes") {}

bool GetKeyValue(Registry& registry, std::uint32_t keyRoot, const std::string& keyName,
                 const std::string& subKeyRef, std::string& keyVal) {
    // The converted names serve the registry calls alone; the error further down reports the UTF-8
    // originals.
    const std::string name = Utf8ToCodePage(keyName);
    const std::string valueName = Utf8ToCodePage(subKeyRef);

    Registry::Key key = 0;
    if (registry.OpenKey(keyRoot, name, 0, kKeyRead, key) != 0) {
        keyVal.clear();
        return false;
    }
    // Created only after a successful open, so a failed one closes nothing, while each later
    // return and the throw close the key.
    const OpenKey open(registry, key);

    // The zeros matter: text stored without a terminator still ends at the first byte after it, as
    // long as it is shorter than the buffer.
    std::array<unsigned char, kBufferSize> buffer{};
    std::uint32_t size = kBufferSize;
    std::uint32_t type = 0;
    if (registry.QueryValue(key, valueName, type, buffer.data(), size) != 0) {
        keyVal.clear();
        return false;
    }

    const auto nul = std::find(buffer.begin(), buffer.end(), 0);
    // Tested before the type is looked at; a four-byte number passes because zeros follow it.
    if (nul == buffer.end()) {
        throw RegistryValueError(keyName, subKeyRef);
    }
    if (type == kRegSz) {
        keyVal = CodePageToUtf8(std::string(buffer.begin(), nul));
    } else if (type == kRegDword) {
        std::uint32_t number = 0;
        // The lowest byte is stored first, so the loop runs from the last byte down: 2C 01 00 00
        // becomes 0x12C and gives "300".
        for (int i = 3; i >= 0; --i) {
            number = number << 8 | buffer[static_cast<std::size_t>(i)];
        }
        keyVal = std::to_string(number);
    }
    return true;
}

namespace {

// The steps of StartSysInfo up to the start itself; false when the registry does
// not lead to the tool.
bool TryStartSysInfo(Registry& registry, ProcessStarter& processes) {
    std::string path;
    if (!GetKeyValue(registry, kHkeyLocalMachine, kSysInfoPathKey, kSysInfoPathValue, path)) {
        if (!GetKeyValue(registry, kHkeyLocalMachine, kSysInfoFolderKey, kSysInfoFolderValue,
                         path)) {
            return false;
        }
        // The constant brings its own backslash: "C:\Tools" becomes "C:\Tools\MSINFO32.EXE".
        const std::string program = path + kSysInfoProgramFile;
        if (!OrdinaryFileExists(PathFromText(program))) {
            return false;
        }
        path = program;
    }
    // The path value names the program itself, so it is started without a test.
    processes.StartDetached(path);
    return true;
}

}  // namespace

void StartSysInfo(Registry& registry, ProcessStarter& processes,
                  const std::function<void(const std::string&)>& showMessage) {
    // Stays false when the attempt throws, so that case reaches the message too.
    bool started = false;
    try {
        started = TryStartSysInfo(registry, processes);
    } catch (const std::exception&) {
        // Every run-time error ends in the one message below.
    }
    if (!started) {
        showMessage(kSysInfoUnavailable);
    }
}

}  // namespace tessaro
