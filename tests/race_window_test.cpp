#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "design_table.h"
#include "game_rig.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "race/form1.h"
#include "shell/frm_welcome.h"

namespace tessaro {
namespace {

using testing::ExpectMatchesDesign;
using testing::GameRig;
using testing::SettleEvents;

const std::vector<std::string> kOddsShown = {"9", "8", "7", "6", "5", "4", "3", "1\u00bd"};

std::vector<std::string> BoxTexts(const Form1& form) {
    std::vector<std::string> texts;
    for (const QLineEdit* box : ControlArray<QLineEdit>(form, "Text1")) {
        texts.push_back(box->text().toStdString());
    }
    return texts;
}

std::vector<int> Lefts(const Form1& form) {
    std::vector<int> lefts;
    for (int lane = 0; lane < kHorses; ++lane) {
        lefts.push_back(form.LaneLeft(lane));
    }
    return lefts;
}

bool BoxesVisible(const Form1& form) {
    return std::ranges::all_of(ControlArray<QLineEdit>(form, "Text1"),
                               [](const QLineEdit* box) { return box->isVisible(); });
}

bool BoxesHidden(const Form1& form) {
    return std::ranges::none_of(ControlArray<QLineEdit>(form, "Text1"),
                                [](const QLineEdit* box) { return box->isVisible(); });
}

// Every picture at the start, 650 twips from the left, as designed.
const std::vector<int> kAtStart(kHorses, 650);

// Opening the window shows the odds in list order under the horses, the track
// name as the caption, every horse at the start, and the focus on the button.
TEST(RaceWindowTest, LoadShowsTheListAndTheTrack) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(BoxTexts(*form), kOddsShown);
    EXPECT_EQ(form->windowTitle().toStdString(), "Caf\u00e9 Downs");
    EXPECT_EQ(Lefts(*form), kAtStart);
    EXPECT_TRUE(GameRig::SubWindow(form)->isMaximized());
    EXPECT_EQ(form->focusWidget(), ControlNamed<QPushButton>(form, "Command1"));
    // The tab order: the button, then the odds boxes left to right.
    QWidget* next = ControlNamed<QPushButton>(form, "Command1");
    for (QLineEdit* box : ControlArray<QLineEdit>(form, "Text1")) {
        next = next->nextInFocusChain();
        EXPECT_EQ(next, box);
    }
    // Only the race window's menu shows while it is active.
    ASSERT_EQ(rig.frame->menuBar()->actions().size(), 1);
    EXPECT_EQ(rig.frame->menuBar()->actions()[0], ControlNamed<QAction>(form, "mnuExit"));
}

// A whole race: the bets are called with the odds still in view, the boxes are
// hidden for the deal, the winner named is the horse past the line, the boxes
// then show each odds entry once where the deal put it, and the horses stay at
// the finish until the winner's box is answered.
TEST(RaceWindowTest, AWholeRaceNamesTheHorsePastTheLineAndRevealsTheDeal) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    ControlNamed<QLineEdit>(form, Indexed("Text1", 0))
        ->setText("typed over");  // the next deal overwrites it
    for (int race = 0; race < 5; ++race) {
        SCOPED_TRACE(race);
        rig.test.messages.clear();
        int winnerBoxes = 0;
        rig.test.whileOpen = [&](const QString& text) {
            if (text == "Last Call for Bets!") {
                EXPECT_TRUE(BoxesVisible(*form));
                EXPECT_EQ(Lefts(*form), kAtStart);
                return;
            }
            ++winnerBoxes;
            const std::vector<int> lefts = Lefts(*form);
            std::vector<int> past;
            for (int lane = 0; lane < kHorses; ++lane) {
                EXPECT_EQ((lefts[lane] - 650) % 5, 0);
                if (lefts[lane] >= 9960) {
                    past.push_back(lane);
                }
            }
            ASSERT_EQ(past.size(), 1u);
            EXPECT_EQ(text.toStdString(), "The winner is  " + std::to_string(past[0] + 1));
            EXPECT_TRUE(BoxesVisible(*form));
            const auto& slot = form->Engine().OddsSlot();
            std::vector<std::string> expected(kHorses);
            for (int k = 0; k < kHorses; ++k) {
                expected[slot[k]] = kOddsShown[k];
            }
            EXPECT_EQ(BoxTexts(*form), expected);
            std::vector<std::string> shown = BoxTexts(*form);
            std::vector<std::string> entries = kOddsShown;
            std::sort(shown.begin(), shown.end());
            std::sort(entries.begin(), entries.end());
            EXPECT_EQ(shown, entries);
        };
        ControlNamed<QPushButton>(form, "Command1")->click();
        EXPECT_EQ(rig.test.messages.size(), 2u);
        EXPECT_EQ(winnerBoxes, 1);
        EXPECT_EQ(Lefts(*form), kAtStart);
        EXPECT_FALSE(form->Racing());
    }
}

