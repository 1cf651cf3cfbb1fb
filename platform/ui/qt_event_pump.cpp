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
#ifdef _WIN32
    // The wait blocks on the thread's own timer and its message queue at once,
    // to the deadline, rather than on a timer of Qt's: each of those is a
    // multimedia timer, whose thread posts an event that takes two more passes
    // of the loop and a timer of the system's to deliver. Under Wine that cost
    // about 3 % of a core in a race at a step delay of .05.
    const Application::HandlerScope pumping;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        SleepUntil(deadline);
        return;
    }
    // A pass that handled a message returns at once, as Qt's own waiting does:
    // its handlers may have asked for something the caller must see.
    if (!dispatcher->processEvents(QEventLoop::AllEvents) && WaitForMessageUntil(deadline)) {
        dispatcher->processEvents(QEventLoop::AllEvents);
    }
#else
    using namespace std::chrono;
    const auto remaining = deadline - steady_clock::now();
    // Qt's timers count whole milliseconds: wake at the last whole millisecond
    // before the deadline, and sleep the fraction left without dispatching,
    // which keeps the pace to well under a millisecond.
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
    // Whatever ended the wait has run when it returns: a second pass.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
#endif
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
