#pragma once

#include <QAction>

#include "platform/ui/mdi_frame.h"
#include "shell/services.h"

namespace tessaro {

// The main frame: every window but the licence agreement opens inside it, and
// its menu is the program's way around.
class MDIForm1 final : public MdiFrame {
    Q_OBJECT

  public:
    // The frame fills the services' settings from the settings files when it
    // loads, and hands the services on to the windows it opens. Its backdrop is
    // the welcome screen.
    explicit MDIForm1(Services& services);

    // The start-up: reads the race settings, sets the application title and shows
    // the welcome screen, which brings the frame itself on screen. Throws the
    // settings files' run-time errors; then nothing has been shown.
    void Load();
    using MdiFrame::Load;

  private:
    // The controls, as in the window's table.
    QAction* mnuHelp = nullptr;
    QAction* mnuStart = nullptr;
    QAction* mnuSetUp = nullptr;
    QAction* mnuabout = nullptr;
    QAction* mnuExit = nullptr;

    void HelpClicked();
    void StartClicked();
    void SetUpClicked();
    void AboutClicked();
    void ExitClicked();

    Services& services_;
};

}  // namespace tessaro
