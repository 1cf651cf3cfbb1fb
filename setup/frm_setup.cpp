#include "setup/frm_setup.h"

#include <vector>

#include "info/frm_help.h"
#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/program.h"
#include "settings/field_errors.h"

namespace tessaro {

namespace {

// The odds boxes' left edges: 840 apart for the first two, 720 for the rest.
constexpr std::array<int, kHorses> kOddsLeft{2400, 3240, 3960, 4680, 5400, 6120, 6840, 7560};
constexpr int kOddsTop = 1440;
constexpr int kNumberTop = 2040;

constexpr char kEntriesKept[] = "Your entries are still in the window.";

QString Shown(const Value& value) {
    return QString::fromStdString(CodePageToUtf8(value.Text()));
}

// A box's text in the files' code page. Throws FieldError naming the field when
// the text holds a character the code page cannot hold.
std::string Typed(const QLineEdit& box, const std::string& field) {
    return FieldText(box.text().toStdString(), field);
}

}  // namespace

frmSetUp::frmSetUp(Program& program, RaceSettings& settings, SettingsFiles& files)
    : MdiChild({.opensMaximised = false,
                .controlBox = true,
                .fixedSize = std::nullopt,
                .designedSize = std::nullopt,
                .backdrop = false}),
      program_(program),
      settings_(settings),
      files_(files) {
    setObjectName("frmSetUp");
    setWindowTitle("SetUp");
    setFont(MakeFont(kDefaultFont));
    SetColours(*this, SystemColour::ButtonFace, SystemColour::ButtonText);

    LabelStyle centred;
    centred.align = Align::Centre;
    // clang-format off
    //                           name                   caption                   left  top   width height
    Label1   = AddLabel(*this,   "Label1",              "Set Up The Odds",        {3720,  720, 3615, 375},
                        {.align = Align::Centre, .font = FontChoice{kMsSansSerif, 12, kBold}});
    for (int k = 0; k < kHorses; ++k) {
        Text1[k] = AddTextBox(*this, Indexed("Text1", k),  QString::fromStdString(OddsFieldName(k)),
                                                                                  {kOddsLeft[k], kOddsTop,   495, 375});
        AddLabel(*this,          Indexed("Number", k),  QString::number(k + 1),   {kOddsLeft[k], kNumberTop, 615, 495}, centred);
    }
    Text2    = AddTextBox(*this, "Text2",               kTrackNameField,          {2880, 2640, 5055, 495});
    Label3   = AddLabel(*this,   "Label3",              "Race Track Name",        {4080, 3480, 2295, 375}, centred);
    Text3    = AddTextBox(*this, "Text3",               kStepDelayField,          {4440, 4200, 1095, 495});
    Label4   = AddLabel(*this,   "Label4",              "Horse Speed",            {4560, 4920,  975, 375}, {});
    Command1 = AddButton(*this,  "Command1",            "File SetUp Information", {4320, 5880, 2175, 735});
    // clang-format on

    // The tab order: the odds boxes, the button, the track name, the speed.
    std::vector<QWidget*> tabOrder(Text1.begin(), Text1.end());
    tabOrder.insert(tabOrder.end(), {Command1, Text2, Text3});
    SetTabOrder(tabOrder);

    mnuhelp = AddMenuItem("mnuhelp", "Help");
    mnuExit = AddMenuItem("mnuExit", "Exit");
    program_.Connect(mnuhelp, &QAction::triggered, this,
                     [this] { Frame().Load<frmHelp1>(program_); });
    program_.Connect(mnuExit, &QAction::triggered, this, &frmSetUp::ExitClicked);
    program_.Connect(Command1, &QPushButton::clicked, this, &frmSetUp::SaveClicked);

    // The load: what the files hold, not what is in memory.
    const std::array<Value, kHorses + 1> horse = files_.ReadHorseFile();
    for (int k = 0; k < kHorses; ++k) {
        Text1[k]->setText(Shown(horse[k]));
        settings_.Odds[k] = horse[k];
    }
    Text2->setText(Shown(horse[kHorses]));
    settings_.TrackName = horse[kHorses];
    Text3->setText(Shown(files_.ReadSpeedFile()));
}

void frmSetUp::SaveClicked() {
    OddsTexts odds;
    std::string trackName;
    std::string delay;
    try {
        for (int k = 0; k < kHorses; ++k) {
            odds[k] = Typed(*Text1[k], OddsFieldName(k));
        }
        trackName = Typed(*Text2, kTrackNameField);
        delay = Typed(*Text3, kStepDelayField);
        // A pace that is not a number would stop every race: refuse it here.
        CheckStepDelay(Value(delay));
        files_.SaveRaceSettings(settings_, odds, trackName, delay);
    } catch (const FieldError& error) {
        program_.ShowMessage(RunTimeErrorText(error) + "\n\nNothing was saved. " + kEntriesKept);
        FocusField(error.field());
    } catch (const RuntimeError& error) {
        // A file that cannot be written: the program goes on with the entries in
        // place, so the operator can free the file and save again.
        const bool horseFileSaved = error.path() == files_.SpeedFilePath();
        program_.ShowMessage(RunTimeErrorText(error) + "\n\n" +
                             (horseFileSaved ? "The odds and the track name were saved; "
                                               "the horse speed was not. "
                                             : "Nothing was saved. ") +
                             kEntriesKept);
    }
}

void frmSetUp::FocusField(const std::string& field) {
    QLineEdit* box = field == kTrackNameField ? Text2 : field == kStepDelayField ? Text3 : nullptr;
    for (int k = 0; k < kHorses && box == nullptr; ++k) {
        if (field == OddsFieldName(k)) {
            box = Text1[k];
        }
    }
    if (box != nullptr) {
        box->setFocus();
        box->selectAll();
    }
}

void frmSetUp::ExitClicked() {
    Unload();
}

}  // namespace tessaro
