#include "platform/system/sleep.h"

#include <algorithm>
#include <thread>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <timeapi.h>
#endif

namespace tessaro {

#ifdef _WIN32

namespace {

// Windows 10 version 1803 and later; older headers lack the name.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

// The thread's waitable timer: a high-resolution one where the system has them.
class WaitTimer {
  public:
    WaitTimer() {
        handle_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
        highResolution_ = handle_ != nullptr;
        if (handle_ == nullptr) {
            handle_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
    }
    ~WaitTimer() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }
    WaitTimer(const WaitTimer&) = delete;
    WaitTimer& operator=(const WaitTimer&) = delete;

    bool HighResolution() const noexcept { return highResolution_; }

    // Sets the timer to fire in `hundredsOfNs` (positive); false when it cannot be
    // used.
    bool Set(LONGLONG hundredsOfNs) const noexcept {
        if (handle_ == nullptr) {
            return false;
        }
        LARGE_INTEGER due;
        due.QuadPart = -hundredsOfNs;  // negative: relative to now
        return SetWaitableTimer(handle_, &due, 0, nullptr, nullptr, FALSE) != 0;
    }

    // Waits about `hundredsOfNs` (positive); false when the timer cannot be used.
    bool Wait(LONGLONG hundredsOfNs) const noexcept {
        return Set(hundredsOfNs) && WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0;
    }

    HANDLE Handle() const noexcept { return handle_; }

  private:
    HANDLE handle_ = nullptr;
    bool highResolution_ = false;
};

const WaitTimer& ThreadTimer() {
    thread_local const WaitTimer timer;
    return timer;
}

}  // namespace

void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    using HundredsOfNs = duration<LONGLONG, std::ratio<1, 10'000'000>>;
    for (;;) {
        const auto remaining = deadline - steady_clock::now();
        if (remaining <= steady_clock::duration::zero()) {
            return;
        }
        // Rounded up, so that a wait never ends for want of a fraction of a unit.
        if (!ThreadTimer().Wait(std::max<LONGLONG>(ceil<HundredsOfNs>(remaining).count(), 1))) {
            std::this_thread::sleep_until(deadline);
        }
    }
}

bool HasHighResolutionSleep() {
    return ThreadTimer().HighResolution();
}

bool WaitForMessageUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    using HundredsOfNs = duration<LONGLONG, std::ratio<1, 10'000'000>>;
    const WaitTimer& timer = ThreadTimer();
    for (;;) {
        const auto remaining = deadline - steady_clock::now();
        if (remaining <= steady_clock::duration::zero()) {
            return false;
        }
        DWORD woken = WAIT_FAILED;
        if (timer.Set(std::max<LONGLONG>(ceil<HundredsOfNs>(remaining).count(), 1))) {
            HANDLE handle = timer.Handle();
            woken =
                MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (woken == WAIT_OBJECT_0 + 1) {
                return true;
            }
        }
        if (woken != WAIT_OBJECT_0) {
            // No timer to wait on: the wait's own time-out, in whole milliseconds
            // rounded up, as finely as the system timer ticks.
            const auto ms = ceil<milliseconds>(remaining).count();
            if (MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(ms), QS_ALLINPUT,
                                            MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
                return true;
            }
        }
    }
}

FineTimerScope::FineTimerScope() {
    if (!HasHighResolutionSleep()) {
        raised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

FineTimerScope::~FineTimerScope() {
    if (raised_) {
        timeEndPeriod(1);
    }
}

#else

void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    // The monotonic clock's sleep keeps time to the microsecond.
    std::this_thread::sleep_until(deadline);
}

bool HasHighResolutionSleep() {
    return true;
}

FineTimerScope::FineTimerScope() = default;
FineTimerScope::~FineTimerScope() = default;

#endif

}  // namespace tessaro
