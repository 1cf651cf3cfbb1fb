// The rules of a race: the deal, the moves, the pace and the finish, run
// headless against fakes of the window, the event pump, the clock and the
// generator.
#include "race/race_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <set>

#include "platform/system/errors.h"
#include "race/headless_track.h"
#include "settings/field_errors.h"

namespace tessaro {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Time stands still here unless something moves it. Now() returns the stored point, which FakePump
// pushes forward, while each SecondsSinceMidnight() call steps by a thousandth, so two readings
// are not equal.
class FakeClock final : public Clock {
  public:
    double SecondsSinceMidnight() override { return reading += 0.001; }
    steady_clock::time_point Now() override { return now; }

    double reading = 0;
    steady_clock::time_point now{};
};

// Hands out the draws it is given, in order; counts re-seeds.
class ScriptedGenerator final : public Generator {
  public:
    double NextUniform() override {
        // An engine that draws more often than the test scripted ends in an exception here, not in
        // an invented number, so the script also caps the count of draws.
        if (draws.empty()) {
            throw std::logic_error("script ran out of draws");
        }
        const double u = draws.front();
        draws.pop_front();
        ++drawn;
        return u;
    }
    void Reseed(double) override { ++reseeds; }
    // The draw that gives r for draw r < n.
    void Give(int r, int n) { draws.push_back((r + 0.5) / n); }

    std::deque<double> draws;
    int drawn = 0;
    int reseeds = 0;
};

class FakePump final : public EventPump {
  public:
    explicit FakePump(FakeClock& clock) : clock_(clock) {}
    void Dispatch() override {
        ++dispatches;
        if (onDispatch) {
            onDispatch();
        }
    }
    void DispatchUntil(steady_clock::time_point deadline) override {
        ++waits;
        lastDeadline = deadline;
        // Each pass takes 10 ms of fake time whatever the deadline, so the caller has to loop
        // until it is reached. The hook runs after the count and the clock have moved: on pass 2
        // it sees waits == 2 and 20 ms gone.
        clock_.now += milliseconds(10);
        if (onWait) {
            onWait();
        }
    }
    void WakeUp() noexcept override { ++wakeUps; }

    int dispatches = 0;
    int waits = 0;
    int wakeUps = 0;
    steady_clock::time_point lastDeadline{};
    std::function<void()> onDispatch;
    std::function<void()> onWait;

  private:
    FakeClock& clock_;
};

// A headless track that counts how often pictures move.
class CountingTrack final : public RaceWindow {
  public:
    void ShowOdds(int box, std::string_view text) override { track.ShowOdds(box, text); }
    int LaneLeft(int lane) const override { return track.LaneLeft(lane); }
    void SetLaneLeft(int lane, int left) override {
        ++moves;
        track.SetLaneLeft(lane, left);
    }
    // Tests place horses through this member directly, which leaves `moves` alone; calls that come
    // through the RaceWindow interface are counted.
    HeadlessTrack track;
    int moves = 0;
};

// GoogleTest builds a new fixture for each test, so counters, scripts and horses start afresh.
// Within one test they carry over, which is why loops over cases reset what they compare.
class RaceEngineTest : public ::testing::Test {
  protected:
    RaceEngineTest() {
        // Some entries are equal, so box texts alone could not prove a deal to be a permutation;
        // tests check the slots as well. "evens" shows that an entry need not be a number.
        settings.Odds = {Value("4"), Value("3"), Value("2"), Value("2"),
                         Value("1"), Value("1"), Value("1"), Value("evens")};
        settings.StepDelay = Value("0");
    }

    RaceSettings settings;
    CountingTrack window;
    FakeClock clock;
    // The pump keeps a reference to the clock, so `clock` must stay declared above it to be built
    // first and destroyed last.
    FakePump pump{clock};
    ScriptedGenerator scripted;
    ChaChaGenerator chacha{ChaChaGenerator::Key{1, 2, 3, 4, 5, 6, 7, 8}};
};

TEST_F(RaceEngineTest, EveryDealIsAPermutationShownBoxByBox) {
    RaceEngine engine(settings, window, pump, clock, chacha);
    std::set<std::array<int, kHorses>> seen;
    for (int deal = 0; deal < 2000; ++deal) {
        engine.ShuffleOdds();
        const std::array<int, kHorses>& slots = engine.OddsSlot();
        std::array<int, kHorses> sorted = slots;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::array<int, kHorses>{0, 1, 2, 3, 4, 5, 6, 7}));
        // The slots map entry to box, not box to entry: slots[k] is the box that shows odds entry
        // k.
        for (int k = 0; k < kHorses; ++k) {
            ASSERT_EQ(window.track.Boxes()[slots[k]], settings.Odds[k].Text());
        }
        seen.insert(slots);
    }
    // There are 8! = 40320 possible deals, so 2000 fair ones hold about 49 repeated pairs and some
    // 1950 distinct deals; 1900 leaves room for chance.
    EXPECT_GT(seen.size(), 1900u) << "deals repeat far more often than chance allows";
}

