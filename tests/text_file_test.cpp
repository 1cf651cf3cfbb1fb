// Files are read whole, written CR LF, and replaced atomically: a failed or
// interrupted write leaves the old file exactly as it was.
#include "platform/system/text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

template <typename F>
RuntimeError CatchRuntimeError(F&& action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return error;
    }
    throw std::logic_error("no run-time error was raised");
}

TEST(OpenForReadingTest, ReportsMissingAndUnreadableFilesWithTheirPath) {
    TempDir dir;
    const RuntimeError missing = CatchRuntimeError([&] { OpenForReading(dir / "horse.dat"); });
    EXPECT_EQ(missing.kind(), ErrorKind::FileNotFound);
    EXPECT_EQ(missing.path(), dir / "horse.dat");
    EXPECT_NE(std::string(missing.what()).find("horse.dat"), std::string::npos);

    fs::create_directory(dir / "speed.dat");
    const RuntimeError folder = CatchRuntimeError([&] { OpenForReading(dir / "speed.dat"); });
    EXPECT_EQ(folder.kind(), ErrorKind::CannotOpenForReading);
}

TEST(OpenForReadingTest, KeepsEveryByte) {
    TempDir dir;
    std::string bytes("a\r\nb\nc\rd\0e\xFF", 12);
    bytes += std::string(150 * 1024, 'z');  // over more than one read
    dir.Write("x.dat", bytes);
    const std::unique_ptr<ByteSource> source = OpenForReading(dir / "x.dat");
    std::string read;
    std::string block(64 * 1024, '\0');
    while (const std::size_t count = source->Read(block.data(), block.size())) {
        read.append(block, 0, count);
    }
    EXPECT_EQ(read, bytes);
}

