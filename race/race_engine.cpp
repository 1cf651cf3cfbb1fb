/*
 * Deals the odds over the boxes in repeated shuffles, then moves one random horse at a time until
 * one reaches the winning position. Positions live in the window, not here, so the caller must put
 * the horses back before another race. Dispatching events can set the stop flag, so it is tested
 * again after each dispatch.
 */
#include "race/race_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/system/sleep.h"

namespace tessaro {

namespace {
// Longer waits are cut to this, so that the deadline stays representable.
constexpr double kLongestWaitSeconds = 7 * 24 * 3600.0;
}  // namespace

RaceEngine::RaceEngine(const RaceSettings& settings, RaceWindow& window, EventPump& pump,
                       Clock& clock, Generator& generator)
    : settings_(settings), window_(window), pump_(pump), clock_(clock), generator_(generator) {}

int RaceEngine::Draw(int n) {
    const int r = static_cast<int>(std::floor(n * generator_.NextUniform()));
    return std::min(r, n - 1);  // guards a generator that breaks its [0, 1) promise
}

void RaceEngine::Reseed() {
    generator_.Reseed(clock_.SecondsSinceMidnight());
}

// Slots fill from left to right with distinct numbers, repeats being redrawn. With 3 and 5 dealt,
// another 5 is dropped at slot 1, while a 0 lands in slot 2. Completion is noticed only after one
// further draw, which uses up generator output.
void RaceEngine::ShuffleOdds() {
    oddsSlot_.fill(-1);
    Reseed();
    oddsSlot_[0] = Draw(kHorses);
    Reseed();
    bool dealt = false;
    while (!dealt) {
        const int r = Draw(kHorses);
        for (int j = 0;; ++j) {
            if (oddsSlot_[kHorses - 1] != -1) {
                dealt = true;  // the deal is complete; r is discarded
                break;
            }
            if (oddsSlot_[j] == r) {
                break;  // already dealt: draw again
            }
            if (oddsSlot_[j] == -1) {
                oddsSlot_[j] = r;
                break;
            }
        }
    }
    for (int k = 0; k < kHorses; ++k) {
        window_.ShowOdds(oddsSlot_[k], settings_.Odds[k].Text());
    }
}

bool RaceEngine::DealOdds() {
    for (int round = 0; round < kDealRounds; ++round) {
        if (stopping_) {
            return false;
        }
        ShuffleOdds();
        pump_.Dispatch();
    }
    return !stopping_;
}

void RaceEngine::PickMove() {
    Reseed();
    // Adding 1 keeps a move from being zero; the step is drawn before the lane.
    moveStep_ = (Draw(kMoveUnits) + 1) * kMoveUnit;
    moveLane_ = Draw(kHorses);
}

void RaceEngine::WaitStep() {
    using Seconds = std::chrono::duration<double>;
    const auto start = clock_.Now();
    for (;;) {
        // Read anew on each pass but counted from the same start, so a delay cut from 2 s to 1 s
        // after 1.5 s ends the wait.
        const double delay = std::min(StepDelaySeconds(settings_.StepDelay), kLongestWaitSeconds);
        if (delay <= 0.0 || stopping_) {
            return;
        }
        const auto deadline =
            start + std::chrono::ceil<std::chrono::steady_clock::duration>(Seconds(delay));
        if (clock_.Now() >= deadline) {
            return;
        }
        pump_.DispatchUntil(deadline);
    }
}

std::optional<int> RaceEngine::RunRace() {
    const FineTimerScope fineTimer;  // the waits keep the pace on every system
    movesMade_ = 0;
    for (int move = 0; move < kMoveLimit; ++move) {
        PickMove();
        WaitStep();
        if (stopping_) {
            return std::nullopt;
        }
        window_.SetLaneLeft(moveLane_, window_.LaneLeft(moveLane_) + moveStep_);
        ++movesMade_;
        pump_.Dispatch();
        if (stopping_) {
            return std::nullopt;
        }
        if (window_.LaneLeft(moveLane_) >= kWinningLeft) {
            return moveLane_;
        }
    }
    // The move limit ran out without a winner, which returns the same empty result as a stop.
    return std::nullopt;
}

}  // namespace tessaro
