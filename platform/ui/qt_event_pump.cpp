#include "platform/ui/qt_event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimerEvent>

#include "platform/system/sleep.h"
#include "platform/ui/application.h"

namespace tessaro {

void QtEventPump::Dispatch() {
    const Application::HandlerScope pumping;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::DispatchUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    const auto remaining = deadline - steady_clock::now();
    // Qt's timers count whole milliseconds: wake at the last whole millisecond
    // before the deadline, and sleep the fraction left without dispatching,
    // which keeps the pace to well under a millisecond. (On Windows, Qt's
    // precise timers are multimedia timers of a millisecond; SleepUntil keeps
    // the fraction from rounding up to the system timer's tick.)
    const auto wholeMs = duration_cast<milliseconds>(remaining);
    if (wholeMs.count() <= 0) {
        Dispatch();
        SleepUntil(deadline);
        return;
    }
    const Application::HandlerScope pumping;
    wake_.start(static_cast<int>(std::min<milliseconds::rep>(wholeMs.count(), 24 * 3600 * 1000)),
                Qt::PreciseTimer, this);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake_.stop();
    // Windows' dispatcher ends the wait on the message that announces posted
    // events (a timer's among them) but delivers them only on its next pass:
    // take that pass now, so whatever ended the wait has run when it returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::WakeUp() noexcept {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
}

void QtEventPump::timerEvent(QTimerEvent* event) {
    if (event->timerId() == wake_.timerId()) {
        wake_.stop();  // its only job was to end the wait
    }
}

}  // namespace tessaro
