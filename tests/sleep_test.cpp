// A race's wait sleeps its last part to the deadline itself: the sleep must
// never end before the deadline, however short the time left, with the system
// timer at its ordinary tick or held fine while a race runs.
#include "platform/system/sleep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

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

#ifdef _WIN32
// A race's wait on Windows: it ends at the deadline, never before, when no
// message comes, and as soon as one is waiting, whether it was posted before
// the wait or during it.
TEST(WaitForMessageUntilTest, EndsAtTheDeadlineOrWithTheFirstMessage) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
    const DWORD thread = GetCurrentThreadId();
    for (const bool fine : {false, true}) {
        std::optional<FineTimerScope> scope;
        if (fine) {
            scope.emplace();
        }
        for (const steady_clock::duration time :
             {steady_clock::duration(-milliseconds(1)), steady_clock::duration(microseconds(300)),
              steady_clock::duration(milliseconds(20))}) {
            const steady_clock::time_point deadline = steady_clock::now() + time;
            EXPECT_FALSE(WaitForMessageUntil(deadline));
            EXPECT_GE(steady_clock::now(), deadline)
                << duration_cast<microseconds>(time).count() << " us ahead, fine timer " << fine;
        }
    }

    const auto distant = steady_clock::now() + seconds(30);
    ASSERT_TRUE(PostThreadMessageW(thread, WM_USER, 0, 0));
    EXPECT_TRUE(WaitForMessageUntil(distant));
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));

    std::thread poster([thread] {
        std::this_thread::sleep_for(milliseconds(50));
        PostThreadMessageW(thread, WM_USER, 0, 0);
    });
    EXPECT_TRUE(WaitForMessageUntil(distant));
    poster.join();
    EXPECT_LT(steady_clock::now(), distant);
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
}
#endif

}  // namespace
}  // namespace tessaro
