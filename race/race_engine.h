#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/system/clock.h"
#include "platform/system/event_pump.h"
#include "platform/system/generator.h"
#include "settings/race_settings.h"

namespace tessaro {

inline constexpr int kDealRounds = 20;
inline constexpr int kMoveLimit = 2001;    // moves 0 to 2000
inline constexpr int kStartLeft = 650;     // twips: left edge of a picture at the start
inline constexpr int kWinningLeft = 9960;  // twips: a left edge this far or more wins
inline constexpr int kMoveUnit = 5;        // twips: a move is 1 to 20 units
inline constexpr int kMoveUnits = 20;

// What the race needs of the race window. Box j and lane k are 0 to 7; lane k
// carries horse k + 1. Texts are in the files' code page.
class RaceWindow {
  public:
    virtual ~RaceWindow() = default;
    virtual void ShowOdds(int box, std::string_view text) = 0;
    virtual int LaneLeft(int lane) const = 0;
    virtual void SetLaneLeft(int lane, int left) = 0;
};

// The rules of a race: the deal of the odds, the moves, the pace and the finish.
// The engine reads `Odds` at each deal round and `StepDelay` at every test of
// every wait, so a save made while a race runs takes effect at once.
//
// The finish: a horse wins on the move that brings its picture's left edge to
// 9960 twips or beyond, that is its right edge 120 twips or more past the
// finishing line. Only the horse just moved is tested, so two horses never
// finish together.
class RaceEngine {
  public:
    RaceEngine(const RaceSettings& settings, RaceWindow& window, EventPump& pump, Clock& clock,
               Generator& generator);

    // One round of the deal: a uniformly random permutation, built by drawing
    // r < 8 for each slot in turn until a draw not yet dealt comes up (one more
    // draw is made and thrown away once the last slot is filled). Then odds
    // entry k is shown in box OddsSlot()[k].
    void ShuffleOdds();
    // The deal of a race: 20 rounds, each followed by one pass of the event pump.
    // False when the race was asked to stop during it.
    bool DealOdds();
    // Draws the distance of the next move (5 to 100 twips by 5), then its lane.
    void PickMove();
    // Waits the step delay, dispatching window events meanwhile. A delay of zero
    // or less returns at once without dispatching. Throws TypeMismatchError when the
    // step delay does not read as a number.
    void WaitStep();
    // Moves the horses from wherever they stand until one passes the winning
    // position: its lane, or empty when 2001 moves ran out or the race was asked
    // to stop. Throws TypeMismatchError before the first move (from its wait) when
    // the step delay does not read as a number.
    std::optional<int> RunRace();

    // Asks a running deal, wait or race to end at its next pass of the event
    // pump, without touching the window again. A stopped engine stays stopped.
    void Stop() noexcept {
        stopping_ = true;
        pump_.WakeUp();
    }
    bool Stopping() const noexcept { return stopping_; }

    const std::array<int, kHorses>& OddsSlot() const noexcept { return oddsSlot_; }
    int MoveStep() const noexcept { return moveStep_; }
    int MoveLane() const noexcept { return moveLane_; }
    // The moves of the race that runs or ran last.
    int MovesMade() const noexcept { return movesMade_; }

  private:
    int Draw(int n);  // r < n: the largest integer not above n * u
    void Reseed();

    const RaceSettings& settings_;
    RaceWindow& window_;
    EventPump& pump_;
    Clock& clock_;
    Generator& generator_;

    std::array<int, kHorses> oddsSlot_{-1, -1, -1, -1, -1, -1, -1, -1};
    int moveStep_ = kMoveUnit;
    int moveLane_ = 0;
    int movesMade_ = 0;
    bool stopping_ = false;
};

}  // namespace tessaro
