#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaro {

// The files the program keeps between runs: the agreement's two and the race
// settings' two.
inline constexpr std::array<const char*, 4> kProgramFileNames = {"agree.dat", "license.txt",
                                                                 "horse.dat", "speed.dat"};

// The folders where the program's files may be.
struct SettingsPlaces {
    std::filesystem::path programFolder;   // the program's own folder
    std::filesystem::path userFolder;      // the per-user folder; empty when there is none
    std::filesystem::path defaultsFolder;  // the installed shipped copies
};

// What choosing the folder needs of the file system.
class SettingsFolderAccess {
  public:
    virtual ~SettingsFolderAccess() = default;
    virtual bool FileExists(const std::filesystem::path& file) const = 0;
    // Whether the program's saves can replace `file` (existing or not): the
    // folder takes a new file and the file itself is not read-only.
    virtual bool CanSave(const std::filesystem::path& file) const = 0;
    // Creates the folder and its parents. Throws with the system's reason.
    virtual void MakeFolder(const std::filesystem::path& folder) = 0;
    // Copies `from` to `to`, which does not exist, byte for byte. Throws with the
    // system's reason.
    virtual void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
};

// No folder can hold the program's files; the message names the folders tried.
class SettingsFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SettingsFolder {
    std::filesystem::path folder;     // where every file is read and written
    std::vector<std::string> copied;  // "from -> to" for each file filled in
};

// The folder of the program's files. The program's own folder when it holds
// them and the program can save there (a build folder, an unpacked copy);
// otherwise the per-user folder, which is created if need be and filled from the
// copies beside the program, or else the installed defaults, never over a file
// that is there already. A file found nowhere stays missing, and reading it
// reports it missing in the per-user folder. Throws SettingsFolderError when
// the per-user folder cannot be made or written, or when no folder tried holds
// any of the files.
SettingsFolder ChooseSettingsFolder(const SettingsPlaces& places, SettingsFolderAccess& access);

// The same on the real file system.
SettingsFolder ChooseSettingsFolder(const SettingsPlaces& places);

// The places on this system for a program in `programFolder`: the per-user
// folder is $XDG_CONFIG_HOME/tessaro (or ~/.config/tessaro) on Linux and
// %APPDATA%\Tessaro on Windows; the defaults are where the install puts them
// relative to the program.
SettingsPlaces SystemSettingsPlaces(const std::filesystem::path& programFolder);

}  // namespace tessaro
