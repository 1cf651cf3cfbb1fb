#pragma once

#include <QBasicTimer>
#include <QObject>

#include "platform/system/event_pump.h"

namespace tessaro {

// The event pump over Qt's event loop. Waiting blocks in the loop until the next
// event or the deadline, so a paced race costs next to no processor time.
class QtEventPump final : public QObject, public EventPump {
  public:
    QtEventPump() = default;

    void Dispatch() override;
    void DispatchUntil(std::chrono::steady_clock::time_point deadline) override;
    void WakeUp() noexcept override;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    QBasicTimer wake_;
};

}  // namespace tessaro