// The rejection deal: each slot takes the first draw not yet dealt, and one
// more draw is made and thrown away after the last slot is filled.
TEST_F(RaceEngineTest, DealRejectsRepeatsAndDiscardsOneDrawAtTheEnd) {
    // Traced: 3 fills slot 0, the second 3 is refused, 5 fills slot 1, then 5 and 3 are refused.
    // 0, 1, 2, 4 and 6 fill slots 2 to 6, the second 6 is refused, 7 fills slot 7, and the last 2
    // is thrown away. That makes 13 draws.
    for (const int r : {3, 3, 5, 5, 3, 0, 1, 2, 4, 6, 6, 7, 2}) {
        scripted.Give(r, kHorses);
    }
    scripted.Give(0, kHorses);  // left for the next caller
    RaceEngine engine(settings, window, pump, clock, scripted);
    engine.ShuffleOdds();
    EXPECT_EQ(engine.OddsSlot(), (std::array<int, kHorses>{3, 5, 0, 1, 2, 4, 6, 7}));
    EXPECT_EQ(scripted.drawn, 13);
    EXPECT_EQ(scripted.reseeds, 2);
    EXPECT_EQ(window.track.Boxes()[7], "evens");  // entry 7 went to box 7
    EXPECT_EQ(window.track.Boxes()[3], "4");      // entry 0 went to box 3
}

TEST_F(RaceEngineTest, AFixedSeedDealsTheSameEveryTime) {
    // Generator, clock and engine are all rebuilt in each call, so neither the place in the random
    // stream nor the clock's readings carry over from the call before.
    auto firstDeal = [&] {
        ChaChaGenerator generator(ChaChaGenerator::Key{9, 9, 9, 9, 9, 9, 9, 9});
        FakeClock fixedClock;
        RaceEngine engine(settings, window, pump, fixedClock, generator);
        engine.ShuffleOdds();
        return engine.OddsSlot();
    };
    const std::array<int, kHorses> deal = firstDeal();
    EXPECT_EQ(firstDeal(), deal);
    // Recorded from this generator and key: a change here changes every deal.
    EXPECT_EQ(deal, (std::array<int, kHorses>{3, 0, 7, 6, 2, 5, 4, 1}));
}

TEST_F(RaceEngineTest, DealOfARaceIsTwentyRoundsEachFollowedByAPumpPass) {
    RaceEngine engine(settings, window, pump, clock, chacha);
    int rounds = 0;
    pump.onDispatch = [&] { ++rounds; };
    // True means that the deal ran to its end; a stopped deal returns false.
    EXPECT_TRUE(engine.DealOdds());
    EXPECT_EQ(rounds, 20);  // the deal's rounds, as designed
}

TEST_F(RaceEngineTest, MovesDrawDistanceBeforeLane) {
    struct Case {
        int stepDraw, laneDraw, step, lane;
    };
    // The distance is 5 * (draw + 1), so 10 gives 55 and 19 gives 100. The last case exposes a
    // swapped order: its draws are 0.525 and 0.3125, and taking the lane first would give lane 4
    // and step 35.
    for (const Case c : {Case{0, 0, 5, 0}, Case{19, 7, 100, 7}, Case{10, 2, 55, 2}}) {
        scripted.Give(c.stepDraw, kMoveUnits);
        scripted.Give(c.laneDraw, kHorses);
        RaceEngine engine(settings, window, pump, clock, scripted);
        // Cleared after the engine is built, so that the count covers PickMove alone.
        scripted.reseeds = 0;
        engine.PickMove();
        EXPECT_EQ(engine.MoveStep(), c.step);
        EXPECT_EQ(engine.MoveLane(), c.lane);
        EXPECT_EQ(scripted.reseeds, 1);
    }
}

