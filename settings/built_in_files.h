#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tessaro {

// A shipped file built into the program, for a folder that has no copy of it.
struct BuiltInFile {
    const char* name;
    std::string_view bytes;
    std::int64_t modifiedSeconds;  // its source's modification time, seconds since 1970
};

// The shipped settings and licence files, as the build found them.
std::span<const BuiltInFile> BuiltInFiles();

}  // namespace tessaro
