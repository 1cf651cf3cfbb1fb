// The setup window: it shows what the settings files hold, stores what is typed
// so that reopening shows it again and the next race deals it, refuses what it
// cannot store, and keeps every entry when a file cannot be written.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "design_table.h"
#include "game_rig.h"
#include "platform/system/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "race/form1.h"
#include "settings/race_settings.h"
#include "settings_texts.h"
#include "setup/frm_setup.h"
#include "shell/frm_welcome.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::DesignedControl;
using testing::ExpectMatchesDesign;
using testing::GameRig;
using testing::MenuBar;
using testing::SettingsTexts;
using testing::SettleEvents;

constexpr char kOriginalHorse[] = "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n1\xbd\r\nCaf\xe9 Downs\r\n";

frmSetUp* OpenSetUp(GameRig& rig) {
    ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
    return rig.frame->Find<frmSetUp>();
}

// What the window's boxes show: the eight odds, the track name, the speed.
std::vector<QString> Entries(const frmSetUp& setup) {
    std::vector<QString> entries;
    for (const QLineEdit* box : ControlArray<QLineEdit>(setup, "Text1")) {
        entries.push_back(box->text());
    }
    entries.push_back(ControlNamed<QLineEdit>(setup, "Text2")->text());
    entries.push_back(ControlNamed<QLineEdit>(setup, "Text3")->text());
    return entries;
}

void Type(frmSetUp& setup, const std::vector<QString>& entries) {
    for (int k = 0; k < kHorses; ++k) {
        ControlNamed<QLineEdit>(setup, Indexed("Text1", k))->setText(entries[k]);
    }
    ControlNamed<QLineEdit>(setup, "Text2")->setText(entries[kHorses]);
    ControlNamed<QLineEdit>(setup, "Text3")->setText(entries[kHorses + 1]);
}

// The save as a person makes it: a click, whose errors pass the event handler's
// boundary as they would on screen.
void Save(frmSetUp& setup) {
    QTest::mouseClick(ControlNamed<QPushButton>(setup, "Command1"), Qt::LeftButton);
}

// The window as designed, with its focus order, its names for screen readers
// and its menu in the frame's menu bar while it is active.
TEST(SetUpWindowTest, TheWindowMatchesTheDesign) {
    GameRig rig;
    frmSetUp* setup = OpenSetUp(rig);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->windowTitle(), "SetUp");
    EXPECT_TRUE(GameRig::SubWindow(setup)->isMaximized()) << "over the maximised welcome screen";
    EXPECT_EQ(rig.frame->CurrentChild(), setup);
    EXPECT_EQ(MenuBar(*rig.frame), "Help Exit");
    EXPECT_DOUBLE_EQ(setup->font().pointSizeF(), 8.25);

    const FontChoice title{kMsSansSerif, 12, kBold};
    const FontChoice plain = kDefaultFont;
    const Qt::Alignment centre = Qt::AlignHCenter;
    // clang-format off
    std::vector<DesignedControl> table = {
        {"Label1",   {3720,  720, 3615, 375}, "Set Up The Odds",        title, {}, {}, centre},
        {"Text2",    {2880, 2640, 5055, 495}, {},                       plain},
        {"Label3",   {4080, 3480, 2295, 375}, "Race Track Name",        plain, {}, {}, centre},
        {"Text3",    {4440, 4200, 1095, 495}, {},                       plain},
        {"Label4",   {4560, 4920,  975, 375}, "Horse Speed",            plain, {}, {}, Qt::AlignLeft},
        {"Command1", {4320, 5880, 2175, 735}, "File SetUp Information", plain},
    };
    // clang-format on
    const int lefts[kHorses] = {2400, 3240, 3960, 4680, 5400, 6120, 6840, 7560};
    for (int k = 0; k < kHorses; ++k) {
        table.push_back({Indexed("Text1", k), {lefts[k], 1440, 495, 375}, {}, plain});
        table.push_back({Indexed("Number", k),
                         {lefts[k], 2040, 615, 495},
                         std::to_string(k + 1),
                         plain,
                         {},
                         {},
                         centre});
    }
    ExpectMatchesDesign(*setup, table);

    // The focus starts in the first odds box and Tab goes through the odds, the
    // button, the track name and the speed.
    EXPECT_EQ(setup->focusWidget(), ControlNamed<QLineEdit>(setup, Indexed("Text1", 0)));
    const auto boxes = ControlArray<QLineEdit>(setup, "Text1");
    std::vector<QWidget*> order(boxes.begin(), boxes.end());
    order.insert(order.end(), {ControlNamed<QPushButton>(setup, "Command1"),
                               ControlNamed<QLineEdit>(setup, "Text2"),
                               ControlNamed<QLineEdit>(setup, "Text3")});
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus)) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, order[i]) << "after " << order[i - 1]->objectName().toStdString();
    }

    const auto name = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)
            ->text(QAccessible::Name)
            .toStdString();
    };
    for (int k = 0; k < kHorses; ++k) {
        EXPECT_EQ(name(ControlNamed<QLineEdit>(setup, Indexed("Text1", k))),
                  "Odds entry " + std::to_string(k + 1));
    }
    EXPECT_EQ(name(ControlNamed<QLineEdit>(setup, "Text2")), "Race Track Name");
    EXPECT_EQ(name(ControlNamed<QLineEdit>(setup, "Text3")), "Horse Speed");
    EXPECT_EQ(name(ControlNamed<QPushButton>(setup, "Command1")), "File SetUp Information");
}

