/*
 * Turns the system's wall clock into local seconds since midnight.
 */
#include "platform/system/clock.h"

#include <ctime>

namespace tessaro {

double SystemClock::SecondsSinceMidnight() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &whole);
#else
    localtime_r(&whole, &local);
#endif
    // The fraction is measured against the whole second used above: 01:02:03.5 gives 3723.5.
    const duration<double> fraction = now - system_clock::from_time_t(whole);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction.count();
}

}  // namespace tessaro