TEST(ReplacementFileTest, ReplacesTheWholeOldContent) {
    TempDir dir;
    dir.Write("agree.dat", "no\r\nand much more that was here before\r\n");
    TextFileSlot slot;
    WriteTextFile(slot, dir / "agree.dat", std::vector<std::string>{"yes"});
    EXPECT_EQ(dir.Read("agree.dat"), "yes\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u) << "a temporary file was left behind";
}

TEST(ReplacementFileTest, CreatesAMissingFile) {
    TempDir dir;
    TextFileSlot slot;
    WriteTextFile(slot, dir / "speed.dat", std::vector<std::string>{".05"});
    EXPECT_EQ(dir.Read("speed.dat"), ".05\r\n");
}

TEST(ReplacementFileTest, RefusesReadOnlyFilesAndFoldersLeavingThemAlone) {
    TempDir dir;
    dir.Write("agree.dat", "no\r\n");
    fs::permissions(dir / "agree.dat", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(dir / "horse.dat");
    TextFileSlot slot;
    for (const char* name : {"agree.dat", "horse.dat"}) {
        const RuntimeError error = CatchRuntimeError(
            [&] { WriteTextFile(slot, dir / name, std::vector<std::string>{"yes"}); });
        EXPECT_EQ(error.kind(), ErrorKind::CannotOpenForWriting) << name;
        EXPECT_EQ(error.path(), dir / name);
        EXPECT_FALSE(slot.IsOpen());
    }
    EXPECT_EQ(dir.Read("agree.dat"), "no\r\n");
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(ReplacementFileTest, MissingFolderCannotBeWritten) {
    TempDir dir;
    TextFileSlot slot;
    const RuntimeError error = CatchRuntimeError(
        [&] { WriteTextFile(slot, dir / "gone" / "horse.dat", std::vector<std::string>{"4"}); });
    EXPECT_EQ(error.kind(), ErrorKind::CannotOpenForWriting);
}

// A write that fails half way (here: producing the third line throws) leaves
// the old file whole and no temporary file behind.
TEST(ReplacementFileTest, AFailureHalfWayLeavesTheOldFile) {
    struct Failing {
        std::vector<std::string> lines{"1", "2", "3"};
        struct Iterator {
            const Failing* owner;
            std::size_t index;
            const std::string& operator*() const {
                if (index == 2) {
                    throw std::runtime_error("disk full");
                }
                return owner->lines[index];
            }
            Iterator& operator++() {
                ++index;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return index != other.index; }
        };
        Iterator begin() const { return {this, 0}; }
        Iterator end() const { return {this, lines.size()}; }
    };
    TempDir dir;
    dir.Write("horse.dat", "old\r\n");
    TextFileSlot slot;
    EXPECT_THROW(WriteTextFile(slot, dir / "horse.dat", Failing{}), std::runtime_error);
    EXPECT_EQ(dir.Read("horse.dat"), "old\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u);
    EXPECT_FALSE(slot.IsOpen());
}

#ifndef _WIN32
// Windows has no such permissions; its test of the file's marks is with the
// other Windows tests.
TEST(ReplacementFileTest, KeepsTheFilesPermissions) {
    TempDir dir;
    dir.Write("horse.dat", "old\r\n");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    fs::permissions(dir / "horse.dat", mode);
    TextFileSlot slot;
    WriteTextFile(slot, dir / "horse.dat", std::vector<std::string>{"new"});
    EXPECT_EQ(fs::status(dir / "horse.dat").permissions() & fs::perms::all, mode);
}
#endif

#ifndef _WIN32
// A file that others may write but this account may not is refused for want of
// permission, not as read-only. (Root may write anything: the writer runs as an
// ordinary account.)
TEST(ReplacementFileTest, AFileOfAnotherAccountIsRefusedForPermission) {
    TempDir dir;
    dir.Write("horse.dat", "old\r\n");
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    fs::permissions(dir / "horse.dat",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to write as another account";
    }
    const pid_t writer = ::fork();
    if (writer == 0) {
        int status = 3;
        if (::setuid(65534) == 0) {
            try {
                ReplacementFile file(dir / "horse.dat");
                status = 2;
            } catch (const RuntimeError& error) {
                status = error.reason() == "permission denied" ? 0 : 1;
            }
        }
        ::_exit(status);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another reason, 2: no refusal, 3: no other account";
    EXPECT_EQ(dir.Read("horse.dat"), "old\r\n");
}
#endif

#ifndef _WIN32
// A save through links replaces the file the last link names, in that file's
// own folder, as a careful editor does: the links stay links, and neither
// folder keeps a temporary file.
TEST(ReplacementFileTest, WritesThroughAChainOfLinks) {
    TempDir dir;
    fs::create_directories(dir / "settings");
    fs::create_directories(dir / "data");
    dir.Write("data/horse.dat", "old\r\n");
    fs::create_symlink("../data/horse.dat", dir / "settings/middle.dat");
    fs::create_symlink(dir / "settings/middle.dat", dir / "settings/horse.dat");
    EXPECT_EQ(FinalTarget(dir / "settings/horse.dat").lexically_normal(),
              (dir / "data/horse.dat").lexically_normal());

    TextFileSlot slot;
    WriteTextFile(slot, dir / "settings/horse.dat", std::vector<std::string>{"new"});
    EXPECT_EQ(dir.Read("data/horse.dat"), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "settings/horse.dat"));
    EXPECT_TRUE(fs::is_symlink(dir / "settings/middle.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "settings"), fs::directory_iterator()), 2);

    // A link whose target is missing: the target is made, the link stays.
    fs::create_symlink(dir / "data/speed.dat", dir / "settings/speed.dat");
    WriteTextFile(slot, dir / "settings/speed.dat", std::vector<std::string>{".05"});
    EXPECT_EQ(dir.Read("data/speed.dat"), ".05\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / "settings/speed.dat"));

    // A loop of links is no file: refused, naming the path.
    fs::create_symlink(dir / "settings/loop2.dat", dir / "settings/loop1.dat");
    fs::create_symlink(dir / "settings/loop1.dat", dir / "settings/loop2.dat");
    const RuntimeError loop = CatchRuntimeError(
        [&] { WriteTextFile(slot, dir / "settings/loop1.dat", std::vector<std::string>{"x"}); });
    EXPECT_EQ(loop.kind(), ErrorKind::CannotOpenForWriting);
    EXPECT_EQ(loop.path(), dir / "settings/loop1.dat");
}

TEST(OpenForReadingTest, ABrokenLinkIsNamedWithItsMissingTarget) {
    TempDir dir;
    fs::create_symlink(dir / "cloud/horse.dat", dir / "horse.dat");
    const RuntimeError error = CatchRuntimeError([&] { OpenForReading(dir / "horse.dat"); });
    EXPECT_EQ(error.kind(), ErrorKind::FileNotFound);
    EXPECT_EQ(error.reason(),
              "a link to the missing \"" + (dir / "cloud/horse.dat").string() + "\"");
}
#endif

// A new file goes in place only where nothing is yet, carrying the time given;
// whatever is there (a file, a broken link) stays as it was.
TEST(ReplacementFileTest, ANewFileNeverReplacesWhatIsThere) {
    TempDir dir;
    // Whole seconds: Windows keeps file times to a tenth of a microsecond.
    const auto time = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() -
                                                               std::chrono::hours(100));
    ReplacementFile fresh(dir / "license.txt");
    fresh.Append("Terms\r\n");
    EXPECT_TRUE(fresh.CommitAsNew(time));
    EXPECT_EQ(dir.Read("license.txt"), "Terms\r\n");
    EXPECT_EQ(fs::last_write_time(dir / "license.txt"), time);

    // Something came between the check and the copy: it stays.
    ReplacementFile late(dir / "horse.dat");
    dir.Write("horse.dat", "saved\r\n");
    late.Append("shipped\r\n");
    EXPECT_FALSE(late.CommitAsNew(time));
    EXPECT_EQ(dir.Read("horse.dat"), "saved\r\n");
    EXPECT_EQ(dir.EntryCount(), 2u) << "a temporary file was left behind";
#ifndef _WIN32
    ReplacementFile overLink(dir / "speed.dat");
    fs::create_symlink(dir / "missing.dat", dir / "speed.dat");
    overLink.Append(".05\r\n");
    EXPECT_FALSE(overLink.CommitAsNew(time));
    EXPECT_TRUE(fs::is_symlink(dir / "speed.dat"));
    EXPECT_FALSE(fs::exists(dir / "missing.dat"));
    EXPECT_EQ(dir.EntryCount(), 3u);
#endif
}

// Whether a folder takes new files is tried, not guessed, and the try leaves
// nothing behind.
TEST(WhyFolderTakesNoNewFilesTest, TriesAndTellsTheSystemsReason) {
    TempDir dir;
    EXPECT_EQ(WhyFolderTakesNoNewFiles(dir.path()), std::nullopt);
    EXPECT_EQ(dir.EntryCount(), 0u);
    EXPECT_EQ(WhyFolderTakesNoNewFiles(dir / "missing"), "No such file or directory");
}

// A save that was killed leaves its temporary file; the next save of the same
// file removes those whose process has gone, and any older than a day. A save
// in progress in a running process, and files of other names, stay.
TEST(ReplacementFileTest, RemovesWhatKilledSavesLeftBehind) {
    TempDir dir;
    dir.Write("horse.dat", "old\r\n");
    // No system hands out a process id this high.
    const std::string gone = "2147483600";
#ifdef _WIN32
    const std::string running = std::to_string(GetCurrentProcessId());
#else
    const std::string running = std::to_string(::getpid());
#endif
    struct Entry {
        std::string name;
        bool old;
        bool stays;
    };
    const std::vector<Entry> entries = {
        {".horse.dat." + gone + ".1a2b.tmp", false, false},
        {".horse.dat." + running + ".1a2b.tmp", false, true},
        {".horse.dat." + running + ".3c4d.tmp", true, false},
        {".speed.dat." + gone + ".1a2b.tmp", false, true},
        {".horse.dat.notanumber.1a2b.tmp", false, true},
        {".horse.dat." + gone + ".tmp", false, true},
        {"horse.dat.bak", false, true},
    };
    for (const Entry& entry : entries) {
        dir.Write(entry.name, "partial");
        if (entry.old) {
            fs::last_write_time(dir / entry.name,
                                fs::file_time_type::clock::now() - std::chrono::hours(25));
        }
    }
    TextFileSlot slot;
    WriteTextFile(slot, dir / "horse.dat", std::vector<std::string>{"new"});
    for (const Entry& entry : entries) {
        EXPECT_EQ(fs::exists(dir / entry.name), entry.stays) << entry.name;
    }
    EXPECT_EQ(dir.Read("horse.dat"), "new\r\n");
}

TEST(TextFileSlotTest, OneFileAtATime) {
    TempDir dir;
    dir.Write("a.dat", "1\r\n2\r\n");
    TextFileSlot slot;
    slot.OpenForOutput(dir / "b.dat");
    slot.WriteLine("x");
    // Opening another file closes the one still open, which puts it in place.
    slot.OpenForInput(dir / "a.dat");
    EXPECT_EQ(dir.Read("b.dat"), "x\r\n");
    EXPECT_EQ(slot.ReadField(), "1");
    EXPECT_FALSE(slot.AtEndOfFile());
    slot.Close();
    EXPECT_FALSE(slot.IsOpen());
    slot.Close();  // closing with nothing open does nothing
    EXPECT_THROW(slot.ReadField(), std::logic_error);
}

TEST(ProgramDirectoryTest, IsTheExecutablesFolderNotTheWorkingDirectory) {
    const fs::path before = fs::current_path();
    TempDir dir;
    fs::current_path(dir.path());
    const fs::path program = ProgramDirectory();
    fs::current_path(before);
    EXPECT_NE(program, dir.path());
#ifdef _WIN32
    EXPECT_TRUE(OrdinaryFileExists(program / "tessaro_core_tests.exe"));
#else
    EXPECT_TRUE(OrdinaryFileExists(program / "tessaro_core_tests"));
#endif
}

TEST(OrdinaryFileExistsTest, OnlyOrdinaryFilesCount) {
    TempDir dir;
    dir.Write("MSINFO32.EXE", "");
    fs::create_directory(dir / "folder");
    EXPECT_TRUE(OrdinaryFileExists(dir / "MSINFO32.EXE"));
    EXPECT_FALSE(OrdinaryFileExists(dir / "folder"));
    EXPECT_FALSE(OrdinaryFileExists(dir / "missing"));
}

}  // namespace
}  // namespace tessaro
