#pragma once

#include <filesystem>

namespace tessaro {

// The folder that holds the running program's executable, whatever the working
// directory is. The settings and licence files live there.
std::filesystem::path ProgramDirectory();

// True when `path` names an existing ordinary file; folders do not count, and on
// Windows neither do hidden and system files.
bool OrdinaryFileExists(const std::filesystem::path& path);

}  // namespace tessaro
