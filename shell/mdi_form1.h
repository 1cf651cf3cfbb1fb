#pragma once

#include <QAction>
#include <filesystem>

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "platform/system/system_services.h"
#include "platform/system/text_file.h"
#include "platform/ui/backdrop.h"
#include "platform/ui/mdi_frame.h"
#include "settings/race_settings.h"

namespace tessaro {

// The main frame: every window but the licence agreement opens inside it, and
// its menu is the program's way around.
class MDIForm1 final : public MdiFrame, public Backdrop {
    Q_OBJECT

  public:
    // The settings live in `directory`; the frame fills `settings` when it loads.
    // The help window and the About box reach the system through `system`.
    MDIForm1(Program& program, RaceSettings& settings, TextFileSlot& files,
             std::filesystem::path directory, Clock& clock, Generator& generator,
             SystemServices system);

    // The start-up: reads the race settings, sets the application title and shows
    // the welcome screen, which brings the frame itself on screen. Throws the
    // settings files' run-time errors; then nothing has been shown.
    void Load();
    using MdiFrame::Load;

    // The welcome screen is the frame's backdrop.
    void LoadBackdrop() override;
    void UnloadBackdrop() override;

    QAction* mnuHelp;
    QAction* mnuStart;
    QAction* mnuSetUp;
    QAction* mnuabout;
    QAction* mnuExit;

  private:
    void HelpClicked();
    void StartClicked();
    void SetUpClicked();
    void AboutClicked();
    void ExitClicked();

    RaceSettings& settings_;
    TextFileSlot& files_;
    std::filesystem::path directory_;
    Clock& clock_;
    Generator& generator_;
    SystemServices system_;
};

}  // namespace tessaro
