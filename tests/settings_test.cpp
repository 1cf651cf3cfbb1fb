// horse.dat and speed.dat: what loading gives for the files an operator may
// have, what saving writes, and that no failed save loses a saved value.
#include "settings/race_settings.h"
#include "settings/settings_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "platform/system/errors.h"
#include "settings/field_errors.h"
#include "settings_texts.h"
#include "temp_dir.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::SettingsTexts;
using testing::TempDir;

// These match the first eight lines of kNineLines, so save cases that vary just the track name or
// the delay can pass them unchanged.
const OddsTexts kShippedOdds = {"4", "3", "2", "2", "1", "1", "1", "1"};

TEST(LoadRaceSettingsTest, LoadsTheShippedFiles) {
    TextFileSlot slot;
    SettingsFiles files(slot, TESSARO_SHIPPED_DATA_DIR);
    RaceSettings settings;
    files.LoadRaceSettings(settings);
    EXPECT_EQ(SettingsTexts(settings), (std::vector<std::string>{"4", "3", "2", "2", "1", "1", "1",
                                                                 "1", "Our Race Track", ".05"}));
    // The setting keeps the text as it stands in the file, ".05" with no leading zero. The number
    // 0.05 appears on conversion, so both forms are checked.
    EXPECT_DOUBLE_EQ(StepDelaySeconds(settings.StepDelay), 0.05);
    // A finished load must leave no file open in the slot that was handed to SettingsFiles.
    EXPECT_FALSE(slot.IsOpen());
}

// One row of the load table. With error set, the test checks the error kind and path and returns
// before it looks at expected, so those rows leave expected empty. Without error, failingFile is
// not used.
struct LoadCase {
    const char* name;
    std::optional<std::string> horse;  // empty: no file
    std::optional<std::string> speed;
    std::vector<std::string> expected;  // odds 0-7, track name, step delay
    std::optional<ErrorKind> error;
    // Must be set whenever error is, because the test appends it to the folder path to get the
    // path the error should carry.
    const char* failingFile = nullptr;
};

// Test listings name a case by its name alone.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadCaseTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadCaseTest, LoadsOrReportsTheFile) {
    const LoadCase& c = GetParam();
    TempDir dir;
    // An absent optional leaves the file out, but an empty string still creates a file of zero
    // bytes. That is how NoSpeedFile gives FileNotFound while EmptySpeedFile gives
    // InputPastEndOfFile.
    if (c.horse) {
        dir.Write("horse.dat", *c.horse);
    }
    if (c.speed) {
        dir.Write("speed.dat", *c.speed);
    }
    TextFileSlot slot;
    SettingsFiles files(slot, dir.path());
    RaceSettings settings;
    if (c.error) {
        try {
            files.LoadRaceSettings(settings);
            // FAIL returns from the test body, so a load that wrongly succeeds is reported here
            // and does not go on to the checks below.
            FAIL() << "expected " << Describe(*c.error);
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.kind(), *c.error);
            EXPECT_EQ(error.path(), dir / c.failingFile);
        }
        return;
    }
    files.LoadRaceSettings(settings);
    EXPECT_EQ(SettingsTexts(settings), c.expected);
}

// The shortest complete horse.dat: eight odds and the track name, each line ended by CR LF. It is
// also the starting file of the save tests.
const std::string kNineLines = "4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\nOur Race Track\r\n";

