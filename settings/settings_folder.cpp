#include "settings/settings_folder.h"

#include <memory>
#include <string_view>
#include <system_error>

#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "platform/system/text_file.h"
#include "settings/installed_files.h"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// The files that the gate and the setup window write.
constexpr std::array<const char*, 3> kWrittenFileNames = {"agree.dat", "horse.dat", "speed.dat"};

bool HoldsAny(const SettingsFolderAccess& access, const fs::path& folder) {
    for (const char* name : kProgramFileNames) {
        if (access.FileExists(folder / name)) {
            return true;
        }
    }
    return false;
}

bool CanSaveAll(const SettingsFolderAccess& access, const fs::path& folder) {
    for (const char* name : kWrittenFileNames) {
        if (!access.CanSave(folder / name)) {
            return false;
        }
    }
    return true;
}

std::string Quoted(const fs::path& folder) {
    return "\"" + folder.string() + "\"";
}

// Why the program's own folder was not taken.
std::string ProgramFolderState(const SettingsFolderAccess& access, const fs::path& folder) {
    return HoldsAny(access, folder)
               ? "The program's folder " + Quoted(folder) + " cannot be written."
               : "The program's folder " + Quoted(folder) + " does not hold the program's files.";
}

}  // namespace

SettingsFolder ChooseSettingsFolder(const SettingsPlaces& places, SettingsFolderAccess& access) {
    const fs::path& program = places.programFolder;
    if (HoldsAny(access, program) && CanSaveAll(access, program)) {
        return {program, {}};
    }
    const fs::path& user = places.userFolder;
    if (user.empty()) {
        throw SettingsFolderError(ProgramFolderState(access, program) +
                                  " There is no per-user folder for the settings either: the "
                                  "system names no home folder.");
    }
    try {
        access.MakeFolder(user);
    } catch (const std::exception& error) {
        throw SettingsFolderError(ProgramFolderState(access, program) + " The settings folder " +
                                  Quoted(user) + " cannot be made: " + error.what() + ".");
    }

    SettingsFolder chosen{user, {}};
    for (const char* name : kProgramFileNames) {
        const fs::path target = user / name;
        if (access.FileExists(target)) {
            continue;
        }
        for (const fs::path& folder : {program, places.defaultsFolder}) {
            const fs::path source = folder / name;
            if (!folder.empty() && access.FileExists(source)) {
                try {
                    access.CopyFile(source, target);
                } catch (const std::exception& error) {
                    throw SettingsFolderError("The settings file " + Quoted(target) +
                                              " cannot be made from " + Quoted(source) + ": " +
                                              error.what() + ".");
                }
                chosen.copied.push_back(source.string() + " -> " + target.string());
                break;
            }
        }
    }
    if (!HoldsAny(access, user)) {
        std::string names;
        for (const char* name : kProgramFileNames) {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        std::string tried = Quoted(program) + ", " + Quoted(user);
        if (!places.defaultsFolder.empty()) {
            tried += ", " + Quoted(places.defaultsFolder);
        }
        throw SettingsFolderError("The program's files (" + names +
                                  ") are in none of these folders: " + tried + ".");
    }
    if (!CanSaveAll(access, user)) {
        throw SettingsFolderError(ProgramFolderState(access, program) + " The settings folder " +
                                  Quoted(user) + " cannot be written either.");
    }
    return chosen;
}

namespace {

class FileSystemAccess final : public SettingsFolderAccess {
  public:
    bool FileExists(const fs::path& file) const override { return OrdinaryFileExists(file); }

    bool CanSave(const fs::path& file) const override {
        try {
            // A replacement left uncommitted: its temporary file comes and goes, and
            // the file itself is not touched.
            const ReplacementFile probe(file);
            return true;
        } catch (const RuntimeError&) {
            return false;
        }
    }

    void MakeFolder(const fs::path& folder) override {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            throw std::runtime_error(error.message());
        }
        if (!fs::is_directory(folder, error)) {
            throw std::runtime_error("not a folder");
        }
    }

    void CopyFile(const fs::path& from, const fs::path& to) override {
        try {
            const std::unique_ptr<ByteSource> source = OpenForReading(from);
            ReplacementFile copy(to);
            std::array<char, 64 * 1024> block{};
            while (const std::size_t read = source->Read(block.data(), block.size())) {
                copy.Append(std::string_view(block.data(), read));
            }
            copy.Commit();
        } catch (const RuntimeError& error) {
            throw std::runtime_error(error.what());
        }
    }
};

}  // namespace

SettingsFolder ChooseSettingsFolder(const SettingsPlaces& places) {
    FileSystemAccess access;
    return ChooseSettingsFolder(places, access);
}

SettingsPlaces SystemSettingsPlaces(const fs::path& programFolder) {
    return {programFolder, UserConfigFolder(kUserFolderName),
            (programFolder / kDefaultsFromProgram).lexically_normal()};
}

}  // namespace tessaro
