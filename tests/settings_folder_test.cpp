// Where the program keeps its files: beside itself when it can, else in a
// per-user folder filled from the shipped copies, and a message naming the
// folders tried when nothing can work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings_folder.h"
#include "temp_dir.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const fs::path kProgram = "/opt/game";
const fs::path kUser = "/home/ann/.config/tessaro";
const fs::path kDefaults = "/usr/share/tessaro";

// A file system of folders and files, in memory. Each file's content names the
// folder it was first put in, so a copy shows where it came from.
class FakeFileSystem final : public SettingsFolderAccess {
  public:
    std::map<fs::path, std::string> files;
    std::set<fs::path> unwritableFolders;
    std::set<fs::path> readOnlyFiles;
    std::set<fs::path> folders;
    bool makeFolderFails = false;

    void Put(const fs::path& folder, const std::string& names) {
        for (const char* name : kProgramFileNames) {
            if (names == "all" || names.find(name) != std::string::npos) {
                files[folder / name] = folder.string();
            }
        }
        folders.insert(folder);
    }

    bool FileExists(const fs::path& file) const override { return files.contains(file); }
    bool CanSave(const fs::path& file) const override {
        return folders.contains(file.parent_path()) &&
               !unwritableFolders.contains(file.parent_path()) && !readOnlyFiles.contains(file);
    }
    void MakeFolder(const fs::path& folder) override {
        if (makeFolderFails) {
            throw std::runtime_error("Permission denied");
        }
        folders.insert(folder);
    }
    void CopyFile(const fs::path& from, const fs::path& to) override {
        ASSERT_FALSE(files.contains(to)) << "a copy over " << to;
        files[to] = files.at(from);
    }
};

