#pragma once

#include <chrono>

namespace tessaro {

// Hands pending window events to their handlers while a race runs. Handlers can
// do anything the window allows, also asking the race to stop.
class EventPump {
  public:
    virtual ~EventPump() = default;
    // Dispatches every pending event, then returns.
    virtual void Dispatch() = 0;
    // Dispatches pending events; when there are none, blocks until one arrives
    // or the deadline passes, dispatches what came, and returns. May return
    // before the deadline.
    virtual void DispatchUntil(std::chrono::steady_clock::time_point deadline) = 0;
    // Makes a DispatchUntil that is blocked, or the next one, return soon.
    virtual void WakeUp() noexcept = 0;
};

// A pump for a program without windows: there is never anything to dispatch, so
// waiting is plain sleeping.
class IdlePump final : public EventPump {
  public:
    void Dispatch() override {}
    void DispatchUntil(std::chrono::steady_clock::time_point deadline) override;
    void WakeUp() noexcept override {}
};

}  // namespace tessaro
