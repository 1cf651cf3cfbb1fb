/*
 * Runs the whole program inside a bench process and measures the processor time it uses, idle or
 * during a race. ShowFrame starts the program through Desktop and waits until the welcome window
 * has been painted; only then do OpenRaceWindow and MeasurePacedRace have a frame to work on.
 * Waiting goes through ProcessEventsUntil, which keeps Qt's events flowing under a time limit,
 * with PaintCounter telling when a window has really been drawn. A race is timed from inside its
 * own event handling, since the click that starts it holds the caller until the race is over.
 */
#include "programs/bench/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fstream>

#include "platform/ui/controls.h"
#include "programs/bench/pacing.h"

namespace tessaro::bench {

using Steady = std::chrono::steady_clock;

void InstantMessageBox::Show(const QString& text) {
    log_.last = text;
    if (text.startsWith("The winner is")) {
        ++log_.winners;
    }
}

DataFolder::DataFolder() : folder_(QDir::tempPath() + "/tessaro-bench-XXXXXX") {
    if (!folder_.isValid()) {
        return;
    }
    path_ = std::filesystem::path(folder_.path().toStdU16String());
    ready_ = true;
    const auto write = [this](const char* name, const char* bytes) {
        // Binary mode keeps each \r\n as written; in text mode Windows would turn it into \r\r\n.
        std::ofstream out(path_ / name, std::ios::binary);
        out << bytes;
        // Closed before the check, because an error such as a full disk may show only when the
        // buffer is flushed. One failed write leaves ready_ false for good.
        out.close();
        ready_ = ready_ && !out.fail();
    };
    write("horse.dat", "4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\nBench Downs\r\n");
    write("speed.dat", "0\r\n");
    write("agree.dat", "yes\r\n");
}

PaintCounter::PaintCounter(std::function<bool(const QObject*)> watched)
    : watched_(std::move(watched)) {
    // A filter on the application sees the events of all objects in its thread, so the application
    // object must exist before a counter is made.
    QCoreApplication::instance()->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::Paint && watched_(object)) {
        ++count_;
    }
    return false;
}

// The guard's timeout is itself an event, so it wakes a loop that would otherwise sleep past the
// limit. The condition is asked again at the end, so one met in the last round still counts; it
// must bear being called repeatedly.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool expired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&expired] { expired = true; });
    guard.start(limit);
    while (!done() && !expired) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}

void FlushUnloads() {
    // Named by type, because processEvents alone does not deliver deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ClickStartRace(Form1& race) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        ControlNamed<QPushButton>(race, "Command1")->click();
        loop.quit();
    });
    loop.exec();
}

Form1* OpenRaceWindow(MDIForm1& frame) {
    // Counting starts before the menu action, so that a paint during the action is not missed.
    const PaintCounter painted(
        [](const QObject* object) { return object->inherits("tessaro::Form1"); });
    ControlNamed<QAction>(frame, "mnuStart")->trigger();
    Form1* race = frame.Find<Form1>();
    if (race == nullptr ||
        !ProcessEventsUntil([&] { return painted.Count() > 0; }, std::chrono::seconds(10))) {
        return nullptr;
    }
    return race;
}

bool Desktop::Start(const std::filesystem::path& directory) {
    return program.Run([&] {
        generator = std::make_unique<ChaChaGenerator>(ChaChaGenerator::FromSystemEntropy());
        settingsFiles = std::make_unique<SettingsFiles>(files, directory);
        agreementFiles = std::make_unique<AgreementFiles>(files, directory);
        // Services is built from the objects behind these pointers, so they have to be made first.
        services = std::make_unique<Services>(Services{program, settings, *settingsFiles,
                                                       *agreementFiles, clock, *generator,
                                                       SystemServices{registry, processes, shell}});
        startup = std::make_unique<Startup>(*services);
        startup->Start();
    });
}

bool ShowFrame(Desktop& desktop, const std::filesystem::path& directory, const char* tool) {
    const PaintCounter welcomePainted(
        [](const QObject* object) { return object->inherits("tessaro::frmWelcome"); });
    if (!desktop.Start(directory)) {
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(desktop.messages.last));
        return false;
    }
    if (!ProcessEventsUntil(
            [&] { return desktop.Frame().isVisible() && welcomePainted.Count() > 0; },
            std::chrono::seconds(10))) {
        std::fprintf(stderr, "%s: the frame was not painted\n", tool);
        return false;
    }
    return true;
}

double IdleCpuSharePct(std::chrono::milliseconds window) {
    const double cpu = ProcessCpuSeconds();
    const Steady::time_point start = Steady::now();
    ProcessEventsUntil([] { return false; }, window);
    // The real elapsed time, as the loop can overrun the window: 0.05 s of processor time in 5 s
    // gives 1.0.
    const double wall = std::chrono::duration<double>(Steady::now() - start).count();
    return 100.0 * (ProcessCpuSeconds() - cpu) / wall;
}

std::optional<double> MeasurePacedRace(Desktop& desktop, std::chrono::milliseconds window,
                                       Zoom zoom) {
    desktop.settings.StepDelay = Value(".05");
    const QPointer<Form1> race = OpenRaceWindow(desktop.Frame());
    if (race.isNull()) {
        return std::nullopt;
    }
    if (zoom == Zoom::FitToScreen) {
        QWidget& frame = desktop.Frame();
        frame.setGeometry(frame.screen()->availableGeometry());
        ProcessEventsUntil(
            [&] { return frame.size() == frame.screen()->availableGeometry().size(); },
            std::chrono::seconds(5));
        race->FitToWindow();
        PrintFigure("race_fit_zoom", race->Zoom());
    }
    struct Sample {
        double cpu;
        Steady::time_point wall;
    };
    std::optional<Sample> first;
    std::optional<Sample> last;
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    // Fires in stages: every 10 ms until the first move, then once after the window. Returning
    // without a restart leaves a sample empty, which makes the result nullopt.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (race.isNull() || !race->Racing()) {
            return;  // the race ended before the measurement did
        }
        if (!first) {
            if (race->Engine().MovesMade() == 0) {
                probe.start(10);  // still dealing, or the first move is still to come
                return;
            }
            first = Sample{ProcessCpuSeconds(), Steady::now()};
            // The window's end on an ordinary timer: on Windows a precise one is
            // a multimedia timer, whose thread would stay up for the whole
            // window and hide what the race's own timers cost.
            probe.setTimerType(Qt::CoarseTimer);
            probe.start(window);
            return;
        }
        last = Sample{ProcessCpuSeconds(), Steady::now()};
        desktop.Frame().Unload<Form1>();
    });
    // Started before the click, which blocks; the probe fires while the race runs.
    probe.start(50);
    const int winners = desktop.messages.winners;
    ClickStartRace(*race);
    FlushUnloads();
    // A new winner means the race finished by itself, so the figure is dropped.
    if (!first || !last || desktop.messages.winners != winners || !race.isNull()) {
        return std::nullopt;
    }
    const double wall = std::chrono::duration<double>(last->wall - first->wall).count();
    return 100.0 * (last->cpu - first->cpu) / wall;
}

}  // namespace tessaro::bench
