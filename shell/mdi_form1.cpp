#include "shell/mdi_form1.h"

#include <QApplication>

#include "info/frm_about.h"
#include "info/frm_help.h"
#include "platform/ui/program.h"
#include "race/form1.h"
#include "settings/settings_files.h"
#include "setup/frm_setup.h"
#include "shell/frm_welcome.h"

namespace tessaro {

MDIForm1::MDIForm1(Program& program, RaceSettings& settings, TextFileSlot& files,
                   std::filesystem::path directory, Clock& clock, Generator& generator,
                   SystemServices system)
    : MdiFrame(program, "Tessaro"),
      settings_(settings),
      files_(files),
      directory_(std::move(directory)),
      clock_(clock),
      generator_(generator),
      system_(system) {
    setObjectName("MDIForm1");
    mnuHelp = AddMenuItem("mnuHelp", "Help");
    mnuStart = AddMenuItem("mnuStart", "Start");
    mnuSetUp = AddMenuItem("mnuSetUp", "SetUp");
    mnuabout = AddMenuItem("mnuabout", "About");
    mnuExit = AddMenuItem("mnuExit", "Exit");
    connect(mnuHelp, &QAction::triggered, this, &MDIForm1::HelpClicked);
    connect(mnuStart, &QAction::triggered, this, &MDIForm1::StartClicked);
    connect(mnuSetUp, &QAction::triggered, this, &MDIForm1::SetUpClicked);
    connect(mnuabout, &QAction::triggered, this, &MDIForm1::AboutClicked);
    connect(mnuExit, &QAction::triggered, this, &MDIForm1::ExitClicked);
}

void MDIForm1::Load() {
    SettingsFiles(files_, directory_).LoadRaceSettings(settings_);
    QApplication::setApplicationName("Tessaro");
    LoadBackdrop();
}

void MDIForm1::LoadBackdrop() {
    Load<frmWelcome>();
    if (!isVisible()) {
        showMaximized();
    }
}

void MDIForm1::UnloadBackdrop() {
    Unload<frmWelcome>();
}

void MDIForm1::HelpClicked() {
    Load<frmhelp>(system_.shell);
}

void MDIForm1::StartClicked() {
    Load<Form1>(TheProgram(), *this, settings_, clock_, generator_);
}

void MDIForm1::SetUpClicked() {
    Load<frmSetUp>(TheProgram(), settings_, files_, directory_);
}

void MDIForm1::AboutClicked() {
    Load<frmAbout>(*this, TheProgram(), system_);
}

void MDIForm1::ExitClicked() {
    TheProgram().End(0);
}

}  // namespace tessaro
