#include "platform/system/event_pump.h"

#include <thread>

namespace tessaro {

void IdlePump::DispatchUntil(std::chrono::steady_clock::time_point deadline) {
    std::this_thread::sleep_until(deadline);
}

}  // namespace tessaro
