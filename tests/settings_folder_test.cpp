// Where the program keeps its files, on real folders: beside itself when its
// folder holds them and takes new files, else in a per-user folder filled from
// the copies beside it, the installed defaults or its built-in copies. Reading
// needs no write access; a write that cannot happen fails when it is tried,
// naming the file; settings saved later in the folder not chosen are pointed
// out; and no saved value is ever lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/system/errors.h"
#include "platform/system/text_file.h"
#include "settings/settings_files.h"
#include "settings/settings_folder.h"
#include "shell/agreement.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Nine lines: eight numbers, then the track name. Only the name varies, so the name that a start
// shows tells which copy was read.
std::string HorseFile(const std::string& track) {
    return "4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\n" + track + "\r\n";
}

// When the built-in copies below were made: 2020-09-13.
constexpr std::int64_t kBuiltInSeconds = 1'600'000'000;
// Stands above kBuiltIn because that table takes its bytes from this string, and globals of one
// source file are initialised in the order they are written.
const std::string kBuiltInHorse = HorseFile("Built-in Downs");
// The answer here is yes, so a folder filled from these copies opens the frame at once. A case
// that wants to see the licence must supply its own agree.dat holding no.
const BuiltInFile kBuiltIn[] = {
    {"agree.dat", "yes\r\n", kBuiltInSeconds},
    {"license.txt", "Built-in terms\r\n", kBuiltInSeconds},
    {"horse.dat", kBuiltInHorse, kBuiltInSeconds},
    {"speed.dat", ".05\r\n", kBuiltInSeconds},
};

bool RunsAsRoot() {
#ifdef _WIN32
    // Windows has no such account, and the test that asks skips itself there before the answer
    // matters.
    return false;
#else
    // The effective user is asked for, since that is the one whose rights the system checks when a
    // file is opened.
    return ::geteuid() == 0;
#endif
}

// Every entry below a folder: a file by its content, a link by its target, a
// folder as such, and what may not be read as such; so that a test sees any
// file that was changed, replaced or removed.
std::map<fs::path, std::string> Snapshot(const fs::path& root) {
    std::map<fs::path, std::string> entries;
    std::error_code error;
    // A folder the account may not enter is skipped, not treated as an error that would end the
    // walk. The folder itself still gets its entry, but what lies in it is not compared.
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code ignored;
        // Links must be asked about first, because is_directory follows them: a link to a folder
        // would otherwise be recorded as a folder. Reading the link, not its target, also works
        // when the target is missing.
        if (it->is_symlink(ignored)) {
            entries[path] = "link to " + fs::read_symlink(path, ignored).string();
        } else if (it->is_directory(ignored)) {
            entries[path] = "folder";
        } else {
            try {
                const std::unique_ptr<ByteSource> source = OpenForReading(path);
                std::string bytes(4096, '\0');
                // One read of at most 4096 bytes, which is ample for the short files the cases
                // make; a longer file would be compared by its first part only.
                bytes.resize(source->Read(bytes.data(), bytes.size()));
                entries[path] = bytes;
            } catch (const RuntimeError&) {
                // A fixed word stands in for the content, so a file that is unreadable both before
                // and after compares as unchanged.
                entries[path] = "unreadable";
            }
        }
    }
    return entries;
}

// The program's folder, the per-user folder below a home, and the installed
// defaults, in a fresh folder; each file's track name says where it was put.
struct Layout {
    // Declared first because the paths below are built from it. Members are destroyed after the
    // destructor's body has run, so the modes are restored before this folder is removed.
    TempDir dir;
    fs::path program = dir / "game";
    fs::path user = dir / "home/.config/tessaro";
    fs::path defaults = dir / "share/tessaro";
    // What the start is given to choose from. A case may alter these fields as well as the files,
    // for instance clear the defaults folder or the per-user folder.
    SettingsPlaces places{program, user, {}, defaults, kBuiltIn};

