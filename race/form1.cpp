#include "race/form1.h"

#include <QScopeGuard>
#include <algorithm>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/ui/colours.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/program.h"
#include "settings/field_errors.h"

namespace tessaro {
namespace {

constexpr SystemColour kButtonText = SystemColour::ButtonText;

// One lane: its picture's top, and its number label with the label's colours.
struct Lane {
    int pictureTop;
    TwipsRect label;
    Colour background;
    Colour text;
};

// clang-format off
const std::array<Lane, kHorses> kLanes{{
    // picture top   number label: left top width height   background     text
    {    0,          { 120,  120, 375, 495},               kWhite,        kButtonText},
    {  840,          {  45,  960, 540, 615},               kCyan,         kButtonText},
    { 1680,          {  50, 1800, 495, 615},               kLightYellow,  kRed},
    { 2640,          {  50, 2760, 495, 615},               kBlue,         kButtonText},
    { 3480,          {  50, 3600, 495, 615},               kPink,         kBlue},
    { 4320,          {  50, 4560, 495, 615},               kRed,          kButtonText},
    { 5160,          {  50, 5400, 495, 615},               kLightGreen,   kButtonText},
    { 6000,          {  50, 6240, 495, 615},               kMagenta,      kWhite},
}};
// clang-format on

constexpr int kPictureWidth = 1440;
constexpr int kPictureHeight = 855;
constexpr int kFinishX = 11280;
constexpr int kFinishBottom = 6840;
// The bottom row: number labels at y 6840 and odds boxes at y 7440, one column
// per horse n at x = 3840 + 600 * (n - 1).
constexpr int kRowLeft = 3840;
constexpr int kRowStep = 600;
constexpr int kRowNumberTop = 6840;
constexpr int kOddsBoxTop = 7440;

constexpr FontChoice kNumberFont{kMsSansSerif, 24, kRegular};
constexpr FontChoice kSmallFont{kMsSansSerif, 8.25, kRegular};

QString Number(int horse) {
    return QString::number(horse);
}

}  // namespace

Form1::Form1(Program& program, const RaceSettings& settings, Clock& clock, Generator& generator)
    : MdiChild({.opensMaximised = true,
                .controlBox = true,
                .fixedSize = std::nullopt,
                .designedSize = std::nullopt,
                .backdrop = false}),
      program_(program),
      settings_(settings),
      engine_(settings, *this, pump_, clock, generator) {
    setObjectName("Form1");
    setFont(MakeFont({kMsSansSerif, 12, kBold}));
    SetColours(*this, kWhite, kButtonText);

    for (int k = 0; k < kHorses; ++k) {
        const Lane& lane = kLanes[k];
        AddLabel(*this, Indexed("LaneNumber", k), Number(k + 1), lane.label,
                 {.align = Align::Centre,
                  .background = lane.background,
                  .text = lane.text,
                  .font = kNumberFont});
        Image1[k] =
            AddImage(*this, Indexed("Image1", k), QString(":/images/horse%1.jpg").arg(k + 1),
                     QString("Horse %1").arg(k + 1),
                     {kStartLeft, lane.pictureTop, kPictureWidth, kPictureHeight});
    }
    AddRectangle(*this, "LaneNumberFrame", "Frame of lane number 1", {50, 120, 550, 615});

    for (int k = 0; k < kHorses; ++k) {
        const int left = kRowLeft + kRowStep * k;
        const Colour background = k == 2 ? kYellow : kLanes[k].background;
        AddLabel(*this, Indexed("RowNumber", k), Number(k + 1), {left, kRowNumberTop, 495, 615},
                 {.align = Align::Centre,
                  .background = background,
                  .text = kLanes[k].text,
                  .font = kNumberFont});
    }
    AddRectangle(*this, "RowNumberFrame", "Frame of row number 1", {3800, 6840, 555, 615});

    const LabelStyle onWhite{Align::Left, kWhite, kButtonText, std::nullopt};
    // clang-format off
    //                          name              caption               left  top   width height
    AddLabel(*this,             "ToOne",          "To 1",              {8880, 7440,  735, 375}, onWhite);
    AddLabel(*this,             "PaysWinnerOnly", "Pays  Winner Only", {2640, 6840,  855, 975}, onWhite);
    Command1 = AddButton(*this, "Command1",       "Start Race",        {1320, 6960,  975, 735}, kSmallFont);
    // clang-format on
    for (int k = 0; k < kHorses; ++k) {
        Text1[k] = AddTextBox(*this, Indexed("Text1", k), QString("Odds of horse %1").arg(k + 1),
                              {kRowLeft + kRowStep * k, kOddsBoxTop, 495, 375}, kSmallFont);
    }
    // Drawn last, so it stays in sight as the horses cross it.
    AddLine(*this, "FinishLine", "Finishing line", kFinishX, 0, kFinishX, kFinishBottom, kRed);

    // The tab order: the button, then the odds boxes left to right.
    std::vector<QWidget*> tabOrder{Command1};
    tabOrder.insert(tabOrder.end(), Text1.begin(), Text1.end());
    SetTabOrder(tabOrder);
    Command1->setDefault(true);

    mnuExit = AddMenuItem("mnuExit", "Exit");
    program_.Connect(mnuExit, &QAction::triggered, this, &Form1::ExitClicked);
    program_.Connect(Command1, &QPushButton::clicked, this, &Form1::StartRaceClicked);
    // The program's end stops a race at once.
    program_.Connect(&program, &Program::ending, this, [this] { engine_.Stop(); });

    // The load: the odds in list order, and the track's name as the caption.
    for (int k = 0; k < kHorses; ++k) {
        ShowOdds(k, settings_.Odds[k].Text());
    }
    setWindowTitle(QString::fromStdString(CodePageToUtf8(settings_.TrackName.Text())));
}

Form1::~Form1() = default;

void Form1::ShowOdds(int box, std::string_view text) {
    Text1.at(box)->setText(QString::fromStdString(CodePageToUtf8(text)));
}

int Form1::LaneLeft(int lane) const {
    return TwipsGeometry(*Image1.at(lane)).left;
}

void Form1::SetLaneLeft(int lane, int left) {
    SetTwipsLeft(*Image1.at(lane), left);
}

void Form1::Unloading() noexcept {
    engine_.Stop();
}

std::optional<TwipsRect> Form1::FitExtent() const {
    int right = 0;
    int bottom = 0;
    for (const QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (std::find(Image1.begin(), Image1.end(), control) != Image1.end()) {
            continue;  // the pictures move: they count below, where they can go
        }
        const TwipsRect place = TwipsGeometry(*control);
        right = std::max(right, place.left + place.width);
        bottom = std::max(bottom, place.top + place.height);
    }
    // A horse wins from one move past the last place short of the winning
    // position at most.
    const int farthest = kWinningLeft - 1 + kMoveUnit * kMoveUnits;
    right = std::max(right, farthest + kPictureWidth);
    bottom = std::max(bottom, kLanes.back().pictureTop + kPictureHeight);
    return TwipsRect{0, 0, right, bottom};
}

void Form1::ShowOddsBoxes(bool visible) {
    for (QLineEdit* box : Text1) {
        box->setVisible(visible);
    }
}

void Form1::StartRaceClicked() {
    // The race passes window events on while it runs, so a second click lands
    // here during a race: it does nothing.
    if (racing_ || engine_.Stopping()) {
        return;
    }
    racing_ = true;
    const auto raceOver = qScopeGuard([this] { racing_ = false; });
    try {
        RunOneRace();
    } catch (const TypeMismatchError& error) {
        // A step delay that is not a number: say so; the window stays usable.
        if (!engine_.Stopping()) {
            program_.ShowMessage(RunTimeErrorText(error));
        }
    }
}

void Form1::RunOneRace() {
    // A pace that is not a number stops the race before the bets are called.
    CheckStepDelay(settings_.StepDelay);

    program_.ShowMessage("Last Call for Bets!");
    if (engine_.Stopping()) {
        return;
    }
    ShowOddsBoxes(false);
    if (!engine_.DealOdds()) {
        return;
    }
    pump_.Dispatch();
    if (engine_.Stopping()) {
        return;
    }
    const std::optional<int> winner = engine_.RunRace();
    if (!winner || engine_.Stopping()) {
        return;  // no result: the boxes stay hidden and the horses where they stand
    }
    ShowOddsBoxes(true);
    // The number is written with a leading blank for its sign.
    program_.ShowMessage(QString("The winner is  %1").arg(*winner + 1));
    if (engine_.Stopping()) {
        return;
    }
    for (int k = 0; k < kHorses; ++k) {
        SetLaneLeft(k, kStartLeft);
    }
}

void Form1::ExitClicked() {
    Frame().LoadBackdrop();
    Unload();
}

}  // namespace tessaro