// A generator that deals as the system's does, then moves every horse 5 twips in
// turn, so 2001 moves bring none of them home.
class CrawlingGenerator final : public Generator {
  public:
    double NextUniform() override {
        if (reseeds_ <= 2 * kDealRounds) {
            return deal_.NextUniform();
        }
        // A move draws its distance, then its lane.
        const bool distance = (draws_++ % 2) == 0;
        return distance ? 0.0 : (static_cast<double>(lane_++ % kHorses) + 0.5) / kHorses;
    }
    void Reseed(double) override { ++reseeds_; }

  private:
    ChaChaGenerator deal_{ChaChaGenerator::Key{9}};
    int reseeds_ = 0;
    long draws_ = 0;
    long lane_ = 0;
};

// A race that runs out of moves names no winner: the boxes stay hidden and the
// horses where they stand.
TEST(RaceWindowTest, ARaceWithoutResultLeavesBoxesHiddenAndHorsesWhereTheyStand) {
    CrawlingGenerator crawl;
    GameRig rig(&crawl);
    Form1* form = rig.OpenRace();
    ControlNamed<QPushButton>(form, "Command1")->click();
    EXPECT_EQ(rig.test.messages, std::vector<QString>{"Last Call for Bets!"});
    EXPECT_TRUE(BoxesHidden(*form));
    EXPECT_EQ(form->Engine().MovesMade(), 2001);
    const std::vector<int> lefts = Lefts(*form);
    for (const int left : lefts) {
        EXPECT_GT(left, kStartLeft);
        EXPECT_LT(left, kWinningLeft);
    }
    EXPECT_FALSE(form->Racing());
}

// A pace that is not a number is reported before the bets are called; no race
// starts and the window stays usable.
TEST(RaceWindowTest, AStepDelayThatIsNotANumberIsReportedAndNoRaceStarts) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    rig.settings.StepDelay = Value("fast");
    ControlNamed<QPushButton>(form, "Command1")->click();
    ASSERT_EQ(rig.test.messages.size(), 1u);
    EXPECT_TRUE(rig.test.messages[0].contains("Horse Speed"));
    EXPECT_TRUE(rig.test.messages[0].contains("fast"));
    EXPECT_FALSE(rig.test.program.Ending());
    EXPECT_TRUE(BoxesVisible(*form));
    EXPECT_EQ(BoxTexts(*form), kOddsShown);
    EXPECT_EQ(Lefts(*form), kAtStart);

    rig.settings.StepDelay = Value("0");
    rig.test.messages.clear();
    ControlNamed<QPushButton>(form, "Command1")->click();
    EXPECT_EQ(rig.test.messages.size(), 2u);
}