    Layout() {
        fs::create_directories(program);
        fs::create_directories(defaults);
        // Only the parent of the per-user folder is made. The folder itself stays absent unless a
        // case puts files there, so a start that needs it has to create it.
        fs::create_directories(user.parent_path());
    }
    ~Layout() {
        // Modes the case set must not keep the folder from going.
        std::error_code error;
        fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add, error);
        // Each entry gets its owner rights back before the increment opens it, so a folder that
        // was set to mode 000 can be entered on the next step.
        for (fs::recursive_directory_iterator it(dir.path(), error), end; !error && it != end;
             it.increment(error)) {
            std::error_code ignored;
            // Setting permissions follows a link, which would touch the target or fail where there
            // is none. A target inside the layout is reached by its own path.
            if (!it->is_symlink(ignored)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // The four files in `folder`, or those named in `names`.
    void Put(const fs::path& folder, const std::string& track, const std::string& names = "all",
             const std::string& agree = "yes") const {
        // Makes the folder too, so putting files into the per-user folder is also what brings that
        // folder into being.
        fs::create_directories(folder);
        const std::map<std::string, std::string> files = {
            {"agree.dat", agree + "\r\n"},
            {"license.txt", "Terms of " + track + "\r\n"},
            {"horse.dat", HorseFile(track)},
            {"speed.dat", ".05\r\n"},
        };
        for (const auto& [name, bytes] : files) {
            // A plain substring search in a list such as "agree.dat license.txt". It suffices
            // because no file name here is part of another.
            if (names == "all" || names.find(name) != std::string::npos) {
                // Binary mode keeps the carriage returns as written; in text mode Windows would
                // turn each line end into two carriage returns and a line feed.
                std::ofstream(folder / name, std::ios::binary) << bytes;
            }
        }
    }
    // The race settings files in `folder` as saved `hours` ago.
    static void Age(const fs::path& folder, int hours) {
        // Only these two files are moved back in time, and both must exist, since setting the time
        // of a missing file throws. Distances of whole days leave no doubt about which copy is
        // later, however coarse the file system's clock.
        for (const char* name : {"horse.dat", "speed.dat"}) {
            fs::last_write_time(folder / name,
                                fs::file_time_type::clock::now() - std::chrono::hours(hours));
        }
    }
    // Takes the write right from owner, group and others alike. The expected messages depend on
    // this: a file nobody may write is called read-only, while one that some other account may
    // write gives "permission denied".
    static void ReadOnly(const fs::path& path) {
        fs::permissions(path,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
};

// What the user meets at start: the message that ends the program, or the
// notice and then the licence or the frame with its track name, or the message
// of the file that could not be read.
struct Start {
    std::string notice;
    std::string seen;
    // Stays empty when no folder could be chosen. After a file that could not be read it is still
    // set, so a write can be tried there.
    fs::path folder;
};

// Goes through the stages in order: the folder, the agreement, then the race settings. The first
// stage that stops the user decides what is seen, so an unreadable agree.dat hides whatever is
// wrong with horse.dat.
Start StartProgram(const SettingsPlaces& places) {
    Start start;
    SettingsFolder chosen;
    try {
        chosen = ChooseSettingsFolder(places);
    } catch (const SettingsFolderError& error) {
        start.seen = error.what();
        return start;
    }
    start.folder = chosen.folder;
    start.notice = chosen.notice;
    TextFileSlot slot;
    try {
        AgreementFiles agreement(slot, chosen.folder);
        // An open answer ends the start before horse.dat is read, so a licence case says nothing
        // about the race settings.
        if (agreement.AwaitingAnswer()) {
            start.seen = "licence: " + agreement.ReadLicenseText();
            return start;
        }
        RaceSettings settings;
        SettingsFiles(slot, chosen.folder).LoadRaceSettings(settings);
        start.seen = "frame: " + settings.TrackName.Text();
    } catch (const RuntimeError& error) {
        start.seen = error.what();
    }
    return start;
}

// What the user meets on writing: accepting at the licence, else a save of the
// setup; "written" when it went through.
std::string Write(const Start& start) {
    TextFileSlot slot;
    try {
        // Decided by what the start showed. A start that ended in a reading error goes to the save
        // as well, which is how the cases with a missing horse.dat come to write one.
        if (start.seen.starts_with("licence")) {
            AgreementFiles(slot, start.folder).RecordAcceptance();
        } else {
            RaceSettings settings;
            // These values differ from those Put and the built-in copies supply, so a later start
            // that shows "Saved Downs" must have read this save.
            SettingsFiles(slot, start.folder)
                .SaveRaceSettings(settings, {"9", "9", "9", "9", "9", "9", "9", "9"}, "Saved Downs",
                                  ".04");
        }
        return "written";
    } catch (const RuntimeError& error) {
        return error.what();
    }
}

// What a case needs of the system beyond files and folders.
enum class Needs {
    Nothing,
    Links,            // symbolic links, which Windows keeps for administrators
    OrdinaryAccount,  // file modes that bind the account: root may write anything
};

// One row of the table. The texts use marks for paths, as the temporary folder does not exist yet
// when the table is built: $P is the program's folder, $U the per-user folder, $D the defaults and
// $T the folder that holds them all. RunCases puts the real paths in.
struct Case {
    const char* name;
    // Runs on a fresh Layout before the first snapshot, so whatever it sets up counts as having
    // been there.
    std::function<void(Layout&)> arrange;
    std::string folder;   // "$P", "$U", or "" when the program cannot start
    std::string seen;     // at start
    std::string notice;   // a part of the notice; "" for none
    std::string written;  // on accepting or saving
    Needs needs = Needs::Nothing;
};

// Runs each case and checks what the user sees, and that no file that was there
// is changed at start or by a write that fails, and that a write that goes
// through changes only the files it writes.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so modes, links and saved files from one case cannot reach the
        // next.
        Layout layout;
        c.arrange(layout);
        const auto fill = [&](std::string text) {
#ifdef _WIN32
            // Done before the marks are replaced, so it turns only the separators written in the
            // table; the real paths come in afterwards as the system spells them.
            std::replace(text.begin(), text.end(), '/', '\\');
#endif
            for (const auto& [mark, path] :
                 {std::pair{"$P", layout.program}, std::pair{"$U", layout.user},
                  std::pair{"$D", layout.defaults}, std::pair{"$T", layout.dir.path()}}) {
                // Searches from the front again after each replacement, as a message may name the
                // same folder twice. It ends only because the path put in does not hold the mark
                // itself.
                for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
                    text.replace(at, 2, path.string());
                }
            }
            return text;
        };
        const auto before = Snapshot(layout.dir.path());

        const Start start = StartProgram(layout.places);
        EXPECT_EQ(start.folder, fs::path(fill(c.folder)));
        EXPECT_EQ(start.seen, fill(c.seen));
        // An empty expectation means that no notice at all may show. Otherwise a part is enough;
        // the full wording is checked in TheNoticeSaysWhatToDo.
        if (c.notice.empty()) {
            EXPECT_EQ(start.notice, "");
        } else {
            EXPECT_NE(start.notice.find(fill(c.notice)), std::string::npos) << start.notice;
        }
        const auto started = Snapshot(layout.dir.path());
        // Walks the entries from before the start, so files newly copied into the per-user folder
        // pass, while a changed or removed one shows as different content or "gone".
        for (const auto& [path, content] : before) {
            EXPECT_EQ(started.contains(path) ? started.at(path) : "gone", content)
                << "at start: " << path;
        }
        // Without a folder there is nowhere to write, so the case ends here.
        if (c.folder.empty()) {
            continue;
        }

        EXPECT_EQ(Write(start), fill(c.written));
        const auto written = Snapshot(layout.dir.path());
        std::vector<fs::path> targets;
        // The list stays empty when the write is expected to fail, and then no entry may differ.
        // With a read-only horse.dat, for example, speed.dat must not have been saved either.
        if (c.written == "written") {
            for (const char* name : {"agree.dat", "horse.dat", "speed.dat"}) {
                // A save goes through a link, so the entry that changes is the link's target and
                // the link must stay as it was. Normalising matters for relative links:
                // home/.config/tessaro/../../saved/horse.dat becomes home/saved/horse.dat, the
                // form the snapshot uses.
                targets.push_back(FinalTarget(start.folder / name).lexically_normal());
            }
        }
        // Compares with the state after the start, so the copies the start made are guarded as
        // well.
        for (const auto& [path, content] : started) {
            if (std::find(targets.begin(), targets.end(), path) == targets.end()) {
                EXPECT_EQ(written.contains(path) ? written.at(path) : "gone", content)
                    << "on writing: " << path;
            }
        }
        if (c.written == "written") {
            // What was written reads back, and once the settings in use are
            // saved they are the latest: the notice no longer shows.
            const Start next = StartProgram(layout.places);
            // Accepting changes the answer but not the track, so any frame will do here; a save
            // must bring back its own track name.
            if (start.seen.starts_with("licence")) {
                EXPECT_TRUE(next.seen.starts_with("frame: ")) << next.seen;
            } else {
                EXPECT_EQ(next.seen, "frame: Saved Downs");
                EXPECT_EQ(next.notice, "");
            }
        }
    }
}

// Splits the table into two groups by whether a case needs an ordinary account. Cases that need
// links fall in the group for false, and are left out on Windows.
std::vector<Case> CasesWhere(bool ordinaryAccount, const std::vector<Case>& all) {
    std::vector<Case> chosen;
    for (const Case& c : all) {
#ifdef _WIN32
        if (c.needs == Needs::Links) {
            continue;
        }
#endif
        // Both sides are booleans, so a case is taken by exactly one of the two calls:
        // OrdinaryAccount when asked with true, Nothing and Links when asked with false.
        if ((c.needs == Needs::OrdinaryAccount) == ordinaryAccount) {
            chosen.push_back(c);
        }
    }
    return chosen;
}

const std::vector<Case>& AllCases() {
    // Built at the first call and kept, so both tests read the same table.
    static const std::vector<Case> cases = {
        // Beside the program.
        {"portable: the files beside a program whose folder takes new files",
         [](Layout& l) { l.Put(l.program, "Program Downs"); }, "$P", "frame: Program Downs", "",
         "written"},
        {"portable with a read-only horse.dat: still beside the program; the save names it",
         [](Layout& l) {
             l.Put(l.program, "Program Downs");
             // The mode is changed after the file is in place. The start must not be put off by
             // it, since reading needs no write right and the folder still takes new files.
             Layout::ReadOnly(l.program / "horse.dat");
         },
         "$P", "frame: Program Downs", "",
         "File cannot be opened for writing: $P/horse.dat (the file is read-only)"},
        {"portable with a read-only agree.dat holding yes: the frame opens",
         [](Layout& l) {
             l.Put(l.program, "Program Downs");
             // The save succeeds here because it has no need to write agree.dat; only accepting
             // the licence does.
             Layout::ReadOnly(l.program / "agree.dat");
         },
         "$P", "frame: Program Downs", "", "written"},
        {"some files beside the program: still beside it, the others missing",
         [](Layout& l) { l.Put(l.program, "Program Downs", "agree.dat license.txt"); }, "$P",
         "File not found: $P/horse.dat", "", "written"},
        {"a broken link beside the program counts as its file",
         [](Layout& l) {
             l.Put(l.program, "Program Downs", "agree.dat license.txt speed.dat");
             // The folder "gone" is missing too, so the save cannot create the target and fails.
             // Compare the link into "cloud" further down, where the folder exists and the save
             // makes the file.
             fs::create_symlink(l.dir / "gone/horse.dat", l.program / "horse.dat");
         },
         "$P", "File not found: $P/horse.dat (a link to the missing \"$T/gone/horse.dat\")", "",
         "File cannot be opened for writing: $P/horse.dat (a link to \"$T/gone/horse.dat\": No "
         "such file or directory)",
         Needs::Links},
        {"beside the program, settings saved later in the per-user folder: pointed out",
         [](Layout& l) {
             l.Put(l.program, "Program Downs");
             // Makes the program's settings two days older than those put into the per-user folder
             // next, so both race settings files there count as later.
             Layout::Age(l.program, 48);
             l.Put(l.user, "User Downs");
         },
         "$P", "frame: Program Downs",
         "Your settings folder \"$U\" holds horse.dat and speed.dat saved later", "written"},
        {"beside the program, older settings in the per-user folder: nothing to say",
         [](Layout& l) {
             l.Put(l.user, "User Downs");
             // The reverse order of ages: the per-user copies are the old ones, so the notice
             // stays empty although both folders hold settings.
             Layout::Age(l.user, 48);
             l.Put(l.program, "Program Downs");
         },
         "$P", "frame: Program Downs", "", "written"},

        // In the per-user folder.
        {"installed: no files beside the program; the per-user folder filled from the defaults",
         [](Layout& l) { l.Put(l.defaults, "Default Downs", "all", "no"); }, "$U",
         "licence: Terms of Default Downs\r\n", "", "written"},
        {"the program alone: filled from its built-in copies",
         [](Layout& l) { l.places.defaultsFolder.clear(); }, "$U", "frame: Built-in Downs", "",
         "written"},
        {"defaults in part: the rest from the built-in copies",
         [](Layout& l) { l.Put(l.defaults, "Default Downs", "speed.dat license.txt"); }, "$U",
         "frame: Built-in Downs", "", "written"},
        {"per-user copies present: used as they are",
         [](Layout& l) {
             l.Put(l.user, "User Downs");
             // Defaults are at hand as well, so the track name shows that they do not replace what
             // the user has.
             l.Put(l.defaults, "Default Downs");
         },
         "$U", "frame: User Downs", "", "written"},
        {"per-user copies in part: only the missing ones are filled in",
         [](Layout& l) {
             l.Put(l.user, "User Downs", "horse.dat agree.dat");
             // The defaults say no and the user's agree.dat says yes. The frame opening with the
             // user's track shows that neither file was overwritten; only license.txt and
             // speed.dat are filled in.
             l.Put(l.defaults, "Default Downs", "all", "no");
         },
         "$U", "frame: User Downs", "", "written"},
        {"a read-only horse.dat in the per-user folder: the game starts; the save names it",
         [](Layout& l) {
             l.Put(l.user, "User Downs");
             Layout::ReadOnly(l.user / "horse.dat");
         },
         "$U", "frame: User Downs", "",
         "File cannot be opened for writing: $U/horse.dat (the file is read-only)"},
        {"a read-only agree.dat holding no: the licence shows; accepting names it",
         [](Layout& l) {
             // The answer no brings up the licence, so the write that follows is the acceptance,
             // and it is agree.dat that gets named.
             l.Put(l.user, "User Downs", "all", "no");
             Layout::ReadOnly(l.user / "agree.dat");
         },
         "$U", "licence: Terms of User Downs\r\n", "",
         "File cannot be opened for writing: $U/agree.dat (the file is read-only)"},
        {"horse.dat a link to a read-only file: the game starts; the save names both",
         [](Layout& l) {
             l.Put(l.user, "User Downs", "agree.dat license.txt speed.dat");
             l.Put(l.dir / "elsewhere", "Linked Downs", "horse.dat");
             Layout::ReadOnly(l.dir / "elsewhere/horse.dat");
             // The link itself can be replaced, as its folder takes new files. The save must
             // nevertheless respect the target's mode, and the message gives both the link and
             // what it points to.
             fs::create_symlink(l.dir / "elsewhere/horse.dat", l.user / "horse.dat");
         },
         "$U", "frame: Linked Downs", "",
         "File cannot be opened for writing: $U/horse.dat (a link to \"$T/elsewhere/horse.dat\": "
         "the file is read-only)",
         Needs::Links},
        {"horse.dat a relative link: the save writes through it, and the link stays",
         [](Layout& l) {
             l.Put(l.user, "User Downs", "agree.dat license.txt speed.dat");
             l.Put(l.dir / "home/saved", "Linked Downs", "horse.dat");
             // A relative target counts from the folder that holds the link: two steps up from
             // home/.config/tessaro is home, so this reaches home/saved/horse.dat.
             fs::create_symlink("../../saved/horse.dat", l.user / "horse.dat");
         },
         "$U", "frame: Linked Downs", "", "written", Needs::Links},
        {"a broken link in the per-user folder: kept, named, and its target made on saving",
         [](Layout& l) {
             l.Put(l.user, "User Downs", "agree.dat license.txt speed.dat");
             // Only the folder is made, not the file, so the link is broken but can be made whole
             // by a save.
             fs::create_directories(l.dir / "cloud");
             fs::create_symlink(l.dir / "cloud/horse.dat", l.user / "horse.dat");
             // A horse.dat is ready in the defaults, yet the start must not put it in place of the
             // link: the file is reported as missing, and the link survives.
             l.Put(l.defaults, "Default Downs");
         },
         "$U", "File not found: $U/horse.dat (a link to the missing \"$T/cloud/horse.dat\")", "",
         "written", Needs::Links},
        {"the per-user folder a link to a missing folder: named as such",
         [](Layout& l) {
             l.Put(l.defaults, "Default Downs");
             // The per-user folder's name is taken by a link that leads nowhere. The start must
             // report that and give up, so no folder is expected and no write is tried.
             fs::create_symlink(l.dir / "unmounted/tessaro", l.user);
         },
         "",
         "The program's folder \"$P\" does not hold the program's files. The settings folder "
         "\"$U\" is a link to the missing folder \"$T/unmounted/tessaro\".",
         "", "", Needs::Links},
        {"the per-user folder is a file",
         [](Layout& l) { std::ofstream(l.user) << "not a folder"; }, "",
         "The program's folder \"$P\" does not hold the program's files. The settings folder "
         "\"$U\" is not a folder.",
         "", ""},
        {"no per-user folder: the reason is named",
         [](Layout& l) {
             l.places.userFolder.clear();
             // The reason is handed in as text and must come back word for word at the end of the
             // message.
             l.places.noUserFolder = "the system names no home folder";
         },
         "",
         "The program's folder \"$P\" does not hold the program's files. There is no per-user "
         "folder for the settings either: the system names no home folder.",
         "", ""},

        // Where the account's rights decide: run as an ordinary account.
        {"a program folder that takes no new files: copied from beside it, before the defaults",
         [](Layout& l) {
             l.Put(l.program, "Program Downs");
             l.Put(l.defaults, "Default Downs");
             // Taking the write right from a folder stops new files from being made in it, while
             // the files inside can still be read. That is why the program's copies can serve as
             // the source, ahead of the defaults. It has to come last, or Put could not fill the
             // folder.
             fs::permissions(l.program, fs::perms::owner_write, fs::perm_options::remove);
         },
         "$U", "frame: Program Downs", "", "written", Needs::OrdinaryAccount},
        {"a program folder that takes no new files, the user's saves newer: used, no notice",
         [](Layout& l) {
             l.Put(l.program, "Program Downs");
             // The program's copies are the older ones, so there is nothing to point out.
             Layout::Age(l.program, 48);
             l.Put(l.user, "User Downs");
             fs::permissions(l.program, fs::perms::owner_write, fs::perm_options::remove);
         },
         "$U", "frame: User Downs", "", "written", Needs::OrdinaryAccount},
        {"a program folder that takes no new files holds settings saved later: pointed out",
         [](Layout& l) {
             l.Put(l.user, "User Downs");
             Layout::Age(l.user, 48);
             // speed.dat is left out, so the notice may name horse.dat alone. The per-user folder
             // is already complete and nothing is copied.
             l.Put(l.program, "Program Downs", "agree.dat license.txt horse.dat");
             fs::permissions(l.program, fs::perms::owner_write, fs::perm_options::remove);
         },
         "$U", "frame: User Downs",
         "because the program's folder \"$P\" does not take new files (Permission denied). The "
         "program's folder \"$P\" holds horse.dat saved later",
         "written", Needs::OrdinaryAccount},
        {"installed where the program's folder takes no new files: filled from the defaults",
         [](Layout& l) {
             l.Put(l.defaults, "Default Downs");
             // The program's folder is empty as well as closed, and the outcome is the same as for
             // an empty one that takes files.
             fs::permissions(l.program, fs::perms::owner_write, fs::perm_options::remove);
         },
         "$U", "frame: Default Downs", "", "written", Needs::OrdinaryAccount},
        {"a per-user folder that takes no new files: the game starts; the save names the file",
         [](Layout& l) {
             l.Put(l.user, "User Downs");
             // The four files are present, so the start has nothing to copy and succeeds.
             // horse.dat keeps its own write right, yet the save is expected to fail because its
             // folder takes no new file.
             fs::permissions(l.user, fs::perms::owner_write, fs::perm_options::remove);
         },
         "$U", "frame: User Downs", "",
         "File cannot be opened for writing: $U/horse.dat (Permission denied)",
         Needs::OrdinaryAccount},
        {"a per-user folder that takes no new files lacks a file: the copy names the cause",
         [](Layout& l) {
             l.Put(l.user, "User Downs", "agree.dat license.txt horse.dat");
             l.Put(l.defaults, "Default Downs");
             // Here a copy is needed and cannot be made, so the program does not start. The
             // message carries the copy's name, its source and the cause.
             fs::permissions(l.user, fs::perms::owner_write, fs::perm_options::remove);
         },
         "",
         "The settings file \"$U/speed.dat\" cannot be made from \"$D/speed.dat\": File cannot "
         "be opened for writing: $U/speed.dat (Permission denied).",
         "", "", Needs::OrdinaryAccount},
        {"a per-user folder of mode 000: reading names the file and the cause",
         [](Layout& l) {
             l.Put(l.user, "User Downs");
             l.Put(l.defaults, "Default Downs");
             // With no rights on the folder the files in it cannot even be looked up. The folder
             // is still chosen and not taken for an empty one; the trouble shows at agree.dat, the
             // first file read.
             fs::permissions(l.user, fs::perms::none);
         },
         "$U", "File cannot be opened for reading: $U/agree.dat (Permission denied)", "",
         "File cannot be opened for writing: $U/horse.dat (Permission denied)",
         Needs::OrdinaryAccount},
        {"a per-user folder that cannot be made: the cause is named",
         [](Layout& l) {
             l.Put(l.defaults, "Default Downs");
             // Closes the parent, so the per-user folder cannot be created in it.
             fs::permissions(l.user.parent_path(), fs::perms::owner_write,
                             fs::perm_options::remove);
         },
         "",
         "The program's folder \"$P\" does not hold the program's files. The settings folder "
         "\"$U\" cannot be made: Permission denied.",
         "", "", Needs::OrdinaryAccount},
        {"horse.dat a link to a file others may write, not this account: the save names both",
         [](Layout& l) {
             l.Put(l.user, "User Downs", "agree.dat license.txt speed.dat");
             l.Put(l.dir / "shared", "Shared Downs", "horse.dat");
             // This account owns the file, and Unix applies only the owner's bits to the owner, so
             // the group's write right added next does not help it. That right does mean the file
             // is not read-only for everybody, hence the different wording in the message.
             fs::permissions(l.dir / "shared/horse.dat", fs::perms::owner_write,
                             fs::perm_options::remove);
             fs::permissions(l.dir / "shared/horse.dat", fs::perms::group_write,
                             fs::perm_options::add);
             fs::create_symlink(l.dir / "shared/horse.dat", l.user / "horse.dat");
         },
         "$U", "frame: Shared Downs", "",
         "File cannot be opened for writing: $U/horse.dat (a link to \"$T/shared/horse.dat\": "
         "permission denied)",
         Needs::OrdinaryAccount},
    };
    return cases;
}

TEST(SettingsPlaceTest, TheRule) {
    // Takes the cases whose outcome does not depend on file modes binding the account, so they run
    // for root too.
    RunCases(CasesWhere(false, AllCases()));
}

// Root may write anything, so these run as an ordinary account: the test
// settings_place_as_ordinary_user runs them so when the tests run as root.
TEST(SettingsPlaceTest, TheRuleWhereTheAccountsRightsMatter) {
#ifdef _WIN32
    // The macro returns from the test, so nothing below it runs on Windows.
    GTEST_SKIP() << "file modes are not Windows'";
#endif
    if (RunsAsRoot()) {
        GTEST_SKIP() << "root may write anything; settings_place_as_ordinary_user runs these";
    }
    RunCases(CasesWhere(true, AllCases()));
}

// The copies keep their sources' times, so that a fresh copy never passes for
// a save; a second start keeps what the user saved; nothing of the checks stays
// behind in either folder.
TEST(SettingsPlaceTest, CopiesKeepTheirSourcesTimesAndBytes) {
    Layout layout;
    // The byte E9 before a plain letter is not valid UTF-8, so a copy that decoded and re-encoded
    // the text would not come out the same.
    const std::string license = "Line one\r\n\xE9t\xE9\r\n";
    layout.Put(layout.defaults, "Default Downs", "horse.dat speed.dat agree.dat");
    std::ofstream(layout.defaults / "license.txt", std::ios::binary) << license;
    // Moves horse.dat and speed.dat three days back; a copy stamped with the present time would
    // then stand out clearly.
    Layout::Age(layout.defaults, 72);
    // With no built-in copies to fall back on, the four files can only have come from the
    // defaults.
    layout.places.builtIn = {};

    const SettingsFolder first = ChooseSettingsFolder(layout.places);
    EXPECT_EQ(first.folder, layout.user);
    EXPECT_EQ(first.copied.size(), 4u);
    EXPECT_EQ(layout.dir.Read("home/.config/tessaro/license.txt"), license);
    for (const char* name : kProgramFileNames) {
        EXPECT_EQ(fs::last_write_time(layout.user / name),
                  fs::last_write_time(layout.defaults / name))
            << name;
    }

    // Stands for a change the user made: the second start must neither copy anything nor bring
    // back the yes of the defaults.
    std::ofstream(layout.user / "agree.dat", std::ios::binary) << "no\r\n";
    const SettingsFolder second = ChooseSettingsFolder(layout.places);
    EXPECT_TRUE(second.copied.empty());
    EXPECT_EQ(layout.dir.Read("home/.config/tessaro/agree.dat"), "no\r\n");
    // Exactly the four files: a trial file left over from testing whether the folder takes new
    // ones would make it five.
    EXPECT_EQ(std::distance(fs::directory_iterator(layout.user), fs::directory_iterator()), 4);

    // Once the files are beside the program, they are used there, and the
    // folder's check leaves nothing behind.
    for (const char* name : kProgramFileNames) {
        fs::copy_file(layout.defaults / name, layout.program / name);
    }
    // The per-user folder still holds its four files, so this also shows that the program's folder
    // goes first when both are complete.
    EXPECT_EQ(ChooseSettingsFolder(layout.places).folder, layout.program);
    EXPECT_EQ(std::distance(fs::directory_iterator(layout.program), fs::directory_iterator()), 4);

    // The built-in copies carry the time they were made.
    Layout fresh;
    fresh.places.defaultsFolder.clear();
    ChooseSettingsFolder(fresh.places);
    // File times count from an epoch that differs between systems, so the Unix seconds are
    // converted to the file clock before comparing.
    const auto builtInTime = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(kBuiltInSeconds)));
    EXPECT_EQ(fs::last_write_time(fresh.user / "horse.dat"), builtInTime);
    EXPECT_EQ(fresh.dir.Read("home/.config/tessaro/horse.dat"), kBuiltInHorse);
}

