// Every way the settings and the licence files can fail, each with the exact
// message the user is given and with every file in the folder compared byte for
// byte before and after: a failure changes no file, except that a save refused
// at speed.dat has already put horse.dat in place (the two files are replaced
// one after the other).
//
// Each row starts from the program as it starts (GameRig, not yet loaded) in a
// folder of its own. Loading goes through the frame, whose start-up reports the
// error in a message box and ends the program; the licence gate goes through the
// program's start; a step delay that is not a number goes through
// StepDelaySeconds and through the race window's Start Race; saving goes through
// the setup window's button, which reports the error and keeps the program going.
//
// No error of a row crosses Qt's own code: each is caught at the boundary of the
// handler or start-up step it is thrown in, never by the application's last
// guard, and none comes out of a signal that Qt delivered.
#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game_rig.h"
#include "platform/system/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/program.h"
#include "race/form1.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "setup/frm_setup.h"
#include "shell/frm_agree.h"
#include "shell/startup.h"

namespace tessaro {
namespace {

const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

// What the system says of a path through a file as if it were a folder.
#ifdef _WIN32
const std::string kNotAFolder = "No such file or directory";
#else
const std::string kNotAFolder = "Not a directory";
#endif

namespace fs = std::filesystem;
using testing::GameRig;

// Every entry of the folder by name: a file's bytes, or a mark for a folder.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        entries[name] = entry.is_directory() ? std::string("<folder>")
                                             : std::string(std::istreambuf_iterator<char>(in), {});
    }
    return entries;
}

// What the user is told of an error thrown by `action`. The error's own text is
// the same, byte for byte, for every row here (all of it ASCII).
std::vector<std::string> Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        const std::string shown = RunTimeErrorText(error).toStdString();
        EXPECT_EQ(error.what(), shown);
        return {shown};
    }
    return {};
}

std::vector<std::string> Shown(const GameRig& rig) {
    std::vector<std::string> texts;
    for (const QString& text : rig.test.messages) {
        texts.push_back(text.toStdString());
    }
    return texts;
}

const OddsTexts kNewOdds = {"9", "8", "7", "6", "5", "4", "3", "2"};

// Loads, then saves the given values as the operator does, in the setup window.
std::vector<std::string> Save(GameRig& rig, const OddsTexts& odds, const std::string& track,
                              const std::string& delay) {
    EXPECT_TRUE(rig.Load());
    ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
    frmSetUp* setup = rig.frame->Find<frmSetUp>();
    EXPECT_NE(setup, nullptr);
    if (setup == nullptr) {
        return {};
    }
    for (int k = 0; k < kHorses; ++k) {
        ControlNamed<QLineEdit>(setup, Indexed("Text1", k))
            ->setText(QString::fromStdString(odds[k]));
    }
    ControlNamed<QLineEdit>(setup, "Text2")->setText(QString::fromStdString(track));
    ControlNamed<QLineEdit>(setup, "Text3")->setText(QString::fromStdString(delay));
    QTest::mouseClick(ControlNamed<QPushButton>(setup, "Command1"), Qt::LeftButton);
    return Shown(rig);
}

// Starts the program from the licence gate; `accept` answers it with "I accept"
// and "Next >".
std::vector<std::string> StartAtTheGate(GameRig& rig, bool accept) {
    ChaChaGenerator generator(ChaChaGenerator::Key{1});
    Services services{rig.test.program, rig.settings, rig.settingsFiles,    rig.agreementFiles,
                      rig.clock,        generator,    rig.system.Services()};
    Startup startup(services);
    const bool started = rig.test.program.Run([&] { startup.Start(); });
    if (accept && started && startup.Gate() != nullptr) {
        ControlNamed<QRadioButton>(startup.Gate(), "Option1")->click();
        QTest::mouseClick(ControlNamed<QPushButton>(startup.Gate(), "Command1"), Qt::LeftButton);
    }
    testing::SettleEvents();
    return Shown(rig);
}

std::vector<std::string> Load(GameRig& rig) {
    EXPECT_FALSE(rig.Load());
    return Shown(rig);
}

void MarkReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

constexpr char kNothingSaved[] = "\n\nNothing was saved. Your entries are still in the window.";
constexpr char kRefused[] =
    ": a value with a comma, with blanks at either end or starting with a double quote cannot "
    "also hold a double quote\n\nNothing was saved. Your entries are still in the window.";

struct FailureCase {
    const char* name;
    std::function<void(GameRig&)> arrange;
    std::function<std::vector<std::string>(GameRig&)> act;
    std::string message;  // "$DIR" stands for the settings folder
    bool ends;            // the program ends after the message
    // Files that were replaced all the same, with what they hold afterwards.
    std::map<std::string, std::string> replaced = {};
};

