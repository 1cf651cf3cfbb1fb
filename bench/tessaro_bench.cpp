// tessaro-bench: the speed of the deal, the moves and whole races, and what a
// paced wait costs, printed one "name: value" line per figure.
//
//   tessaro-bench [--quick]
//
// --quick runs every figure briefly, to check that the tool works.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/generator.h"
#include "platform/qt_event_pump.h"
#include "race/headless_track.h"
#include "race/race_engine.h"

namespace {

using namespace tessaro;
using Steady = std::chrono::steady_clock;

// Keeps the items-per-second rate of each benchmark instead of printing it.
class RateCollector final : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) {
                rates[run.run_name.function_name] = rate->second.value;
            }
        }
    }
    std::map<std::string, double> rates;
};

// A headless race rig: no screen, no events, the system clock and a generator
// seeded from the system, as in play.
struct Rig {
    RaceSettings settings;
    HeadlessTrack track;
    IdlePump pump;
    SystemClock clock;
    ChaChaGenerator generator = ChaChaGenerator::FromSystemEntropy();
    RaceEngine engine{settings, track, pump, clock, generator};

    Rig() {
        settings.Odds = {Value("4"), Value("3"), Value("2"), Value("2"),
                         Value("1"), Value("1"), Value("1"), Value("1")};
        settings.StepDelay = Value("0");
    }
};

// Registers a benchmark that repeats `step` on a fresh rig and reports steps
// per second.
template <typename Step>
void RegisterRate(const char* name, double minTime, Step step) {
    benchmark::RegisterBenchmark(name, [step](benchmark::State& state) {
        Rig rig;
        for (auto _ : state) {
            step(rig);
        }
        state.SetItemsProcessed(state.iterations());
    })->MinTime(minTime);
}

void RegisterEngineBenchmarks(double minTime) {
    RegisterRate("deals", minTime, [](Rig& rig) {
        rig.engine.ShuffleOdds();
        benchmark::DoNotOptimize(rig.engine.OddsSlot());
    });
    RegisterRate("moves", minTime, [](Rig& rig) {
        rig.engine.PickMove();
        benchmark::DoNotOptimize(rig.engine.MoveLane());
    });
    RegisterRate("races", minTime, [](Rig& rig) {
        rig.track.ReturnToStart();
        benchmark::DoNotOptimize(rig.engine.RunRace());
    });
}

struct WaitFigures {
    double cpuSharePct;
    double pacingErrorPct;
};

// Runs `wait` `count` times, measuring the processor time it takes as a share
// of the wall time, and how far the waits as a whole overshoot or fall short of
// what was asked.
template <typename Wait>
WaitFigures MeasureWaits(int count, double delaySeconds, Wait wait) {
    const std::clock_t cpuStart = std::clock();
    const Steady::time_point wallStart = Steady::now();
    for (int i = 0; i < count; ++i) {
        wait();
    }
    const double wall = std::chrono::duration<double>(Steady::now() - wallStart).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double requested = count * delaySeconds;
    return {100.0 * cpu / wall, 100.0 * std::abs(wall - requested) / requested};
}

// The wait as the original polled it: a single-precision timer reading, then
// reading and pumping without pause until the timer passes it plus the delay.
void BusyPollWait(SystemClock& clock, double delaySeconds) {
    const float t0 = static_cast<float>(clock.SecondsSinceMidnight());
    while (static_cast<float>(clock.SecondsSinceMidnight()) < t0 + delaySeconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void Print(const char* name, double value) {
    std::printf("%s: %.6g\n", name, value);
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

    RegisterEngineBenchmarks(quick ? 0.01 : 1.0);
    int benchArgc = 1;
    benchmark::Initialize(&benchArgc, argv);
    RateCollector rates;
    benchmark::RunSpecifiedBenchmarks(&rates);
    Print("deals_per_s", rates.rates["deals"]);
    Print("moves_per_s", rates.rates["moves"]);
    Print("races_per_s", rates.rates["races"]);

    constexpr double kDelay = 0.05;
    const int waits = quick ? 4 : 60;
    Rig rig;
    rig.settings.StepDelay = Value(".05");
    QtEventPump pump;
    RaceEngine paced(rig.settings, rig.track, pump, rig.clock, rig.generator);
    const WaitFigures ours = MeasureWaits(waits, kDelay, [&] { paced.WaitStep(); });
    const WaitFigures busy = MeasureWaits(waits, kDelay, [&] { BusyPollWait(rig.clock, kDelay); });
    Print("wait_cpu_share_pct", ours.cpuSharePct);
    Print("wait_pacing_error_pct", ours.pacingErrorPct);
    Print("busy_wait_cpu_share_pct", busy.cpuSharePct);
    Print("busy_wait_pacing_error_pct", busy.pacingErrorPct);
    // A wait that took no measurable processor time counts as one clock tick.
    const double oursShare = std::max(ours.cpuSharePct, 100.0 / CLOCKS_PER_SEC / (waits * kDelay));
    Print("wait_cpu_ratio", busy.cpuSharePct / oursShare);
    return 0;
}