// The notice in full: both folders, the later files, and what to do.
TEST(SettingsPlaceTest, TheNoticeSaysWhatToDo) {
    Layout layout;
    layout.Put(layout.program, "Program Downs");
    Layout::Age(layout.program, 48);
    // Only horse.dat is put there, so the text speaks of one later file; the program's copies are
    // two days older.
    layout.Put(layout.user, "User Downs", "horse.dat");
    const std::string program = layout.program.string();
    const std::string user = layout.user.string();
    // Compared as a whole, unlike in the table of cases, so a change to any word of the notice has
    // to be made here too.
    EXPECT_EQ(ChooseSettingsFolder(layout.places).notice,
              "This start uses the settings beside the program, in \"" + program +
                  "\", because that folder holds the program's files and takes new ones. Your "
                  "settings folder \"" +
                  user +
                  "\" holds horse.dat saved later, which this start does not use.\n\nTo play "
                  "with the later one, close the program and copy horse.dat from \"" +
                  user + "\" to \"" + program +
                  "\". To go on with the settings in use, save them once with \"File SetUp "
                  "Information\" in SetUp: this message then no longer shows.");
}

// The copies built into the program are the shipped files, byte for byte.
TEST(SettingsPlaceTest, TheBuiltInCopiesAreTheShippedFiles) {
    const std::span<const BuiltInFile> builtIn = BuiltInFiles();
    // The same count as the list of names, together with each name being found below, leaves no
    // room for an extra file.
    ASSERT_EQ(builtIn.size(), kProgramFileNames.size());
    for (const char* name : kProgramFileNames) {
        const auto file = std::find_if(builtIn.begin(), builtIn.end(), [&](const BuiltInFile& f) {
            // Wrapping one side in a string_view compares the letters; two plain character
            // pointers would be compared by address.
            return std::string_view(f.name) == name;
        });
        ASSERT_NE(file, builtIn.end()) << name;
        // A shipped file that cannot be opened reads as empty, and so shows up as a mismatch
        // against a copy that holds bytes.
        std::ifstream shipped(fs::path(TESSARO_SHIPPED_DATA_DIR) / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(shipped)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(file->bytes, bytes) << name;
        EXPECT_GT(file->modifiedSeconds, 0) << name;
    }
}

#ifdef _WIN32
TEST(SettingsPlaceTest, TheUserFolderIsInAppDataAndThereAreNoInstalledDefaults) {
    // Read as wide characters, so a user name outside the current code page reaches the path
    // unharmed.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    const SettingsPlaces places = SystemSettingsPlaces("C:\\Games\\Tessaro");
    EXPECT_EQ(places.userFolder, fs::path(appData) / "Tessaro");
    EXPECT_TRUE(places.defaultsFolder.empty());
    EXPECT_EQ(places.builtIn.size(), kProgramFileNames.size());
}
#else
// $XDG_CONFIG_HOME when absolute, else ~/.config, where ~ is $HOME when
// absolute, else the account's home folder in the user database.
TEST(SettingsPlaceTest, TheUserFolderFollowsXdgConfigHomeAndHome) {
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        // Copied into a string, because a later setenv may invalidate the pointer from getenv. An
        // unset variable is kept apart from an empty one, so each can be put back as it was.
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    // Serves both to set up each case and to put the real environment back at the end.
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    const std::optional<std::string> savedConfig = saved("XDG_CONFIG_HOME");
    const std::optional<std::string> savedHome = saved("HOME");
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // Taken as a copy, since the entry lives in storage that a later lookup in the user database
    // may overwrite.
    const fs::path accountHome = entry->pw_dir;
    struct Case {
        const char* config;  // nullptr: unset
        const char* home;    // nullptr: unset
        fs::path expected;
    };
    // A relative value counts as none: "relative/cfg" gives way to HOME, and the HOME values
    // "ann", empty and unset all give way to the account's own folder.
    for (const Case& c : {Case{"/tmp/cfg", "/home/ann", "/tmp/cfg/tessaro"},
                          Case{"relative/cfg", "/home/ann", "/home/ann/.config/tessaro"},
                          Case{nullptr, "/home/ann", "/home/ann/.config/tessaro"},
                          Case{nullptr, "ann", accountHome / ".config/tessaro"},
                          Case{nullptr, "", accountHome / ".config/tessaro"},
                          Case{nullptr, nullptr, accountHome / ".config/tessaro"}}) {
        // Both variables are set or removed for each case, so no value carries over from the one
        // before.
        restore("XDG_CONFIG_HOME", c.config ? std::optional<std::string>(c.config) : std::nullopt);
        restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
        const SettingsPlaces places = SystemSettingsPlaces("/usr/bin");
        // A failed expectation lets the loop go on, so the lines that restore the environment are
        // still reached.
        EXPECT_EQ(places.userFolder, c.expected)
            << (c.config ? c.config : "unset") << ", HOME " << (c.home ? c.home : "unset");
        EXPECT_EQ(places.noUserFolder, "");
    }
    restore("XDG_CONFIG_HOME", savedConfig);
    restore("HOME", savedHome);
    // The defaults are found from the program's folder, not from the environment: for a program in
    // /usr/bin they are in the share folder next to it.
    EXPECT_EQ(SystemSettingsPlaces("/usr/bin").defaultsFolder, "/usr/share/tessaro");
}
#endif

}  // namespace
}  // namespace tessaro
