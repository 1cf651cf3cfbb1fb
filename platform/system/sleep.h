#pragma once

#include <chrono>

namespace tessaro {

// Sleeps until the steady clock reaches the deadline, and never returns before
// it. Windows' ordinary sleep rounds up to the system timer's tick (15.6 ms
// unless some program asked for a finer one), which would stretch a step of
// .05 s by up to a third: there the sleep waits on a high-resolution waitable
// timer, or, where Windows has none (before Windows 10 version 1803), on an
// ordinary one, which keeps time as finely as a FineTimerScope asked for.
void SleepUntil(std::chrono::steady_clock::time_point deadline);

// While one lives, on a Windows without high-resolution timers, the system
// timer ticks every millisecond; elsewhere it does nothing. A race holds one
// while it runs: a fine tick costs the whole machine power, so it is asked for
// only then.
class FineTimerScope {
  public:
    FineTimerScope();
    ~FineTimerScope();
    FineTimerScope(const FineTimerScope&) = delete;
    FineTimerScope& operator=(const FineTimerScope&) = delete;

  private:
    bool raised_ = false;
};

// Whether SleepUntil waits on a high-resolution timer on this system: always
// true off Windows, where the sleep keeps time to the microsecond anyway.
bool HasHighResolutionSleep();

#ifdef _WIN32
// Blocks the calling thread until a window message is waiting for it (true),
// or until the steady clock reaches the deadline (false), keeping time as
// SleepUntil does. A message that was already waiting ends it at once.
bool WaitForMessageUntil(std::chrono::steady_clock::time_point deadline);
#endif

}  // namespace tessaro
