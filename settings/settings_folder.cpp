#include "settings/settings_folder.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "platform/system/text_file.h"
#include "settings/installed_files.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// Settings count as saved later only past this: file systems that keep times
// to two seconds (FAT) round a copy's time.
constexpr auto kSameTime = std::chrono::seconds(2);

// What is at a path: nothing; something (a file, a folder, a link, also one
// whose target is missing); or the system cannot tell (a folder on the way
// that may not be searched).
enum class Entry { None, Something, Unknown };

Entry EntryAt(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return Entry::None;
    }
    return error ? Entry::Unknown : Entry::Something;
}

// Whether the folder holds any of the program's files: an entry of that name
// that is no folder.
bool HoldsProgramFiles(const fs::path& folder) {
    return std::any_of(kProgramFileNames.begin(), kProgramFileNames.end(), [&](const char* name) {
        std::error_code error;
        return EntryAt(folder / name) == Entry::Something &&
               !fs::is_directory(folder / name, error);
    });
}

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Why the program's own folder was not chosen.
std::string WhyNotProgramFolder(const fs::path& folder, bool holdsFiles,
                                const std::optional<std::string>& whyNoNewFiles) {
    if (!holdsFiles) {
        return "the program's folder " + Quoted(folder) + " does not hold the program's files";
    }
    return "the program's folder " + Quoted(folder) + " does not take new files (" +
           whyNoNewFiles.value_or("") + ")";
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    }
    return text;
}

// Makes the per-user folder where it is missing. Throws SettingsFolderError,
// after `why` (the program's folder's state), naming the folder and the cause.
void MakeUserFolder(const fs::path& folder, const std::string& why) {
    const std::string start = Capitalised(why) + ". The settings folder " + Quoted(folder);
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::directory) {
        return;
    }
    if (status.type() == fs::file_type::not_found) {
        if (fs::is_symlink(fs::symlink_status(folder, error))) {
            throw SettingsFolderError(start + " is a link to the missing folder " +
                                      Quoted(FinalTarget(folder)) + ".");
        }
        fs::create_directories(folder, error);
    }
    if (error) {
        throw SettingsFolderError(start + " cannot be made: " + error.message() + ".");
    }
    if (!fs::is_directory(folder, error)) {
        throw SettingsFolderError(start + " is not a folder.");
    }
}

// Writes `to`, where nothing is yet, from `read` (which appends the source's
// bytes), with the source's modification time. Throws SettingsFolderError naming
// both and the reason.
template <typename Read>
void MakeCopy(const fs::path& to, const std::string& from, fs::file_time_type modified, Read read) {
    try {
        ReplacementFile copy(to);
        read(copy);
        // Something that came meanwhile (another start of the program) stays.
        copy.CommitAsNew(modified);
    } catch (const RuntimeError& error) {
        throw SettingsFolderError("The settings file " + Quoted(to) + " cannot be made from " +
                                  from + ": " + error.what() + ".");
    }
}

void CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(from, error);
    MakeCopy(to, Quoted(from), error ? fs::file_time_type::clock::now() : modified,
             [&](ReplacementFile& copy) {
                 const std::unique_ptr<ByteSource> source = OpenForReading(from);
                 std::array<char, 64 * 1024> block{};
                 while (const std::size_t read = source->Read(block.data(), block.size())) {
                     copy.Append(std::string_view(block.data(), read));
                 }
             });
}

void WriteBuiltInCopy(const BuiltInFile& file, const fs::path& to) {
    const auto modified = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(file.modifiedSeconds)));
    MakeCopy(to, "the copy built into the program", modified,
             [&](ReplacementFile& copy) { copy.Append(file.bytes); });
}

