// A race's wait sleeps its last part to the deadline itself: the sleep must
// never end before the deadline, however short the time left, with the system
// timer at its ordinary tick or held fine while a race runs.
#include "platform/system/sleep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tessaro {
namespace {

using namespace std::chrono;

TEST(SleepUntilTest, NeverEndsBeforeTheDeadline) {
    const steady_clock::duration ahead[] = {
        -milliseconds(5),  steady_clock::duration::zero(),      microseconds(1), microseconds(50),
        microseconds(900), milliseconds(1) + microseconds(300), milliseconds(7), milliseconds(20),
    };
    for (const bool fine : {false, true}) {
        std::optional<FineTimerScope> scope;
        if (fine) {
            scope.emplace();
        }
        for (const steady_clock::duration time : ahead) {
            const steady_clock::time_point deadline = steady_clock::now() + time;
            SleepUntil(deadline);
            EXPECT_GE(steady_clock::now(), deadline)
                << duration_cast<microseconds>(time).count() << " us ahead, fine timer " << fine;
        }
    }
}

}  // namespace
}  // namespace tessaro