// The load shows the files, not what is in memory; it takes the odds and the
// track name into the settings but leaves the step delay alone.
TEST(SetUpWindowTest, TheLoadShowsTheFilesAndRefreshesOddsAndTrackOnly) {
    GameRig rig;
    rig.dir.Write("horse.dat",
                  "\"4,5\"\r\n\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n  Old Park  \r\nmore\r\n");
    rig.dir.Write("speed.dat", ".045\r\n");

    frmSetUp* setup = OpenSetUp(rig);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(Entries(*setup),
              (std::vector<QString>{"4,5", "", "7", "6", "5", "4", "3", "2", "Old Park", ".045"}));
    EXPECT_EQ(SettingsTexts(rig.settings),
              (std::vector<std::string>{"4,5", "", "7", "6", "5", "4", "3", "2", "Old Park", "0"}));
    EXPECT_TRUE(rig.test.messages.empty());

    // Code page letters show as themselves.
    ControlNamed<QAction>(setup, "mnuExit")->trigger();
    SettleEvents();
    rig.dir.Write("horse.dat", kOriginalHorse);
    setup = OpenSetUp(rig);
    EXPECT_EQ(ControlNamed<QLineEdit>(setup, Indexed("Text1", 7))->text(),
              QString::fromUtf8("1\u00bd"));
    EXPECT_EQ(ControlNamed<QLineEdit>(setup, "Text2")->text(),
              QString::fromUtf8("Caf\u00e9 Downs"));
}

