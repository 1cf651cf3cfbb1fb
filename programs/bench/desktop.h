#pragma once

// The game on its windows inside a benchmark's process, as main wires it, on
// every system the game builds for: its settings files in a folder of their
// own, a player who answers every message box at once, and the steps the
// benchmarks take on it (the frame shown, the race window opened, a race
// started, the processor time of a paced race and of the windows standing idle).
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "platform/system/process.h"
#include "platform/system/registry.h"
#include "platform/system/text_file.h"
#include "platform/ui/desktop_shell.h"
#include "platform/ui/program.h"
#include "race/form1.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "shell/agreement.h"
#include "shell/mdi_form1.h"
#include "shell/startup.h"

namespace tessaro::bench {

// A player who answers every message box at once. Counts the winners named, so
// that a race can be told to have run to its end.
class InstantMessageBox final : public MessageBox {
  public:
    struct Log {
        int winners = 0;
        QString last;
    };

    explicit InstantMessageBox(Log& log) : log_(log) {}
    void Show(const QString& text) override;

  private:
    Log& log_;
};

// horse.dat, speed.dat and agree.dat (accepted) in a fresh temporary folder,
// removed at the end.
class DataFolder {
  public:
    DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // False when the folder or its files could not be made.
    bool Ready() const { return ready_; }

  private:
    QTemporaryDir folder_;
    std::filesystem::path path_;
    bool ready_ = false;
};

// Counts the paint events that reach widgets accepted by `watched`. Installed on
// the application, it sees a window's paints from its very first one.
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(std::function<bool(const QObject*)> watched);
    int Count() const noexcept { return count_; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    std::function<bool(const QObject*)> watched_;
    int count_ = 0;
};

// Dispatches events, waiting for them, until `done` holds or `limit` passes.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Destroys the windows that were unloaded and are waiting to go.
void FlushUnloads();

// Clicks "Start Race" from the event loop, as a player's click arrives, and
// returns when the click's handler is done: the race has run to its end, or
// was stopped.
void ClickStartRace(Form1& race);

// Opens the race window from the frame's Start menu and returns it once it has
// been painted; null when it was not within 10 s.
Form1* OpenRaceWindow(MDIForm1& frame);

// The program as main wires it, with settings files of its own and a player who
// answers the message boxes at once.
struct Desktop {
    InstantMessageBox::Log messages;
    Program program{std::make_unique<InstantMessageBox>(messages)};
    RaceSettings settings;
    TextFileSlot files;
    SystemClock clock;
    MemoryRegistry registry;
    SystemProcessStarter processes;
    ProgramShell shell;
    std::unique_ptr<ChaChaGenerator> generator;
    std::unique_ptr<SettingsFiles> settingsFiles;
    std::unique_ptr<AgreementFiles> agreementFiles;
    std::unique_ptr<Services> services;
    std::unique_ptr<Startup> startup;

    // The start-up of main: the generator and the files, then the licence gate,
    // which finds the agreement accepted and loads the frame, and with it the
    // welcome screen. False when it failed.
    bool Start(const std::filesystem::path& directory);

    MDIForm1& Frame() const { return *startup->Frame(); }
};

// Starts the program and dispatches events until the frame is on screen and the
// welcome screen has been painted: until the return of the dispatch in which the
// welcome screen got its first paint event, when the backing store is flushed.
// Says on the standard error what failed, after `tool`, and returns false.
bool ShowFrame(Desktop& desktop, const std::filesystem::path& directory, const char* tool);

// The processor time of the whole process as a share of the wall time, in
// per cent, while it dispatches events for `window` and nothing else happens.
double IdleCpuSharePct(std::chrono::milliseconds window);

// How the paced race is drawn: at the design's size, or with the frame filling
// the screen and the course fitted to it, as on a TV (then it prints the zoom
// as race_fit_zoom).
enum class Zoom { Design, FitToScreen };

// Runs a race at a step delay of .05 s in a freshly opened race window and
// measures the processor time of the process as a share of the wall time over
// `window`, starting once the deal is over and the horses have begun to move.
// Then unloads the race window, which stops the race, and waits for the
// click's handler to return. Nothing when the race did not run that long.
std::optional<double> MeasurePacedRace(Desktop& desktop, std::chrono::milliseconds window,
                                       Zoom zoom);

}  // namespace tessaro::bench
