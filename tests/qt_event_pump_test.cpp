// The Qt event pump dispatches what arrives while it waits, returns by the
// deadline, and wakes at once when asked to.
#include "platform/ui/qt_event_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/system/clock.h"
#include "race/headless_track.h"
#include "race/race_engine.h"

namespace tessaro {
namespace {

using namespace std::chrono;

TEST(QtEventPumpTest, DispatchRunsPendingEvents) {
    QtEventPump pump;
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    pump.Dispatch();
    EXPECT_TRUE(ran);
}

TEST(QtEventPumpTest, WaitingEndsAtTheDeadline) {
    QtEventPump pump;
    const auto deadline = steady_clock::now() + milliseconds(30);
    while (steady_clock::now() < deadline) {
        pump.DispatchUntil(deadline);
    }
    // Generous bound: the wait must end, not spin on or sleep past it by far.
    EXPECT_LT(steady_clock::now() - deadline, milliseconds(500));
}

TEST(QtEventPumpTest, EventsArrivingDuringAWaitAreDispatched) {
    QtEventPump pump;
    bool ran = false;
    QTimer::singleShot(10, [&] { ran = true; });
    const auto deadline = steady_clock::now() + seconds(20);
    while (!ran && steady_clock::now() < deadline) {
        pump.DispatchUntil(deadline);
    }
    EXPECT_TRUE(ran);
    EXPECT_LT(steady_clock::now(), deadline);
}

// A handler that stops the race during a long wait: the wait ends right after
// the handler, not when the step delay runs out.
TEST(QtEventPumpTest, StoppingARaceEndsALongWait) {
    RaceSettings settings;
    settings.StepDelay = Value("30");
    HeadlessTrack track;
    QtEventPump pump;
    SystemClock clock;
    ChaChaGenerator generator = ChaChaGenerator::FromSystemEntropy();
    RaceEngine engine(settings, track, pump, clock, generator);
    QTimer::singleShot(20, [&] { engine.Stop(); });
    const auto start = steady_clock::now();
    EXPECT_EQ(engine.RunRace(), std::nullopt);
    EXPECT_LT(steady_clock::now() - start, seconds(10));
    EXPECT_EQ(track.LaneLeft(0), kStartLeft);
}

}  // namespace
}  // namespace tessaro