// Loading counts nine fields, not nine lines. With "4,5" unquoted, line one gives 4 and 5, so the
// 9 on line eight becomes the track name and "Our Race Track" is never reached. A bare ninth line
// end still counts as an empty field, whereas eight lines leave the ninth read past the end. The
// names must be unique and made of letters and digits, since the lambda passes them to GoogleTest
// as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCaseTest,
    ::testing::Values(
        LoadCase{"EmptyNinthLineGivesEmptyTrackName",
                 "4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\n\r\n",
                 ".05\r\n",
                 {"4", "3", "2", "2", "1", "1", "1", "1", "", ".05"},
                 std::nullopt},
        LoadCase{"TenLinesLoadTheFirstNine",
                 kNineLines + "Extra line\r\n",
                 "1\r\nmore\r\n",
                 {"4", "3", "2", "2", "1", "1", "1", "1", "Our Race Track", "1"},
                 std::nullopt},
        // As an older version wrote it: unquoted, so the comma splits the value
        // and every later field moves down one place.
        LoadCase{"UnquotedCommaShiftsLaterFields",
                 "4,5\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n9\r\nOur Race Track\r\n",
                 ".05\r\n",
                 {"4", "5", "3", "2", "2", "1", "1", "1", "9", ".05"},
                 std::nullopt},
        LoadCase{"QuotesAreDropped",
                 "\"4\"\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\n\"Our Race Track\"\r\n",
                 "\".05\"\r\n",
                 {"4", "3", "2", "2", "1", "1", "1", "1", "Our Race Track", ".05"},
                 std::nullopt},
        LoadCase{"OddsThatAreNotNumbersAreKept",
                 "evens\r\n\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\nDowns\r\n",
                 "fast\r\n",
                 {"evens", "", "2", "2", "1", "1", "1", "1", "Downs", "fast"},
                 std::nullopt},
        LoadCase{"NoHorseFile", std::nullopt, ".05\r\n", {}, ErrorKind::FileNotFound, "horse.dat"},
        LoadCase{"NoSpeedFile", kNineLines, std::nullopt, {}, ErrorKind::FileNotFound, "speed.dat"},
        LoadCase{"EightLinesAreTooShort",
                 "4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\n",
                 ".05\r\n",
                 {},
                 ErrorKind::InputPastEndOfFile,
                 "horse.dat"},
        LoadCase{"EmptySpeedFile", kNineLines, "", {}, ErrorKind::InputPastEndOfFile, "speed.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test gets its own folder with both files in place and settings already loaded from them, so
// memory and disk agree before the save under test.
class SaveRaceSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("horse.dat", kNineLines);
        dir.Write("speed.dat", ".05\r\n");
        files.LoadRaceSettings(settings);
    }
    void ExpectFilesUnchanged() {
        EXPECT_EQ(dir.Read("horse.dat"), kNineLines);
        EXPECT_EQ(dir.Read("speed.dat"), ".05\r\n");
    }

    // Members are initialised in the order they are declared, so dir and slot must stay above
    // files, which is built from both.
    TempDir dir;
    TextFileSlot slot;
    SettingsFiles files{slot, dir.path()};
    RaceSettings settings;
};

TEST_F(SaveRaceSettingsTest, PlainValuesAreWrittenOnePerLine) {
    files.SaveRaceSettings(settings, {"5", "4", "3", "2", "2", "1", "1", "1"}, "Downs", ".045");
    EXPECT_EQ(dir.Read("horse.dat"), "5\r\n4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\nDowns\r\n");
    EXPECT_EQ(dir.Read("speed.dat"), ".045\r\n");
    EXPECT_EQ(SettingsTexts(settings),
              (std::vector<std::string>{"5", "4", "3", "2", "2", "1", "1", "1", "Downs", ".045"}));
    // Just horse.dat and speed.dat may remain, so a save must not leave a working copy in the
    // folder.
    EXPECT_EQ(dir.EntryCount(), 2u);
}

// Whatever the writer accepts, loading gives back exactly what was typed.
TEST_F(SaveRaceSettingsTest, EverySavedValueLoadsBackAsTyped) {
    // The values are picked for what a plain line could lose: "4,5" would load as two fields, and
    // the blanks around " 3" or "2 " could be trimmed.
    const std::vector<std::tuple<OddsTexts, std::string, std::string>> cases = {
        {{"4,5", " 3", "2 ", "", "1\"", "a\"b", "1", "   "}, "Downs, East", " .05 "},
        {kShippedOdds, "The \"Quoted\" Park", ""},
        {kShippedOdds, "Caf\xE9 Track", "-1"},
        {kShippedOdds, "", "0"},
    };
    for (const auto& [odds, track, delay] : cases) {
        files.SaveRaceSettings(settings, odds, track, delay);
        // A fresh object for each case, so the texts compared below come from the files and not
        // from the settings just saved.
        RaceSettings loaded;
        files.LoadRaceSettings(loaded);
        EXPECT_EQ(SettingsTexts(loaded), SettingsTexts(settings)) << track;
        // Built in the order SettingsTexts uses: odds, track name, delay.
        std::vector<std::string> typed(odds.begin(), odds.end());
        typed.push_back(track);
        typed.push_back(delay);
        EXPECT_EQ(SettingsTexts(loaded), typed);
    }
}

