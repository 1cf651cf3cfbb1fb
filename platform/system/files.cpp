/*
 * Finds the program's folder and the user's configuration folder, tests for ordinary files and
 * turns UTF-8 text into paths. The two folder functions throw when the system gives no usable
 * answer, while the file test answers false.
 */
#include "platform/system/files.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace tessaro {

namespace fs = std::filesystem;

fs::path ProgramDirectory() {
#ifdef _WIN32
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "cannot find the program's folder");
        }
        // A path that does not fit is cut off and the returned length equals the buffer size. Only
        // a smaller length proves the path whole; otherwise the buffer doubles, from 260 to 520
        // and so on.
        if (length < buffer.size()) {
            return fs::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    // The link leads to the running executable; read_symlink throws if it cannot be read.
    return fs::read_symlink("/proc/self/exe").parent_path();
#endif
}

fs::path UserConfigFolder(const std::string& name) {
#ifdef _WIN32
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || *appData == L'\0' || !fs::path(appData).is_absolute()) {
        throw std::runtime_error("APPDATA names no folder");
    }
    return fs::path(appData) / name;
#else
    // A relative value is passed over, as it would make the folder depend on the working
    // directory.
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config != nullptr && fs::path(config).is_absolute()) {
        return fs::path(config) / name;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) {
        return fs::path(home) / ".config" / name;
    }
    // A HOME that is unset, empty or relative names no place; the account's own
    // entry still may.
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr && fs::path(entry->pw_dir).is_absolute()) {
        return fs::path(entry->pw_dir) / ".config" / name;
    }
    throw std::runtime_error(
        "the system names no home folder: HOME is not an absolute path, and the account's "
        "entry in the user database names none");
#endif
}

bool OrdinaryFileExists(const fs::path& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    constexpr DWORD kExcluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return (attributes & kExcluded) == 0;
#else
    std::error_code error;
    // With an error code the call does not throw: a missing or unreachable path gives false. Links
    // are followed, so a link to an ordinary file counts.
    return fs::is_regular_file(path, error);
#endif
}

fs::path PathFromText(const std::string& text) {
    // The char8_t string tells the path that the text is UTF-8; plain char would be read in the
    // system's narrow encoding on Windows.
    std::u8string utf8(text.begin(), text.end());
#ifndef _WIN32
    std::replace(utf8.begin(), utf8.end(), u8'\\', u8'/');
#endif
    return fs::path(utf8);
}

}  // namespace tessaro
