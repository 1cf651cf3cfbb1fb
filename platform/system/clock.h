#pragma once

#include <chrono>

namespace tessaro {

// The two readings of time that a race needs.
class Clock {
  public:
    virtual ~Clock() = default;
    // Local time of day in seconds, with fractions; starts again at 0 at midnight.
    // Only re-seeds use it.
    virtual double SecondsSinceMidnight() = 0;
    // A monotonic reading for measuring waits: it never jumps at midnight or when
    // the wall clock is set.
    virtual std::chrono::steady_clock::time_point Now() = 0;
};

class SystemClock final : public Clock {
  public:
    double SecondsSinceMidnight() override;
    std::chrono::steady_clock::time_point Now() override {
        return std::chrono::steady_clock::now();
    }
};

}  // namespace tessaro