// Settings saved while the window is open change neither its caption nor its
// boxes; the next deal deals the new odds; the caption follows on reopening.
TEST(RaceWindowTest, SavedSettingsReachTheNextDealAndTheNextOpening) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    for (int k = 0; k < kHorses; ++k) {
        rig.settings.Odds[k] = Value(std::to_string(20 + k));
    }
    rig.settings.TrackName = Value("Northfield");
    EXPECT_EQ(BoxTexts(*form), kOddsShown);
    EXPECT_EQ(form->windowTitle().toStdString(), "Caf\u00e9 Downs");

    ControlNamed<QPushButton>(form, "Command1")->click();
    std::vector<std::string> shown = BoxTexts(*form);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"20", "21", "22", "23", "24", "25", "26", "27"}));
    EXPECT_EQ(form->windowTitle().toStdString(), "Caf\u00e9 Downs");

    ControlNamed<QAction>(form, "mnuExit")->trigger();
    SettleEvents();
    form = rig.OpenRace();
    EXPECT_EQ(form->windowTitle().toStdString(), "Northfield");
    EXPECT_EQ(BoxTexts(*form)[0], "20");
}

// What the user can do while a race runs, through the window events that the
// race passes on: a second start does nothing; Exit or the close box stop the
// race and close the window without another message; the frame's Exit or its
// close box end the program at once.
TEST(RaceWindowTest, InputDuringARace) {
    struct Case {
        const char* name;
        bool welcomeOpenBefore;
        std::function<void(GameRig&, Form1&)> act;
        std::vector<QString> messages;
        bool raceWindowOpen;
        bool welcomeOpenAfter;
        bool ending;
    };
    const QString kLastCall = "Last Call for Bets!";
    const std::vector<Case> cases = {
        {"Start Race again",
         true,
         [](GameRig&, Form1& form) { ControlNamed<QPushButton>(form, "Command1")->click(); },
         {kLastCall, "winner"},
         true,
         true,
         false},
        {"Start in the frame's menu",
         true,
         [](GameRig& rig, Form1&) { ControlNamed<QAction>(rig.frame, "mnuStart")->trigger(); },
         {kLastCall, "winner"},
         true,
         true,
         false},
        {"the window's Exit",
         true,
         [](GameRig&, Form1& form) { ControlNamed<QAction>(form, "mnuExit")->trigger(); },
         {kLastCall},
         false,
         true,
         false},
        {"the window's Exit loads the welcome screen",
         false,
         [](GameRig&, Form1& form) { ControlNamed<QAction>(form, "mnuExit")->trigger(); },
         {kLastCall},
         false,
         true,
         false},
        {"the close box",
         false,
         [](GameRig&, Form1& form) { GameRig::SubWindow(&form)->close(); },
         {kLastCall},
         false,
         false,
         false},
        {"the frame's Exit",
         true,
         [](GameRig& rig, Form1&) { ControlNamed<QAction>(rig.frame, "mnuExit")->trigger(); },
         {kLastCall},
         true,
         true,
         true},
        {"the frame's close box",
         true,
         [](GameRig& rig, Form1&) { rig.frame->close(); },
         {kLastCall},
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        rig.settings.StepDelay = Value(".001");
        if (!c.welcomeOpenBefore) {
            rig.frame->UnloadBackdrop();
        }
        QPointer<Form1> form = rig.OpenRace();
        ASSERT_TRUE(form);
        // Acts once, a little way into the race, from inside the race's own loop.
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!acted && form && form->Racing() && form->Engine().MovesMade() > 20) {
                acted = true;
                c.act(rig, *form);
            }
        });
        poll.start(0);
        ControlNamed<QPushButton>(form, "Command1")->click();
        poll.stop();
        EXPECT_TRUE(acted);
        ASSERT_EQ(rig.test.messages.size(), c.messages.size());
        EXPECT_EQ(rig.test.messages[0], kLastCall);
        if (c.messages.size() > 1) {
            EXPECT_TRUE(rig.test.messages[1].startsWith("The winner is  "));
        }
        EXPECT_EQ(rig.test.program.Ending(), c.ending);
        if (c.ending) {
            EXPECT_EQ(rig.test.program.ExitStatus(), 0);
            EXPECT_FALSE(rig.frame->isVisible());
        }
        SettleEvents();
        EXPECT_EQ(rig.frame->Find<Form1>() != nullptr, c.raceWindowOpen);
        EXPECT_EQ(static_cast<bool>(form), c.raceWindowOpen);  // unloaded means destroyed
        EXPECT_EQ(rig.frame->Find<frmWelcome>() != nullptr, c.welcomeOpenAfter);
        if (form) {
            EXPECT_FALSE(form->Racing());
        }
    }
}