// What is saved comes back on reopening as typed, the files hold it in the
// code page, and the settings take it at once. No message, and the window
// stays open.
TEST(SetUpWindowTest, SavedEntriesComeBackOnReopening) {
    struct Case {
        const char* name;
        std::vector<QString> typed;
        std::string horseFile;
        std::string speedFile;
    };
    const std::vector<Case> cases = {
        {"plain values",
         {"11", "12", "13", "14", "15", "16", "17", "18", "Northfield", ".05"},
         "11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\nNorthfield\r\n",
         ".05\r\n"},
        {"empty values, an empty speed counts as zero",
         {"", "", "", "", "", "", "", "", "", ""},
         "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
         "\r\n"},
        {"values that are not numbers, commas and quotes, code page letters",
         {"4,5", "evens", "2\"", " 3 ", "5", "6", "7", QString::fromUtf8("1\u00bd"),
          QString::fromUtf8("Caf\u00e9 Royal Downs, East \u20ac"), "1e-2"},
         "\"4,5\"\r\nevens\r\n2\"\r\n\" 3 \"\r\n5\r\n6\r\n7\r\n1\xbd\r\n"
         "\"Caf\xe9 Royal Downs, East \x80\"\r\n",
         "1e-2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        frmSetUp* setup = OpenSetUp(rig);
        Type(*setup, c.typed);
        Save(*setup);

        EXPECT_TRUE(rig.test.messages.empty());
        EXPECT_EQ(rig.frame->Find<frmSetUp>(), setup) << "the window stays open";
        EXPECT_EQ(rig.dir.Read("speed.dat"), c.speedFile);
        EXPECT_EQ(rig.dir.Read("horse.dat"), c.horseFile);
        std::vector<std::string> typed;
        for (const QString& entry : c.typed) {
            typed.push_back(Utf8ToCodePage(entry.toStdString()));
        }
        EXPECT_EQ(SettingsTexts(rig.settings), typed);

        ControlNamed<QAction>(setup, "mnuExit")->trigger();
        SettleEvents();
        setup = OpenSetUp(rig);
        EXPECT_EQ(Entries(*setup), c.typed);
    }
}

// The next race deals what was saved and waits the saved delay, also in a race
// window that was open during the save; its caption changes when it is opened
// again.
TEST(SetUpWindowTest, TheNextRaceDealsTheSavedOdds) {
    GameRig rig;
    Form1* race = rig.OpenRace();
    frmSetUp* setup = OpenSetUp(rig);
    Type(*setup, {"11", "12", "13", "14", "15", "16", "17", "18", "Northfield", ".0001"});
    Save(*setup);
    EXPECT_EQ(rig.settings.StepDelay.Text(), ".0001");

    rig.frame->Area().setActiveSubWindow(GameRig::SubWindow(race));
    ControlNamed<QPushButton>(race, "Command1")->click();
    std::vector<std::string> dealt;
    for (const QLineEdit* box : ControlArray<QLineEdit>(race, "Text1")) {
        dealt.push_back(box->text().toStdString());
    }
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<std::string>{"11", "12", "13", "14", "15", "16", "17", "18"}));
    EXPECT_EQ(race->windowTitle().toStdString(), "Caf\u00e9 Downs");
    ASSERT_EQ(rig.test.messages.size(), 2u);

    ControlNamed<QAction>(race, "mnuExit")->trigger();
    SettleEvents();
    race = rig.OpenRace();
    EXPECT_EQ(race->windowTitle(), "Northfield");
}

// Exit closes the window and saves nothing: files and settings stay as they
// were, and the welcome screen is in view again.
TEST(SetUpWindowTest, ExitDiscardsTheEntries) {
    GameRig rig;
    const std::vector<std::string> before = SettingsTexts(rig.settings);
    QPointer<frmSetUp> setup = OpenSetUp(rig);
    Type(*setup, {"1", "1", "1", "1", "1", "1", "1", "1", "Gone", "2"});
    ControlNamed<QAction>(setup, "mnuExit")->trigger();
    SettleEvents();
    EXPECT_TRUE(setup.isNull());
    EXPECT_EQ(rig.dir.Read("horse.dat"), kOriginalHorse);
    EXPECT_EQ(rig.dir.Read("speed.dat"), GameRig::kSpeedFile);
    EXPECT_EQ(SettingsTexts(rig.settings), before);
    EXPECT_EQ(rig.frame->CurrentChild(), rig.frame->Find<frmWelcome>());
    EXPECT_EQ(MenuBar(*rig.frame), "Help Start SetUp About Exit");
}