TEST_F(RaceEngineTest, DrawsAtTheEdgesOfTheUnitInterval) {
    // The second value is the largest double below 1. Times 8 it is still just under 8, so it
    // truncates to lane 7 and not to a ninth lane; the 0.0 still moves a horse by 5.
    scripted.draws = {0.0, std::nextafter(1.0, 0.0)};
    RaceEngine engine(settings, window, pump, clock, scripted);
    engine.PickMove();
    EXPECT_EQ(engine.MoveStep(), 5);
    EXPECT_EQ(engine.MoveLane(), 7);
}

TEST_F(RaceEngineTest, MovesStayInRange) {
    RaceEngine engine(settings, window, pump, clock, chacha);
    std::set<int> steps;
    std::set<int> lanes;
    for (int i = 0; i < 20000; ++i) {
        engine.PickMove();
        steps.insert(engine.MoveStep());
        lanes.insert(engine.MoveLane());
    }
    // With 20000 moves each distance is expected about 1000 times, so one that is missing points
    // to a wrong range, not to bad luck.
    EXPECT_EQ(steps.size(), 20u);
    EXPECT_EQ(*steps.begin(), 5);
    EXPECT_EQ(*steps.rbegin(), 100);
    for (const int step : steps) {
        EXPECT_EQ(step % 5, 0);
    }
    EXPECT_EQ(lanes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Lane 0 moves 5 twips at a time from `start`; lane 1 already stands past the
// line but is never moved, so it never wins.
TEST_F(RaceEngineTest, WinningTestAtItsBoundaries) {
    struct Case {
        int start;
        int movesToWin;
    };
    // The line is at 9960 and reaching it is enough: from 9945 the moves lead to 9950, 9955 and
    // 9960, which makes three. The test comes after a move, so a horse already at 9960 still makes
    // one.
    for (const Case c : {Case{9945, 3}, Case{9950, 2}, Case{9955, 1}, Case{9960, 1}}) {
        window.track.ReturnToStart();
        window.track.SetLaneLeft(0, c.start);
        window.track.SetLaneLeft(1, 12000);
        window.moves = 0;
        // Ten moves are more than any case needs. RunRace does not deal, so the script holds
        // nothing but pairs of distance and lane.
        for (int i = 0; i < 10; ++i) {
            scripted.Give(0, kMoveUnits);
            scripted.Give(0, kHorses);
        }
        RaceEngine engine(settings, window, pump, clock, scripted);
        EXPECT_EQ(engine.RunRace(), 0) << c.start;
        EXPECT_EQ(window.moves, c.movesToWin) << c.start;
        EXPECT_EQ(engine.MovesMade(), c.movesToWin) << c.start;
        EXPECT_GE(window.track.LaneLeft(0), 9960);
        scripted.draws.clear();
    }
}

TEST_F(RaceEngineTest, MoveLimitEndsWithNoResult) {
    // 5 twips a move, lanes in turn: 2001 moves take no horse near the line.
    for (int move = 0; move < kMoveLimit; ++move) {
        scripted.Give(0, kMoveUnits);
        // Lane 0 gets the most moves, 251 of the 2001, and so gets from 650 to 1905 at most.
        scripted.Give(move % kHorses, kHorses);
    }
    RaceEngine engine(settings, window, pump, clock, scripted);
    EXPECT_EQ(engine.RunRace(), std::nullopt);
    // The move limit as designed: moves 0 to 2000.
    EXPECT_EQ(window.moves, 2001);
    EXPECT_EQ(engine.MovesMade(), 2001);
    // An empty script shows two draws for every move and none after the last.
    EXPECT_TRUE(scripted.draws.empty());
}

TEST_F(RaceEngineTest, AWholeRaceEndsWithTheOneHorsePastTheLine) {
    RaceEngine engine(settings, window, pump, clock, chacha);
    for (int race = 0; race < 50; ++race) {
        // RunRace starts from wherever the horses stand, so without this the next race would begin
        // with a horse past the line.
        window.track.ReturnToStart();
        const std::optional<int> winner = engine.RunRace();
        ASSERT_TRUE(winner);
        for (int lane = 0; lane < kHorses; ++lane) {
            // Compares two truths for each lane, so it fails both for a winner short of the line
            // and for a second horse beyond it.
            EXPECT_EQ(window.track.LaneLeft(lane) >= 9960, lane == *winner);
            EXPECT_EQ((window.track.LaneLeft(lane) - 650) % 5, 0);
        }
    }
}

TEST_F(RaceEngineTest, NoDelayMeansNoWaitAndNoPumpPass) {
    // An empty delay and a negative one count as none, and blanks around the number are ignored.
    for (const char* delay : {"0", "-1", "", " 0 "}) {
        settings.StepDelay = Value(delay);
        RaceEngine engine(settings, window, pump, clock, chacha);
        engine.WaitStep();
        EXPECT_EQ(pump.waits, 0) << '"' << delay << '"';
        EXPECT_EQ(pump.dispatches, 0) << '"' << delay << '"';
    }
}

TEST_F(RaceEngineTest, WaitBlocksInThePumpUntilTheDeadline) {
    settings.StepDelay = Value(".05");
    RaceEngine engine(settings, window, pump, clock, chacha);
    const steady_clock::time_point start = clock.now;
    engine.WaitStep();
    EXPECT_EQ(pump.waits, 5);  // 10 ms of fake time pass in each
    // The deadline is fixed from the start of the wait. Worked out anew from the time of the fifth
    // pass, 40 ms in, it would be start + 90 ms.
    EXPECT_EQ(pump.lastDeadline, start + milliseconds(50));
    EXPECT_GE(clock.now, start + milliseconds(50));
}

TEST_F(RaceEngineTest, AStepDelayChangedDuringAWaitTakesEffectWithinIt) {
    struct Case {
        const char* before;
        const char* after;
        int waits;
    };
    // The change comes during the second pass; the first two passes took 20 ms.
    for (const Case c : {Case{"10", ".05", 5}, Case{".03", ".08", 8}, Case{"10", "0", 2}}) {
        settings.StepDelay = Value(c.before);
        pump.waits = 0;
        pump.onWait = [&] {
            if (pump.waits == 2) {
                settings.StepDelay = Value(c.after);
            }
        };
        RaceEngine engine(settings, window, pump, clock, chacha);
        engine.WaitStep();
        EXPECT_EQ(pump.waits, c.waits) << c.before << " -> " << c.after;
    }
}

TEST_F(RaceEngineTest, AStepDelayThatIsNotANumberStopsTheRaceBeforeItStarts) {
    settings.StepDelay = Value("quick");
    RaceEngine engine(settings, window, pump, clock, chacha);
    // Caught by hand because the error's field and text are checked too, not just its type.
    try {
        engine.RunRace();
        FAIL() << "the race ran";
    } catch (const TypeMismatchError& error) {
        EXPECT_EQ(error.field(), kStepDelayField);
        EXPECT_EQ(error.text(), "quick");
    }
    EXPECT_EQ(window.moves, 0);
}

TEST_F(RaceEngineTest, StopEndsTheRaceAtTheNextPumpPassWithoutTouchingTheWindow) {
    settings.StepDelay = Value(".05");
    RaceEngine engine(settings, window, pump, clock, chacha);
    // Starts at a count that `moves` cannot have, so the comparison below fails if the stop is
    // never reached.
    int movesAtStop = -1;
    pump.onWait = [&] {
        // A step of 50 ms takes five passes, so the twelfth falls inside the third wait, with time
        // still left on it.
        if (pump.waits == 12) {
            movesAtStop = window.moves;
            engine.Stop();
        }
    };
    EXPECT_EQ(engine.RunRace(), std::nullopt);
    EXPECT_EQ(window.moves, movesAtStop);
    EXPECT_EQ(pump.wakeUps, 1);
    // A stop outlasts the race it ended: the same engine refuses a later deal.
    EXPECT_FALSE(engine.DealOdds());
}

TEST_F(RaceEngineTest, StopDuringTheDealEndsIt) {
    RaceEngine engine(settings, window, pump, clock, chacha);
    pump.onDispatch = [&] {
        if (pump.dispatches == 3) {
            engine.Stop();
        }
    };
    EXPECT_FALSE(engine.DealOdds());
    // The pass that stops the deal is the last one; the other 17 of the 20 rounds are not dealt.
    EXPECT_EQ(pump.dispatches, 3);
}

}  // namespace
}  // namespace tessaro
