/*
 * Waits for the deadline by sleeping, with no events to dispatch.
 */
#include "platform/system/event_pump.h"

#include "platform/system/sleep.h"

namespace tessaro {

void IdlePump::DispatchUntil(std::chrono::steady_clock::time_point deadline) {
    SleepUntil(deadline);
}

}  // namespace tessaro
