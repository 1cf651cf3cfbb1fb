#pragma once

#include <filesystem>
#include <string>

namespace tessaro {

// The folder that holds the running program's executable, whatever the working
// directory is. The settings and licence files live there.
std::filesystem::path ProgramDirectory();

// The folder `name` inside the user's configuration folder: on Linux
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config, where ~ is $HOME
// when that is an absolute path and else the home folder of the account's entry
// in the user database; on Windows %APPDATA%. Throws std::runtime_error saying
// why when the system names no such folder.
std::filesystem::path UserConfigFolder(const std::string& name);

// True when `path` names an existing ordinary file; folders do not count, and on
// Windows neither do hidden and system files.
bool OrdinaryFileExists(const std::filesystem::path& path);

// The path that a text (UTF-8) names. Texts from Windows, such as the registry's,
// separate folders with a backslash; elsewhere a backslash is read as a slash too.
std::filesystem::path PathFromText(const std::string& text);

}  // namespace tessaro
