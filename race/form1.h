#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/qt_event_pump.h"
#include "race/race_engine.h"
#include "settings/race_settings.h"

namespace tessaro {

class Program;

// The race course: eight lanes of numbered horses, the finishing line, and the
// odds boxes under the horse numbers. "Start Race" runs a race through the race
// engine and names the winner.
class Form1 final : public MdiChild, public RaceWindow {
    Q_OBJECT

  public:
    // "Exit" brings the frame's backdrop back before the window unloads itself.
    Form1(Program& program, const RaceSettings& settings, Clock& clock, Generator& generator);
    ~Form1() override;

    // The race engine's view of the window: box j shows a text, and lane k's
    // picture has a left edge in twips.
    void ShowOdds(int box, std::string_view text) override;
    int LaneLeft(int lane) const override;
    void SetLaneLeft(int lane, int left) override;

    bool Racing() const noexcept { return racing_; }
    const RaceEngine& Engine() const noexcept { return engine_; }

  protected:
    void Unloading() noexcept override;
    // The whole course: every control where the design puts it, with the
    // pictures as far right as a winner can run.
    std::optional<TwipsRect> FitExtent() const override;

  private:
    // The controls, as in the window's table.
    std::array<QLabel*, kHorses> Image1{};
    std::array<QLineEdit*, kHorses> Text1{};
    QPushButton* Command1 = nullptr;
    QAction* mnuExit = nullptr;

    void StartRaceClicked();
    void RunOneRace();
    void ExitClicked();
    void ShowOddsBoxes(bool visible);

    Program& program_;
    const RaceSettings& settings_;
    QtEventPump pump_;
    RaceEngine engine_;
    bool racing_ = false;
};

}  // namespace tessaro
