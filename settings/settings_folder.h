#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/built_in_files.h"

namespace tessaro {

// The files the program keeps between runs: the agreement's two and the race
// settings' two.
inline constexpr std::array<const char*, 4> kProgramFileNames = {"agree.dat", "license.txt",
                                                                 "horse.dat", "speed.dat"};

// The folders where the program's files may be, and the copies built into it.
struct SettingsPlaces {
    std::filesystem::path programFolder;   // the program's own folder
    std::filesystem::path userFolder;      // the per-user folder; empty when there is none
    std::string noUserFolder;              // why there is none
    std::filesystem::path defaultsFolder;  // the installed shipped copies; empty: none
    std::span<const BuiltInFile> builtIn;  // the copies built into the program
};

// No folder can hold the program's files; the message names the folder or file
// and the system's reason.
class SettingsFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SettingsFolder {
    std::filesystem::path folder;     // where every file is read and written
    std::vector<std::string> copied;  // "from -> to" for each file filled in
    // For the user at start: the folder not chosen holds settings saved later.
    // Empty when it does not.
    std::string notice;
};

// The folder of the program's files, decided from the folders, never from one
// file's mode, and without writing to any file that is there: reading needs no
// write access, and a write that cannot happen fails when it is tried.
//
// The program's own folder when it holds any of the files (a link counts, also
// one whose target is missing) and takes new files: a build folder, an unpacked
// copy. Otherwise the per-user folder, made if need be, where each file that is
// not there (a link, also a broken one, is there) is copied in from beside the
// program, else from the installed defaults, else from the copies built into the
// program; a copy keeps its source's modification time.
//
// When the folder not chosen holds a horse.dat or speed.dat saved more than two
// seconds later than the chosen folder's, `notice` says so, naming both folders
// and what to do.
//
// Throws SettingsFolderError when the per-user folder is needed and there is
// none, when it cannot be made, or when a copy cannot be made into it.
SettingsFolder ChooseSettingsFolder(const SettingsPlaces& places);

// The places on this system for a program in `programFolder`: the per-user
// folder is $XDG_CONFIG_HOME/tessaro (or ~/.config/tessaro) on Linux and
// %APPDATA%\Tessaro on Windows; the defaults are where a Linux install puts
// them relative to the program (Windows has none); the built-in copies are the
// program's own.
SettingsPlaces SystemSettingsPlaces(const std::filesystem::path& programFolder);

}  // namespace tessaro