// Fills in each file the per-user folder lacks; returns "from -> to" for each.
std::vector<std::string> FillUserFolder(const SettingsPlaces& places) {
    std::vector<std::string> copied;
    for (const char* name : kProgramFileNames) {
        const fs::path target = places.userFolder / name;
        // A file that is there stays, also a broken link; one the system cannot
        // tell about is left for reading it to report.
        if (EntryAt(target) != Entry::None) {
            continue;
        }
        bool done = false;
        for (const fs::path& folder : {places.programFolder, places.defaultsFolder}) {
            if (folder.empty()) {
                continue;
            }
            const fs::path source = folder / name;
            std::error_code error;
            const fs::file_type type = fs::status(source, error).type();
            if (type != fs::file_type::not_found && type != fs::file_type::directory) {
                CopyFile(source, target);
                copied.push_back(source.string() + " -> " + target.string());
                done = true;
                break;
            }
        }
        const auto builtIn = std::find_if(
            places.builtIn.begin(), places.builtIn.end(),
            [&](const BuiltInFile& file) { return std::string_view(file.name) == name; });
        if (!done && builtIn != places.builtIn.end()) {
            WriteBuiltInCopy(*builtIn, target);
            copied.push_back(std::string("built-in ") + name + " -> " + target.string());
        }
    }
    return copied;
}

// The names of the race settings files that `other` holds saved later than
// `chosen`'s.
std::vector<std::string> SavedLater(const fs::path& other, const fs::path& chosen) {
    std::vector<std::string> later;
    for (const char* name : {"horse.dat", "speed.dat"}) {
        std::error_code otherError;
        std::error_code chosenError;
        const fs::file_time_type otherTime = fs::last_write_time(other / name, otherError);
        const fs::file_time_type chosenTime = fs::last_write_time(chosen / name, chosenError);
        if (!otherError && !chosenError && otherTime - chosenTime > kSameTime) {
            later.emplace_back(name);
        }
    }
    return later;
}

std::string LaterSavesNotice(const fs::path& chosen, const fs::path& other, bool besideProgram,
                             const std::string& why) {
    const std::vector<std::string> later = SavedLater(other, chosen);
    if (later.empty()) {
        return {};
    }
    const std::string files = later.size() == 1 ? later[0] : later[0] + " and " + later[1];
    std::string text =
        besideProgram
            ? "This start uses the settings beside the program, in " + Quoted(chosen) +
                  ", because that folder holds the program's files and takes new ones. Your "
                  "settings folder " +
                  Quoted(other)
            : "This start uses the settings in your settings folder " + Quoted(chosen) +
                  ", because " + why + ". The program's folder " + Quoted(other);
    text += " holds " + files + " saved later, which this start does not use.\n\n";
    text += "To play with the later " + std::string(later.size() == 1 ? "one" : "ones") +
            ", close the program and copy " + files + " from " + Quoted(other) + " to " +
            Quoted(chosen) +
            ". To go on with the settings in use, save them once with \"File SetUp "
            "Information\" in SetUp: this message then no longer shows.";
    return text;
}

}  // namespace

SettingsFolder ChooseSettingsFolder(const SettingsPlaces& places) {
    const fs::path& program = places.programFolder;
    const bool holdsFiles = HoldsProgramFiles(program);
    const std::optional<std::string> whyNoNewFiles =
        holdsFiles ? WhyFolderTakesNoNewFiles(program) : std::nullopt;
    if (holdsFiles && !whyNoNewFiles) {
        return {program,
                {},
                places.userFolder.empty() ? std::string()
                                          : LaterSavesNotice(program, places.userFolder, true, {})};
    }

    const std::string why = WhyNotProgramFolder(program, holdsFiles, whyNoNewFiles);
    const fs::path& user = places.userFolder;
    if (user.empty()) {
        throw SettingsFolderError(
            Capitalised(why) +
            ". There is no per-user folder for the settings either: " + places.noUserFolder + ".");
    }
    MakeUserFolder(user, why);
    SettingsFolder chosen{user, FillUserFolder(places), {}};
    chosen.notice = LaterSavesNotice(user, program, false, why);
    return chosen;
}

SettingsPlaces SystemSettingsPlaces(const fs::path& programFolder) {
    SettingsPlaces places{programFolder, {}, {}, {}, BuiltInFiles()};
    try {
        places.userFolder = UserConfigFolder(kUserFolderName);
    } catch (const std::runtime_error& error) {
        places.noUserFolder = error.what();
    }
#ifndef _WIN32
    places.defaultsFolder = (programFolder / kDefaultsFromProgram).lexically_normal();
#endif
    return places;
}

}  // namespace tessaro
