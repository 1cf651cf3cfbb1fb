/*
 * Sets up the main frame's menu and backdrop in the constructor, and reads the settings and shows
 * the frame in Load, which must follow. Menu handlers open child windows, passing on the parts of
 * the services those windows use.
 */
#include "shell/mdi_form1.h"

#include <QApplication>

#include "info/frm_about.h"
#include "info/frm_help.h"
#include "platform/ui/program.h"
#include "race/form1.h"
#include "setup/frm_setup.h"
#include "shell/frm_welcome.h"

namespace tessaro {

MDIForm1::MDIForm1(Services& services)
    : MdiFrame(services.program, "Tessaro"), services_(services) {
    setObjectName("MDIForm1");
    SetBackdrop<frmWelcome>();
    mnuHelp = AddMenuItem("mnuHelp", "Help");
    mnuStart = AddMenuItem("mnuStart", "Start");
    mnuSetUp = AddMenuItem("mnuSetUp", "SetUp");
    mnuabout = AddMenuItem("mnuabout", "About");
    mnuExit = AddMenuItem("mnuExit", "Exit");
    Program& program = TheProgram();
    program.Connect(mnuHelp, &QAction::triggered, this, &MDIForm1::HelpClicked);
    program.Connect(mnuStart, &QAction::triggered, this, &MDIForm1::StartClicked);
    program.Connect(mnuSetUp, &QAction::triggered, this, &MDIForm1::SetUpClicked);
    program.Connect(mnuabout, &QAction::triggered, this, &MDIForm1::AboutClicked);
    program.Connect(mnuExit, &QAction::triggered, this, &MDIForm1::ExitClicked);
}

void MDIForm1::Load() {
    // Fills in place the settings object that StartClicked and SetUpClicked later hand on.
    services_.settingsFiles.LoadRaceSettings(services_.settings);
    QApplication::setApplicationName("Tessaro");
    LoadBackdrop();
}

void MDIForm1::HelpClicked() {
    // The template comes from MdiFrame; the class's using-declaration keeps the plain Load() above
    // from hiding it.
    Load<frmhelp>(TheProgram(), services_.system.shell);
}

void MDIForm1::StartClicked() {
    Load<Form1>(TheProgram(), services_.settings, services_.clock, services_.generator);
}

void MDIForm1::SetUpClicked() {
    // Making this window already changes the shared settings: its constructor takes the odds and
    // the track name from horse.dat.
    Load<frmSetUp>(TheProgram(), services_.settings, services_.settingsFiles);
}

void MDIForm1::AboutClicked() {
    Load<frmAbout>(TheProgram(), services_.system);
}

void MDIForm1::ExitClicked() {
    TheProgram().End(0);
}

}  // namespace tessaro
