#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/system/process.h"
#include "platform/system/registry.h"

namespace tessaro {

// Where the registry says the system information tool is: the tool's own path,
// or else the folder that holds it.
inline constexpr char kSysInfoPathKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char kSysInfoPathValue[] = "PATH";
inline constexpr char kSysInfoFolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char kSysInfoFolderValue[] = "MSINFO";
inline constexpr char kSysInfoProgramFile[] = "\\MSINFO32.EXE";

inline constexpr char kSysInfoUnavailable[] = "System Information Is Unavailable At This Time";

// The run-time error of a registry value whose 1024 bytes hold no NUL, so no text
// can be taken from it.
class RegistryValueError : public std::runtime_error {
  public:
    RegistryValueError(const std::string& keyName, const std::string& valueName);
};

// Reads the value `subKeyRef` of the key `keyName` below `keyRoot` into `keyVal`
// (texts in UTF-8; they cross the registry in the 8-bit code page). The key is
// opened for reading alone (kKeyRead), which every account may do, and the value
// queried into 1024 zeroed bytes.
// True when both calls succeeded, whatever the value's type: a REG_SZ gives its
// text up to the first NUL, a REG_DWORD its number in decimal, and any other type
// leaves `keyVal` as it was. False, with `keyVal` empty, when the key or value is
// missing, access is refused or the value is larger than 1024 bytes. Throws
// RegistryValueError, after closing the key, when no NUL is in the 1024 bytes.
bool GetKeyValue(Registry& registry, std::uint32_t keyRoot, const std::string& keyName,
                 const std::string& subKeyRef, std::string& keyVal);

// Starts the system information tool from the path the registry gives, or from
// the folder it gives when MSINFO32.EXE is an ordinary file there, detached and
// not waited for. Any failure, run-time errors included, ends in `showMessage`
// with kSysInfoUnavailable, and nothing else happens.
void StartSysInfo(Registry& registry, ProcessStarter& processes,
                  const std::function<void(const std::string&)>& showMessage);

}  // namespace tessaro
