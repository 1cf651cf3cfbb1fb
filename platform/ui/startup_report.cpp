/*
 * Measures a start from inside the running program and then ends it. An event filter on the
 * application waits for the first paint of a named window, and from there single-shot timers lead
 * through the steps: clocks after the paint, resident memory after a pause, an optional timed
 * idle, then the report and the exit. The steps fill one shared report in that order, and all of
 * them need the event loop to be running.
 */
#include "platform/ui/startup_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/system/startup_report.h"

namespace tessaro {
namespace {

class FirstPaintWatch final : public QObject {
  public:
    FirstPaintWatch(std::filesystem::path file, QStringList windows,
                    std::optional<std::int64_t> idleMs)
        : QObject(QCoreApplication::instance()),
          file_(std::move(file)),
          windows_(std::move(windows)),
          idleMs_(idleMs) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && windows_.contains(watched->objectName())) {
            // Removed at the first match, so that later paints cannot start a second chain of
            // timers.
            QCoreApplication::instance()->removeEventFilter(this);
            // The paint reaches the screen when the window's backing store is
            // flushed, at the end of the dispatch that painted it.
            QTimer::singleShot(0, this, &FirstPaintWatch::Painted);
        }
        // The paint is only observed: false lets it go on to the widget.
        return false;
    }

  private:
    void Painted() {
        report_.paintedNs = SharedClockNs();
        report_.cpuNs = ProcessCpuNs();
        QTimer::singleShot(kStartupIdleMs, this, &FirstPaintWatch::Idle);
    }

    void Idle() {
        report_.residentKib = ResidentKib();
        if (!idleMs_) {
            Write();
            return;
        }
        // Both clocks are read again here so that the idle figures are differences. A coarse timer
        // may be off by about 5 %: with 2000 ms asked for, the wait may last 2100 ms, and idleNs
        // then holds about 2,100,000,000, the time that really passed.
        idleStartNs_ = SharedClockNs();
        idleStartCpuNs_ = ProcessCpuNs();
        // An ordinary timer: on Windows a precise one is a multimedia timer,
        // whose thread would be part of the idle it measures.
        QTimer::singleShot(std::chrono::milliseconds(*idleMs_), Qt::CoarseTimer, this,
                           &FirstPaintWatch::Idled);
    }

    void Idled() {
        report_.idleNs = SharedClockNs() - idleStartNs_;
        report_.idleCpuNs = ProcessCpuNs() - idleStartCpuNs_;
        Write();
    }

    void Write() {
        if (!WriteStartupReport(file_, report_)) {
            std::fprintf(stderr, "cannot write the start-up report %s\n", file_.string().c_str());
        }
        // The loop is told to end with 0 even if the report could not be written; only the message
        // on stderr tells of it.
        QCoreApplication::exit(0);
    }

    std::filesystem::path file_;
    QStringList windows_;
    std::optional<std::int64_t> idleMs_;
    StartupReport report_;
    std::int64_t idleStartNs_ = 0;
    std::int64_t idleStartCpuNs_ = 0;
};

}  // namespace

void ReportStartupOnFirstPaint(std::initializer_list<const char*> windows) {
    const std::optional<std::filesystem::path> file = StartupReportFile();
    if (!file) {
        return;
    }
    QStringList names;
    for (const char* window : windows) {
        names.append(QString::fromLatin1(window));
    }
    std::optional<std::int64_t> idleMs;
    if (const std::optional<std::string> idle = StartupIdleVariable()) {
        // A value that does not parse leaves idleMs empty, so the report is still made, just
        // without the idle step.
        idleMs = ParseStartupIdleMs(idle->c_str());
        if (!idleMs) {
            std::fprintf(stderr,
                         "%s is not a number of milliseconds from 1 to %lld: \"%s\"; "
                         "no idle is measured\n",
                         kStartupIdleVariable, static_cast<long long>(kLongestStartupIdleMs),
                         idle->c_str());
        }
    }
    new FirstPaintWatch(*file, std::move(names), idleMs);  // owned by the application
}

}  // namespace tessaro