TEST(SettingsFolderTest, TheRule) {
    struct Case {
        const char* name;
        std::function<void(FakeFileSystem&)> setUp;
        fs::path folder;  // empty: no folder can work
        // Each file of the chosen folder afterwards, by the folder its content
        // came from ("" for a file that is missing).
        std::map<std::string, std::string> from;
        std::string message;  // a part of the message when no folder works
    };
    const std::string program = kProgram.string();
    const std::string user = kUser.string();
    const std::string defaults = kDefaults.string();
    const std::map<std::string, std::string> allFromProgram = {{"agree.dat", program},
                                                               {"license.txt", program},
                                                               {"horse.dat", program},
                                                               {"speed.dat", program}};
    const auto allFrom = [](const std::string& folder) {
        return std::map<std::string, std::string>{{"agree.dat", folder},
                                                  {"license.txt", folder},
                                                  {"horse.dat", folder},
                                                  {"speed.dat", folder}};
    };
    const std::vector<Case> cases = {
        {"files beside a writable program: the portable case, nothing copied",
         [](FakeFileSystem& fs) {
             fs.Put(kProgram, "all");
             fs.Put(kDefaults, "all");
         },
         kProgram, allFromProgram, ""},
        {"some files beside a writable program: still beside it, the others stay missing",
         [](FakeFileSystem& fs) {
             fs.Put(kProgram, "license.txt agree.dat");
             fs.Put(kDefaults, "all");
         },
         kProgram,
         {{"agree.dat", program}, {"license.txt", program}, {"horse.dat", ""}, {"speed.dat", ""}},
         ""},
        {"files beside a read-only program: copied from beside it, before the defaults",
         [](FakeFileSystem& fs) {
             fs.Put(kProgram, "all");
             fs.unwritableFolders.insert(kProgram);
             fs.Put(kDefaults, "all");
         },
         kUser, allFrom(program), ""},
        {"a read-only agree.dat beside the program counts as a folder that cannot be written",
         [](FakeFileSystem& fs) {
             fs.Put(kProgram, "all");
             fs.readOnlyFiles.insert(kProgram / "agree.dat");
         },
         kUser, allFrom(program), ""},
        {"an installed program: the per-user folder is made and filled from the defaults",
         [](FakeFileSystem& fs) {
             fs.folders.insert(kProgram);
             fs.unwritableFolders.insert(kProgram);
             fs.Put(kDefaults, "all");
         },
         kUser, allFrom(defaults), ""},
        {"a writable folder without the files is not taken",
         [](FakeFileSystem& fs) {
             fs.folders.insert(kProgram);
             fs.Put(kDefaults, "all");
         },
         kUser, allFrom(defaults), ""},
        {"per-user copies present: used as they are",
         [](FakeFileSystem& fs) {
             fs.Put(kUser, "all");
             fs.Put(kDefaults, "all");
         },
         kUser, allFrom(user), ""},
        {"per-user copies partial: only the missing ones are filled in",
         [](FakeFileSystem& fs) {
             fs.Put(kUser, "agree.dat horse.dat");
             fs.Put(kDefaults, "all");
         },
         kUser,
         {{"agree.dat", user},
          {"license.txt", defaults},
          {"horse.dat", user},
          {"speed.dat", defaults}},
         ""},
        {"defaults partial: what is nowhere stays missing in the per-user folder",
         [](FakeFileSystem& fs) { fs.Put(kDefaults, "license.txt agree.dat"); },
         kUser,
         {{"agree.dat", defaults}, {"license.txt", defaults}, {"horse.dat", ""}, {"speed.dat", ""}},
         ""},
        {"the files nowhere: the folders tried are named",
         [](FakeFileSystem& fs) { fs.folders.insert(kProgram); },
         {},
         {},
         "The program's files (agree.dat, license.txt, horse.dat, speed.dat) are in none of "
         "these folders: \"" +
             program + "\", \"" + user + "\", \"" + defaults + "\"."},
        {"the per-user folder cannot be made",
         [](FakeFileSystem& fs) {
             fs.Put(kProgram, "all");
             fs.unwritableFolders.insert(kProgram);
             fs.makeFolderFails = true;
         },
         {},
         {},
         "The program's folder \"" + program + "\" cannot be written. The settings folder \"" +
             user + "\" cannot be made: Permission denied."},
        {"the per-user folder cannot be written",
         [](FakeFileSystem& fs) {
             fs.Put(kUser, "all");
             fs.unwritableFolders.insert(kUser);
         },
         {},
         {},
         "The program's folder \"" + program +
             "\" does not hold the program's files. The "
             "settings folder \"" +
             user + "\" cannot be written either."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem files;
        c.setUp(files);
        const SettingsPlaces places{kProgram, kUser, kDefaults};
        try {
            const SettingsFolder chosen = ChooseSettingsFolder(places, files);
            ASSERT_FALSE(c.folder.empty()) << "chose " << chosen.folder;
            EXPECT_EQ(chosen.folder, c.folder);
            for (const auto& [name, origin] : c.from) {
                const auto file = files.files.find(c.folder / name);
                EXPECT_EQ(file == files.files.end() ? "" : file->second, origin) << name;
            }
        } catch (const SettingsFolderError& error) {
            EXPECT_TRUE(c.folder.empty()) << error.what();
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(SettingsFolderTest, NoHomeFolderIsNamedAsTheReason) {
    FakeFileSystem files;
    files.folders.insert(kProgram);
    files.unwritableFolders.insert(kProgram);
    try {
        ChooseSettingsFolder({kProgram, {}, kDefaults}, files);
        FAIL() << "a folder was chosen";
    } catch (const SettingsFolderError& error) {
        EXPECT_NE(std::string(error.what()).find("no home folder"), std::string::npos)
            << error.what();
    }
}

// On the real file system: the per-user folder and its parents are made, the
// copies are byte for byte, and a second start keeps what the user saved.
TEST(SettingsFolderTest, FillsTheUserFolderOnDisk) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "share");
    const std::string license = "Line one\r\n\xE9t\xE9\r\n";
    dir.Write("share/license.txt", license);
    dir.Write("share/agree.dat", "no\r\n");
    dir.Write("share/horse.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nPark\r\n");
    dir.Write("share/speed.dat", ".05\r\n");
    const SettingsPlaces places{dir / "bin", dir / "home/.config/tessaro", dir / "share"};

    const SettingsFolder first = ChooseSettingsFolder(places);
    EXPECT_EQ(first.folder, places.userFolder);
    EXPECT_EQ(first.copied.size(), 4u);
    EXPECT_EQ(dir.Read("home/.config/tessaro/license.txt"), license);
    EXPECT_EQ(dir.Read("home/.config/tessaro/agree.dat"), "no\r\n");

    dir.Write("home/.config/tessaro/agree.dat", "yes\r\n");
    const SettingsFolder second = ChooseSettingsFolder(places);
    EXPECT_EQ(second.folder, places.userFolder);
    EXPECT_TRUE(second.copied.empty());
    EXPECT_EQ(dir.Read("home/.config/tessaro/agree.dat"), "yes\r\n");
    // Nothing of the checks stays behind in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(places.userFolder), fs::directory_iterator()),
              4);
    EXPECT_TRUE(fs::is_empty(dir / "bin"));

    // Once the files are beside the program, they are used there.
    for (const char* name : kProgramFileNames) {
        fs::copy_file(dir / "share" / name, dir / "bin" / name);
    }
    EXPECT_EQ(ChooseSettingsFolder(places).folder, places.programFolder);
}

#ifdef _WIN32
TEST(SettingsFolderTest, TheUserFolderIsInAppData) {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(SystemSettingsPlaces("C:\\Games\\Tessaro").userFolder, fs::path(appData) / "Tessaro");
}
#else
TEST(SettingsFolderTest, TheUserFolderFollowsXdgConfigHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = savedConfig != nullptr ? savedConfig : "";
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    struct Case {
        const char* config;  // nullptr: unset
        fs::path expected;
    };
    for (const Case& c : {Case{"/tmp/cfg", "/tmp/cfg/tessaro"},
                          Case{"relative/cfg", fs::path(home) / ".config/tessaro"},
                          Case{nullptr, fs::path(home) / ".config/tessaro"}}) {
        if (c.config != nullptr) {
            setenv("XDG_CONFIG_HOME", c.config, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(SystemSettingsPlaces("/usr/bin").userFolder, c.expected)
            << (c.config ? c.config : "unset");
    }
    EXPECT_EQ(SystemSettingsPlaces("/usr/bin").defaultsFolder, "/usr/share/tessaro");
    if (savedConfig != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}
#endif

}  // namespace
}  // namespace tessaro
