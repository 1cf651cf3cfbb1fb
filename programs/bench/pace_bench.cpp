// tessaro-pace-bench: how well a race's wait keeps its pace, the one figure of
// tessaro-bench that differs between systems, in a program that builds
// wherever the game does (the Windows build has no Google Benchmark). It times
// the race engine's waits at a step delay of .05 over the event pump that the
// game uses, as a race runs them, and over the pump of a program without
// windows, and prints one "name: value" line per figure:
//
//   tessaro-pace-bench [--quick]
//
// wait_late_mean_pct, _median_pct and _max_pct are how late a wait ends, as a
// share of the .05 s asked; wait_pacing_error_pct is how far the waits
// together miss the time asked; wait_cpu_share_pct their processor time as a
// share of the wall time. idle_ is the same for the pump without windows.
#include <QCoreApplication>
#include <cstring>

#include "platform/system/clock.h"
#include "platform/system/event_pump.h"
#include "platform/system/generator.h"
#include "platform/system/sleep.h"
#include "platform/ui/qt_event_pump.h"
#include "programs/bench/pacing.h"
#include "race/headless_track.h"
#include "race/race_engine.h"
#include "settings/race_settings.h"

namespace {

using namespace tessaro;

bench::WaitFigures MeasureRaceWaits(EventPump& pump, int waits, double delay) {
    RaceSettings settings;
    settings.StepDelay = Value(".05");
    HeadlessTrack track;
    SystemClock clock;
    ChaChaGenerator generator = ChaChaGenerator::FromSystemEntropy();
    RaceEngine engine(settings, track, pump, clock, generator);
    const FineTimerScope racing;  // as while a race runs
    return bench::MeasureWaits(waits, delay, [&] { engine.WaitStep(); });
}

void PrintFigures(const char* prefix, const bench::WaitFigures& figures) {
    bench::PrintLateness(prefix, figures);
    std::printf("%s_pacing_error_pct: %.6g\n", prefix, figures.pacingErrorPct);
    std::printf("%s_cpu_share_pct: %.6g\n", prefix, figures.cpuSharePct);
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        }
    }
    QCoreApplication app(argc, argv);
    constexpr double kDelay = 0.05;
    const int waits = quick ? 4 : 200;
#ifdef _WIN32
    std::printf("system: Windows\n");
#else
    std::printf("system: Linux\n");
#endif
    std::printf("high_resolution_sleep: %d\n", HasHighResolutionSleep() ? 1 : 0);
    QtEventPump pump;
    PrintFigures("wait", MeasureRaceWaits(pump, waits, kDelay));
    IdlePump idle;
    PrintFigures("idle_wait", MeasureRaceWaits(idle, waits, kDelay));
    return 0;
}