// What the window refuses or cannot write: a message naming the field or file,
// every entry left in its box, the focus on the entry at fault, and the settings
// and files as they were, but for a horse.dat that was written before speed.dat
// failed.
TEST(SetUpWindowTest, ARefusedOrFailedSaveKeepsEveryEntry) {
    const std::vector<QString> typed = {"11", "12", "13", "14",         "15",
                                        "16", "17", "18", "Northfield", ".05"};
    const std::string newHorse = "11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\nNorthfield\r\n";
    const std::string kept = "Your entries are still in the window.";
    struct Case {
        const char* name;
        int entry;  // which of the ten entries gets `value`
        QString value;
        const char* readOnly;  // a file marked read-only, or null
        std::string message;   // "$DIR" stands for the folder
        int focus;             // the entry that gets the focus, or -1
        bool horseSaved;
    };
    const std::vector<Case> cases = {
        {"a speed that is not a number", 9, "fast", nullptr,
         "Horse Speed: \"fast\" is not a number of seconds (for example .05)\n\nNothing was "
         "saved. " +
             kept,
         9, false},
        {"a speed with a comma", 9, ",05", nullptr,
         "Horse Speed: \",05\" is not a number of seconds (for example .05)\n\nNothing was "
         "saved. " +
             kept,
         9, false},
        {"odds with a comma and quotes", 3, "\"1\",2", nullptr,
         "Odds entry 4: a value with a comma, with blanks at either end or starting with a double "
         "quote cannot also hold a double quote\n\nNothing was saved. " +
             kept,
         3, false},
        {"a letter outside the code page", 8, QString::fromUtf8("\u99ac Park"), nullptr,
         "Race Track Name: The character \"\u99ac\" (U+99AC) cannot be stored in the settings "
         "files\n\nNothing "
         "was saved. " +
             kept,
         8, false},
        {"horse.dat read-only", 0, "11", "horse.dat",
         "File cannot be opened for writing: $DIR/horse.dat (the file is read-only)\n\nNothing was "
         "saved. " +
             kept,
         -1, false},
        {"speed.dat read-only", 0, "11", "speed.dat",
         "File cannot be opened for writing: $DIR/speed.dat (the file is read-only)\n\nThe odds "
         "and the track name were saved; the horse speed was not. " +
             kept,
         -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        if (c.readOnly != nullptr) {
            fs::permissions(rig.dir / c.readOnly, fs::perms::owner_read | fs::perms::group_read);
        }
        const std::vector<std::string> before = SettingsTexts(rig.settings);
        frmSetUp* setup = OpenSetUp(rig);
        std::vector<QString> entries = typed;
        entries[c.entry] = c.value;
        Type(*setup, entries);
        Save(*setup);

        std::string expected = c.message;
        if (const std::size_t dir = expected.find("$DIR/"); dir != std::string::npos) {
            expected.replace(dir, 5, (rig.dir.path() / "").string());
        }
        ASSERT_EQ(rig.test.messages.size(), 1u);
        EXPECT_EQ(rig.test.messages[0].toStdString(), expected);
        EXPECT_FALSE(rig.test.program.Ending());
        EXPECT_EQ(rig.frame->Find<frmSetUp>(), setup);
        EXPECT_EQ(Entries(*setup), entries);
        if (c.focus >= 0) {
            const QLineEdit* box = c.focus < kHorses
                                       ? ControlNamed<QLineEdit>(setup, Indexed("Text1", c.focus))
                                   : c.focus == kHorses ? ControlNamed<QLineEdit>(setup, "Text2")
                                                        : ControlNamed<QLineEdit>(setup, "Text3");
            EXPECT_EQ(setup->focusWidget(), box);
            EXPECT_EQ(box->selectedText(), box->text());
        }
        EXPECT_EQ(rig.dir.Read("horse.dat"), c.horseSaved ? newHorse : kOriginalHorse);
        EXPECT_EQ(rig.dir.Read("speed.dat"), GameRig::kSpeedFile);
        std::vector<std::string> now = before;
        if (c.horseSaved) {
            std::copy_n(std::vector<std::string>{"11", "12", "13", "14", "15", "16", "17", "18",
                                                 "Northfield"}
                            .begin(),
                        kHorses + 1, now.begin());
        }
        EXPECT_EQ(SettingsTexts(rig.settings), now);
        EXPECT_EQ(rig.dir.EntryCount(), 2u) << "no temporary file left behind";

        // Once the file is writable again, the same entries save.
        if (c.readOnly != nullptr) {
            fs::permissions(rig.dir / c.readOnly, fs::perms::owner_write, fs::perm_options::add);
            Save(*setup);
            EXPECT_EQ(rig.test.messages.size(), 1u);
            EXPECT_EQ(rig.dir.Read("horse.dat"), newHorse);
            EXPECT_EQ(rig.dir.Read("speed.dat"), ".05\r\n");
        }
    }
}

}  // namespace
}  // namespace tessaro
