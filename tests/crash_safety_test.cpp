// Saving the settings survives the program being killed at any moment: a child
// process saves two complete settings in turn, as fast as it can, and is killed
// with SIGKILL after a random short while, many times over. After every kill
// horse.dat and speed.dat each hold exactly the old or the new content, never a
// mix of the two nor a cut-off file, and loading gives the settings of what they
// hold.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "platform/system/text_file.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "temp_dir.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct Content {
    OddsTexts odds;
    std::string trackName;
    std::string delay;
};

const Content kOld = {{"4", "3", "2", "2", "1", "1", "1", "1"}, "Our Race Track", ".05"};

// Longer in both files, so that a cut-off or a mix shows in the length too, and
// long enough that a kill often lands while it is being written.
Content NewContent() {
    std::string track;
    while (track.size() < 4000) {
        track += "Northfield Park, Downs East ";
    }
    return {{"12.5", "10", "8", "6", "5", "4", "3", "1 1/2"}, track, "0.125"};
}
const Content kNew = NewContent();

void Save(SettingsFiles& files, const Content& content) {
    RaceSettings settings;
    files.SaveRaceSettings(settings, content.odds, content.trackName, content.delay);
}

// Starts a child that saves the two contents in turn, beginning with the new one
// when `newFirst`, `saves` times, or until it is killed when `saves` is 0. Returns
// the child's id once the child is about to start saving, or -1.
pid_t StartSavingChild(const fs::path& folder, bool newFirst, int saves) {
    int started[2];
    if (::pipe(started) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(started[0]);
        try {
            TextFileSlot slot;
            SettingsFiles files(slot, folder);
            const char ready = 1;
            if (::write(started[1], &ready, 1) != 1) {
                ::_exit(4);
            }
            bool next = newFirst;
            for (int done = 0; saves == 0 || done < saves; ++done, next = !next) {
                Save(files, next ? kNew : kOld);
            }
            ::_exit(0);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the saving child failed: %s\n", error.what());
        }
        ::_exit(3);
    }
    ::close(started[1]);
    char ready = 0;
    const bool running = child > 0 && ::read(started[0], &ready, 1) == 1;
    ::close(started[0]);
    if (child > 0 && !running) {
        ::waitpid(child, nullptr, 0);
    }
    return running ? child : -1;
}

// One of the two contents as it lies on disk and as it loads.
struct Snapshot {
    std::string horse;
    std::string speed;
    RaceSettings loaded;
};

Snapshot SaveAndSnapshot(const TempDir& dir, SettingsFiles& files, const Content& content) {
    Save(files, content);
    Snapshot snapshot{dir.Read("horse.dat"), dir.Read("speed.dat"), {}};
    files.LoadRaceSettings(snapshot.loaded);
    return snapshot;
}

bool IsTemporaryOf(const fs::path& entry) {
    const std::string name = entry.filename().string();
    const auto startsWith = [&](const std::string& prefix) { return name.rfind(prefix, 0) == 0; };
    return (startsWith(".horse.dat.") || startsWith(".speed.dat.")) && entry.extension() == ".tmp";
}

// How long a fresh child takes for its first two saves, the middle one of three.
// That is what the kills must cover, and a save in this process would not show
// it: a new process pays for its copy-on-write pages (and a sanitizer's shadow
// memory) as it first touches them.
std::chrono::microseconds TimeOfAChildsFirstTwoSaves(const fs::path& folder) {
    constexpr int kChildren = 3;
    std::array<std::chrono::steady_clock::duration, kChildren> times{};
    for (int k = 0; k < kChildren; ++k) {
        const pid_t child = StartSavingChild(folder, k % 2 == 0, 2);
        if (child < 0) {
            ADD_FAILURE() << "cannot start a saving child";
            return {};
        }
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        ::waitpid(child, &status, 0);
        times[k] = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::sort(times.begin(), times.end());
    return std::chrono::duration_cast<std::chrono::microseconds>(times[kChildren / 2]);
}

TEST(CrashSafetyTest, AKilledSaveLeavesEachFileWholeOldOrNew) {
    constexpr int kKills = 200;
    TempDir dir;
    TextFileSlot slot;
    SettingsFiles files(slot, dir.path());
    const Snapshot fresh = SaveAndSnapshot(dir, files, kNew);
    const Snapshot old = SaveAndSnapshot(dir, files, kOld);
    ASSERT_NE(old.horse.size(), fresh.horse.size());
    ASSERT_NE(old.speed.size(), fresh.speed.size());
    const std::chrono::microseconds twoSaves = TimeOfAChildsFirstTwoSaves(dir.path());
    Save(files, kOld);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The kill lands anywhere from the start of the child's first save to the end
    // of its second: in the middle of either file's save, or between them.
    std::uniform_int_distribution<long> pause(0, twoSaves.count());

    bool horseIsNew = false;
    bool speedIsNew = false;
    int horseChanges = 0;
    int speedChanges = 0;
    int outcomes[2][2] = {};  // kills that left [horse.dat new][speed.dat new]
    std::size_t temporaryFiles = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        const pid_t child = StartSavingChild(dir.path(), !horseIsNew, 0);
        ASSERT_GT(child, 0) << "cannot start a saving child";
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child ended by itself, status " << status;

        const std::string horse = dir.Read("horse.dat");
        const std::string speed = dir.Read("speed.dat");
        ASSERT_TRUE(horse == old.horse || horse == fresh.horse)
            << "horse.dat is neither the old nor the new content (" << horse.size() << " bytes)";
        ASSERT_TRUE(speed == old.speed || speed == fresh.speed)
            << "speed.dat is neither the old nor the new content: \"" << speed << '"';
        const bool horseNew = horse == fresh.horse;
        const bool speedNew = speed == fresh.speed;
        horseChanges += horseNew != horseIsNew;
        speedChanges += speedNew != speedIsNew;
        horseIsNew = horseNew;
        speedIsNew = speedNew;
        ++outcomes[horseNew][speedNew];

        RaceSettings loaded;
        ASSERT_NO_THROW(files.LoadRaceSettings(loaded));
        const RaceSettings& horseSide = horseNew ? fresh.loaded : old.loaded;
        EXPECT_EQ(loaded.Odds, horseSide.Odds);
        EXPECT_EQ(loaded.TrackName, horseSide.TrackName);
        EXPECT_EQ(loaded.StepDelay, (speedNew ? fresh.loaded : old.loaded).StepDelay);

        // Anything else in the folder can only be a save's temporary file.
        temporaryFiles = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "horse.dat" && name != "speed.dat") {
                EXPECT_TRUE(IsTemporaryOf(entry.path())) << "unexpected file " << name;
                ++temporaryFiles;
            }
        }
    }
    // The children got to save: the kills did not all land before the first save
    // was done.
    EXPECT_GT(horseChanges, 0);
    EXPECT_GT(speedChanges, 0);

    std::cout << "[ STATS    ] " << kKills << " kills, a child's first two saves taking "
              << twoSaves.count() << " us; left horse.dat/speed.dat old/old " << outcomes[0][0]
              << ", old/new " << outcomes[0][1] << ", new/old " << outcomes[1][0] << ", new/new "
              << outcomes[1][1] << "; horse.dat changed " << horseChanges << " times, speed.dat "
              << speedChanges << " times; temporary files left in the folder: " << temporaryFiles
              << '\n';
    RecordProperty("kills", kKills);
    RecordProperty("temporary_files_left", static_cast<int>(temporaryFiles));
}

}  // namespace
}  // namespace tessaro
