#pragma once

#include <array>
#include <string>
#include <string_view>

#include "race/race_engine.h"

namespace tessaro {

// A race window without a screen, for tools and tests: it remembers the odds
// box texts and the pictures' left edges.
class HeadlessTrack final : public RaceWindow {
  public:
    HeadlessTrack() { ReturnToStart(); }

    void ShowOdds(int box, std::string_view text) override { boxes_.at(box) = text; }
    int LaneLeft(int lane) const override { return lefts_.at(lane); }
    void SetLaneLeft(int lane, int left) override { lefts_.at(lane) = left; }

    void ReturnToStart() { lefts_.fill(kStartLeft); }
    const std::array<std::string, kHorses>& Boxes() const noexcept { return boxes_; }

  private:
    std::array<std::string, kHorses> boxes_;
    std::array<int, kHorses> lefts_{};
};

}  // namespace tessaro