TEST(SettingsFailureTest, EachFailureGivesItsMessageAndChangesNoSavedFile) {
    const auto remove = [](const char* name) {
        return [name](GameRig& rig) { fs::remove(rig.dir / name); };
    };
    const auto write = [](const char* name, const char* bytes) {
        return [name, bytes](GameRig& rig) { rig.dir.Write(name, bytes); };
    };
    const auto readOnly = [](const char* name) {
        return [name](GameRig& rig) { MarkReadOnly(rig.dir / name); };
    };
    const auto nothing = [](GameRig&) {};
    const auto gate = [](bool accept) {
        return [accept](GameRig& rig) { return StartAtTheGate(rig, accept); };
    };
    const auto save = [](const OddsTexts& odds, const char* track, const char* delay) {
        return [=](GameRig& rig) { return Save(rig, odds, track, delay); };
    };
    OddsTexts oddsWithQuotes = kNewOdds;
    oddsWithQuotes[7] = "\"1\",2";
    const auto stepDelay = [](GameRig& rig) {
        EXPECT_TRUE(rig.Load());
        return Raised([&] { StepDelaySeconds(rig.settings.StepDelay); });
    };
    const auto startRace = [](GameRig& rig) {
        EXPECT_TRUE(rig.Load());
        Form1* form = rig.OpenRace();
        EXPECT_NE(form, nullptr);
        if (form != nullptr) {
            ControlNamed<QPushButton>(form, "Command1")->click();
            EXPECT_FALSE(form->Racing());
        }
        return Shown(rig);
    };
    const std::string notANumber =
        "Horse Speed: \"fast\" is not a number of seconds (for example .05)";

    const std::vector<FailureCase> cases = {
        {"horse.dat missing", remove("horse.dat"), Load, "File not found: $DIR/horse.dat", true},
        {"speed.dat missing", remove("speed.dat"), Load, "File not found: $DIR/speed.dat", true},
        {"horse.dat empty", write("horse.dat", ""), Load, "Input past end of file: $DIR/horse.dat",
         true},
        {"speed.dat empty", write("speed.dat", ""), Load, "Input past end of file: $DIR/speed.dat",
         true},
        {"horse.dat without its track name",
         write("horse.dat", "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n"), Load,
         "Input past end of file: $DIR/horse.dat", true},
        {"horse.dat with eight values on one line", write("horse.dat", "9,8,7,6,5,4,3,2\r\n"), Load,
         "Input past end of file: $DIR/horse.dat", true},
        {"speed.dat a folder",
         [](GameRig& rig) {
             fs::remove(rig.dir / "speed.dat");
             fs::create_directory(rig.dir / "speed.dat");
         },
         Load, "File cannot be opened for reading: $DIR/speed.dat (not an ordinary file)", true},
        {"step delay not a number", write("speed.dat", "fast\r\n"), stepDelay, notANumber, false},
        {"step delay not a number, Start Race", write("speed.dat", "fast\r\n"), startRace,
         notANumber, false},
        {"horse.dat read-only", readOnly("horse.dat"), save(kNewOdds, "Downs", "1"),
         std::string("File cannot be opened for writing: $DIR/horse.dat (the file is read-only)") +
             kNothingSaved,
         false},
        {"speed.dat read-only",
         readOnly("speed.dat"),
         save(kNewOdds, "Downs", "1"),
         "File cannot be opened for writing: $DIR/speed.dat (the file is read-only)\n\nThe odds "
         "and the track name were saved; the horse speed was not. Your entries are still in the "
         "window.",
         false,
         {{"horse.dat", "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\nDowns\r\n"}}},
        {"both files read-only",
         [](GameRig& rig) {
             MarkReadOnly(rig.dir / "horse.dat");
             MarkReadOnly(rig.dir / "speed.dat");
         },
         save(kNewOdds, "Downs", "1"),
         std::string("File cannot be opened for writing: $DIR/horse.dat (the file is read-only)") +
             kNothingSaved,
         false},
        // A folder marked read-only does not stop root, so the folder is a file here;
        // the window cannot open on such a folder, so this row saves directly.
        {"settings folder is a file", nothing,
         [](GameRig& rig) {
             EXPECT_TRUE(rig.Load());
             SettingsFiles files(rig.files, rig.dir / "horse.dat");
             return Raised([&] { files.SaveRaceSettings(rig.settings, kNewOdds, "Downs", "1"); });
         },
         "File cannot be opened for writing: $DIR/horse.dat" + kSeparator + "horse.dat (" +
             kNotAFolder + ")",
         false},
        {"odds with a comma and quotes", nothing, save(oddsWithQuotes, "Downs", "1"),
         std::string("Odds entry 8") + kRefused, false},
        {"track name with quotes and a comma", nothing, save(kNewOdds, "\"Downs\" Park, East", "1"),
         std::string("Race Track Name") + kRefused, false},
        {"track name with a blank in front and a quote", nothing,
         save(kNewOdds, " O\"Brien Downs", "1"), std::string("Race Track Name") + kRefused, false},
        {"step delay not a number, saved", nothing, save(kNewOdds, "Downs", "fast"),
         notANumber + kNothingSaved, false},
        {"step delay in quotes, saved", nothing, save(kNewOdds, "Downs", "\".05\""),
         std::string("Horse Speed: \"\".05\"\" is not a number of seconds (for example .05)") +
             kNothingSaved,
         false},
        {"horse.dat missing when the setup window opens",
         [](GameRig& rig) {
             EXPECT_TRUE(rig.Load());
             fs::remove(rig.dir / "horse.dat");
         },
         [](GameRig& rig) {
             // The menu item chosen; its handler's boundary reports the error.
             ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
             return Shown(rig);
         },
         "File not found: $DIR/horse.dat", true},
        {"agree.dat missing", remove("agree.dat"), gate(false), "File not found: $DIR/agree.dat",
         true},
        {"agree.dat empty", write("agree.dat", ""), gate(false),
         "Input past end of file: $DIR/agree.dat", true},
        {"license.txt missing", remove("license.txt"), gate(false),
         "File not found: $DIR/license.txt", true},
        {"agree.dat read-only, accepting", readOnly("agree.dat"), gate(true),
         "File cannot be opened for writing: $DIR/agree.dat (the file is read-only)", true},
        // Values far longer than any real one: refused, never read or written in part.
        {"horse.dat with a track name far too long",
         [](GameRig& rig) {
             rig.dir.Write("horse.dat", "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n" +
                                            std::string(70000, 'x') + "\r\n");
         },
         Load, "Value too long: $DIR/horse.dat (over 65536 bytes)", true},
        {"license.txt with a line far too long",
         [](GameRig& rig) { rig.dir.Write("license.txt", std::string(70000, 'x')); }, gate(false),
         "Line too long: $DIR/license.txt (over 65536 bytes)", true},
        {"license.txt of far too many lines (lone CRs)",
         [](GameRig& rig) { rig.dir.Write("license.txt", std::string(600'000, '\r')); },
         gate(false), "File too long: $DIR/license.txt (over 262144 bytes)", true},
        {"track name far too long, saved", nothing,
         [](GameRig& rig) { return Save(rig, kNewOdds, std::string(70000, 'x'), "1"); },
         std::string("Race Track Name: a value may be at most 65536 bytes long") + kNothingSaved,
         false},
        {"step delay far too long and not a number, saved", nothing,
         [](GameRig& rig) { return Save(rig, kNewOdds, "Downs", std::string(1 << 20, 'x')); },
         "Horse Speed: \"" + std::string(60, 'x') +
             "...\" is not a number of seconds (for example .05)" + kNothingSaved,
         false},
    };

    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig(nullptr, /*load=*/false);
        rig.dir.Write("agree.dat", "no\r\n");
        rig.dir.Write("license.txt", "Terms\r\n");
        c.arrange(rig);
        const auto before = Snapshot(rig.dir.path());
        const int pastTheBoundary = testing::TheApplication().ErrorsPastTheBoundary();

        std::vector<std::string> messages;
        EXPECT_NO_THROW(messages = c.act(rig)) << "an error came out of Qt's code";
        EXPECT_EQ(testing::TheApplication().ErrorsPastTheBoundary(), pastTheBoundary)
            << "an error reached the application's last guard";

        std::string expected = c.message;
        if (const std::size_t dir = expected.find("$DIR/"); dir != std::string::npos) {
            expected.replace(dir, 5, (rig.dir.path() / "").string());
        }
        EXPECT_EQ(messages, std::vector<std::string>{expected});
        EXPECT_EQ(rig.test.program.Ending(), c.ends);
        if (c.ends) {
            EXPECT_NE(rig.test.program.ExitStatus(), 0);
        }
        const auto after = Snapshot(rig.dir.path());
        ASSERT_EQ(before.size(), after.size()) << "a file was added or removed";
        for (const auto& [name, bytes] : before) {
            const auto replaced = c.replaced.find(name);
            EXPECT_EQ(after.at(name), replaced == c.replaced.end() ? bytes : replaced->second)
                << name;
        }
    }
}

// Values with commas and quotes that the writer accepts: the line it writes for
// each, and that loading gives the value back.
TEST(SettingsFailureTest, CommasAndQuotesThatCanBeWrittenReadBack) {
    struct Case {
        const char* value;
        const char* line;  // as written to horse.dat, as the track name
    };
    const std::vector<Case> cases = {
        {"Downs, East", "\"Downs, East\""},
        {"The \"Quoted\" Park", "The \"Quoted\" Park"},
        {"Downs\"", "Downs\""},
        {",", "\",\""},
        {" Downs, East ", "\" Downs, East \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GameRig rig;
        SettingsFiles files(rig.files, rig.dir.path());
        files.SaveRaceSettings(rig.settings, kNewOdds, c.value, "1");
        EXPECT_EQ(rig.dir.Read("horse.dat"),
                  std::string("9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n") + c.line + "\r\n");
        RaceSettings loaded;
        files.LoadRaceSettings(loaded);
        EXPECT_EQ(loaded.TrackName.Text(), c.value);
    }
}

}  // namespace
}  // namespace tessaro