// The window's controls against their places in twips, and their colours and
// fonts where the design gives them.
TEST(RaceWindowTest, LayoutMatchesTheDesign) {
    using enum SystemColour;
    const QColor white(255, 255, 255);
    const FontChoice number{kMsSansSerif, 24, kRegular};
    const FontChoice small{kMsSansSerif, 8.25, kRegular};
    const FontChoice window{kMsSansSerif, 12, kBold};
    GameRig rig;
    Form1* form = rig.OpenRace();
    // clang-format off
    ExpectMatchesDesign(*form, {
        {"Image1(0)",       { 650,    0, 1440, 855}},
        {"Image1(3)",       { 650, 2640, 1440, 855}},
        {"Image1(7)",       { 650, 6000, 1440, 855}},
        {"LaneNumber(0)",   { 120,  120,  375, 495}, "1", number, white,                ButtonText},
        {"LaneNumber(1)",   {  45,  960,  540, 615}, "2", number, QColor(0, 255, 255),   ButtonText},
        {"LaneNumber(2)",   {  50, 1800,  495, 615}, "3", number, QColor(255, 255, 128), QColor(255, 0, 0)},
        {"LaneNumber(4)",   {  50, 3600,  495, 615}, "5", number, QColor(255, 192, 255), QColor(0, 0, 255)},
        {"LaneNumber(7)",   {  50, 6240,  495, 615}, "8", number, QColor(255, 0, 255),   white},
        {"LaneNumberFrame", {  50,  120,  550, 615}},
        {"RowNumber(0)",    {3840, 6840,  495, 615}, "1", number, white,                 ButtonText},
        {"RowNumber(2)",    {5040, 6840,  495, 615}, "3", number, QColor(255, 255, 0),   QColor(255, 0, 0)},
        {"RowNumber(7)",    {8040, 6840,  495, 615}, "8", number, QColor(255, 0, 255),   white},
        {"RowNumberFrame",  {3800, 6840,  555, 615}},
        {"Text1(0)",        {3840, 7440,  495, 375}, {}, small, white},
        {"Text1(7)",        {8040, 7440,  495, 375}, {}, small, white},
        {"ToOne",           {8880, 7440,  735, 375}, "To 1",              window, white, ButtonText},
        {"PaysWinnerOnly",  {2640, 6840,  855, 975}, "Pays  Winner Only", window, white, ButtonText},
        {"Command1",        {1320, 6960,  975, 735}, "Start Race",        small},
    });
    // clang-format on
    const double dpi = form->logicalDpiX();
    const auto* line = form->findChild<QWidget*>("FinishLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x(), TwipsToPixels(11280, dpi));
    EXPECT_EQ(line->y(), 0);
    EXPECT_EQ(line->height(), TwipsToPixels(6840, dpi) + 1);
    EXPECT_TRUE(form->font().bold());
    EXPECT_DOUBLE_EQ(form->font().pointSizeF(), 12);
}

// Every control can be found by a screen reader, by its role and a name that
// says what it is.
TEST(RaceWindowTest, EveryControlHasARoleAndAName) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (control->parentWidget() != form) {
            continue;  // parts of a control, such as a text box's buttons
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << control->objectName().toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
            << control->objectName().toStdString();
        EXPECT_NE(accessible->role(), QAccessible::NoRole) << control->objectName().toStdString();
        EXPECT_NE(accessible->role(), QAccessible::Client) << control->objectName().toStdString();
    }
    const auto name = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    EXPECT_EQ(name(ControlNamed<QLineEdit>(form, Indexed("Text1", 2))), "Odds of horse 3");
    EXPECT_EQ(name(ControlNamed<QLabel>(form, Indexed("Image1", 7))), "Horse 8");
    EXPECT_EQ(name(ControlNamed<QPushButton>(form, "Command1")), "Start Race");
}

}  // namespace
}  // namespace tessaro