TEST_F(SaveRaceSettingsTest, RefusesAValueThatCannotReadBackBeforeWritingAnything) {
    // The bad value sits in a different argument each time. The last case matters most: the delay
    // is at fault, yet horse.dat must still be untouched, so all fields have to be checked before
    // the first write.
    const std::vector<std::tuple<OddsTexts, std::string, std::string, std::string>> cases = {
        {{"4", "3", "2", "2", "1", "1", "1", "\"1\",2"}, "Downs", ".05", "Odds entry 8"},
        {kShippedOdds, "\"Downs\" Park, East", ".05", "Race Track Name"},
        {kShippedOdds, "Downs", "\"", "Horse Speed"},
    };
    for (const auto& [odds, track, delay, field] : cases) {
        try {
            files.SaveRaceSettings(settings, odds, track, delay);
            // ADD_FAILURE does not return, so the file checks and the remaining cases still run.
            ADD_FAILURE() << "saved " << field;
        } catch (const FieldError& error) {
            EXPECT_EQ(error.field(), field);
        }
        ExpectFilesUnchanged();
        // Index 8 follows the eight odds and is the track name. Each case passes a different name,
        // so a refused save that reached the settings would show here.
        EXPECT_EQ(SettingsTexts(settings)[8], "Our Race Track");
    }
}

TEST_F(SaveRaceSettingsTest, AReadOnlyHorseFileChangesNothing) {
    // This replaces all permission bits, so the owner's write bit goes too.
    fs::permissions(dir / "horse.dat", fs::perms::owner_read);
    try {
        files.SaveRaceSettings(settings, {"9", "9", "9", "9", "9", "9", "9", "9"}, "New", "1");
        FAIL() << "expected a write failure";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::CannotOpenForWriting);
        EXPECT_EQ(error.path(), dir / "horse.dat");
    }
    ExpectFilesUnchanged();
    EXPECT_EQ(SettingsTexts(settings), (std::vector<std::string>{"4", "3", "2", "2", "1", "1", "1",
                                                                 "1", "Our Race Track", ".05"}));
}

TEST_F(SaveRaceSettingsTest, AReadOnlySpeedFileKeepsTheOldDelay) {
    fs::permissions(dir / "speed.dat", fs::perms::owner_read);
    EXPECT_THROW(
        files.SaveRaceSettings(settings, {"9", "9", "9", "9", "9", "9", "9", "9"}, "New", "1"),
        RuntimeError);
    // horse.dat is written before speed.dat, so its new contents stand when the second write
    // fails. The settings follow the files: new odds and track name, old delay.
    EXPECT_EQ(dir.Read("horse.dat"), "9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\n9\r\nNew\r\n");
    EXPECT_EQ(dir.Read("speed.dat"), ".05\r\n");
    EXPECT_EQ(SettingsTexts(settings),
              (std::vector<std::string>{"9", "9", "9", "9", "9", "9", "9", "9", "New", ".05"}));
}

TEST(SettingsFilesTest, ReadsComeFromTheFilesNotFromMemory) {
    TempDir dir;
    dir.Write("horse.dat", kNineLines);
    dir.Write("speed.dat", ".05\r\n");
    TextFileSlot slot;
    SettingsFiles files(slot, dir.path());
    // No RaceSettings takes part here. The new values differ from those first put in the folder,
    // so a read returning older contents would fail the checks.
    files.WriteSpeedFile("2");
    files.WriteHorseFile({"8", "7", "6", "5", "4", "3", "2", "1"}, "Other");
    EXPECT_EQ(files.ReadSpeedFile(), Value("2"));
    const auto horse = files.ReadHorseFile();
    EXPECT_EQ(horse[0], Value("8"));
    EXPECT_EQ(horse[8], Value("Other"));
}

}  // namespace
}  // namespace tessaro
