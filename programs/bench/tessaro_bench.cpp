// tessaro-bench: first the program's start against a bare frame of the same
// toolkit, as processes of their own (tessaro-startup-bench); then the speed of
// the deal, the moves and whole races, and what a paced wait costs, printed one
// "name: value" line per figure; then the program on its windows: the start-up,
// the memory after a race, the processor time of a paced race and the pace of
// painted races.
//
//   tessaro-bench [--quick]
//
// --quick runs every figure briefly, to check that the tool works (one warm
// start of each for the comparison). The windows need a display;
// QT_QPA_PLATFORM=offscreen gives them one that paints into memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScopeGuard>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/errors.h"
#include "platform/system/event_pump.h"
#include "platform/system/files.h"
#include "platform/system/generator.h"
#include "platform/system/sleep.h"
#include "platform/system/text_file.h"
#include "platform/system/text_reader.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/program.h"
#include "platform/ui/qt_event_pump.h"
#include "programs/bench/desktop.h"
#include "programs/bench/pacing.h"
#include "race/form1.h"
#include "race/headless_track.h"
#include "race/race_engine.h"
#include "settings/field_errors.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "shell/agreement.h"
#include "shell/frm_agree.h"

namespace {

using namespace tessaro;
using Steady = std::chrono::steady_clock;
using bench::ClickStartRace;
using bench::DataFolder;
using bench::Desktop;
using bench::FlushUnloads;
using bench::MeasurePacedRace;
using bench::MeasureWaits;
using bench::OpenRaceWindow;
using bench::ShowFrame;
using bench::WaitFigures;
using bench::Zoom;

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

// A figure of /proc/self/status in MiB (VmRSS: resident now, VmHWM: the peak
// since the last ResetPeakResident); 0 when unknown.
double StatusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
        }
    }
    return 0.0;
}

double ResidentMb() {
    return StatusMb("VmRSS");
}

void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double SecondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// How long `step` takes, in milliseconds, and how far above the resident set
// before it the peak went meanwhile, in MiB.
struct StepCost {
    double ms;
    double peakGrowthMb;
};

StepCost Measure(const std::function<void()>& step) {
    // What earlier steps freed goes back to the system first, so that it does
    // not hide this step's growth.
    malloc_trim(0);
    ResetPeakResident();
    const double before = ResidentMb();
    const Steady::time_point start = Steady::now();
    step();
    const double ms = 1000.0 * SecondsSince(start);
    return {ms, std::max(0.0, StatusMb("VmHWM") - before)};
}

// How showing license.txt went: its time and memory until the gate has been
// shown, or refused for the licence's size.
struct LicenceShown {
    StepCost cost;
    bool shown = false;
    bool refusedForSize = false;
};

LicenceShown ShowLicence(const std::filesystem::path& folder, Program& program,
                         TextFileSlot& slot) {
    std::ofstream(folder / "agree.dat", std::ios::binary) << "no\r\n";
    LicenceShown result;
    std::unique_ptr<frmAgree> gate;
    AgreementFiles files(slot, folder);
    result.cost = Measure([&] {
        try {
            gate = frmAgree::Load(
                program, files, [] {}, [] {});
            // Until the window has been laid out and painted.
            QCoreApplication::processEvents();
        } catch (const RuntimeError& error) {
            result.refusedForSize = error.kind() == ErrorKind::FileTooLong;
        }
    });
    result.shown = gate != nullptr && gate->isVisible();
    gate.reset();
    std::ofstream(folder / "agree.dat", std::ios::binary) << "yes\r\n";
    return result;
}

// Files far larger than any real one: how long they take and what they cost.
// `mb` sets their size; the licence is made of short lines, as a real one is.
bool MeasureLargeFiles(const std::filesystem::path& folder, int mb, Program& program) {
    const std::string nine = "4\r\n3\r\n2\r\n2\r\n1\r\n1\r\n1\r\n1\r\nBench Downs\r\n";
    const std::size_t bytes = static_cast<std::size_t>(mb) * 1024 * 1024;
    const auto write = [&](const char* name, const std::string& head, char fill) {
        std::ofstream out(folder / name, std::ios::binary);
        out << head;
        const std::string block(1024 * 1024, fill);
        for (std::size_t written = 0; written < bytes; written += block.size()) {
            out << block;
        }
    };
    TextFileSlot slot;
    RaceSettings settings;
    SettingsFiles files(slot, folder);

    // Nine fields, then megabytes more that are never needed.
    write("horse.dat", nine, '\n');
    const StepCost tail = Measure([&] { files.LoadRaceSettings(settings); });
    // A track name of megabytes: refused, naming the file.
    write("horse.dat", nine.substr(0, nine.rfind("Bench")), 'x');
    bool refused = false;
    const StepCost track = Measure([&] {
        try {
            files.LoadRaceSettings(settings);
        } catch (const RuntimeError&) {
            refused = true;
        }
    });
    // Megabytes of blanks before the first odds value: refused as soon as they
    // pass a value's limit.
    write("horse.dat", "", ' ');
    bool blanksRefused = false;
    const StepCost blanks = Measure([&] {
        try {
            files.LoadRaceSettings(settings);
        } catch (const RuntimeError& error) {
            blanksRefused = error.kind() == ErrorKind::ValueTooLong;
        }
    });
    // A horse speed of megabytes that is not a number: refused, quoting its start.
    const Value delay(std::string(bytes, 'x'));
    QString message;
    const StepCost speed = Measure([&] {
        try {
            StepDelaySeconds(delay);
        } catch (const TypeMismatchError& error) {
            message = RunTimeErrorText(error);
        }
    });
    // A licence of megabytes of short lines: refused for its size.
    {
        std::ofstream licence(folder / "license.txt", std::ios::binary);
        const std::string line = "The licence grants the right to run this program.\r\n";
        for (std::size_t written = 0; written < bytes; written += line.size()) {
            licence << line;
        }
    }
    const LicenceShown licence = ShowLicence(folder, program, slot);
    std::ofstream(folder / "horse.dat", std::ios::binary) << nine;
    std::filesystem::remove(folder / "license.txt");

    const std::string size = std::to_string(mb) + "mb";
    Print(("horse_dat_" + size + "_tail_load_ms").c_str(), tail.ms);
    Print(("horse_dat_" + size + "_tail_peak_growth_mb").c_str(), tail.peakGrowthMb);
    Print(("track_name_" + size + "_refused_ms").c_str(), track.ms);
    Print(("track_name_" + size + "_peak_growth_mb").c_str(), track.peakGrowthMb);
    Print(("leading_blanks_" + size + "_refused_ms").c_str(), blanks.ms);
    Print(("delay_" + size + "_refused_ms").c_str(), speed.ms);
    Print(("licence_" + size + "_refused_ms").c_str(), licence.cost.ms);
    Print(("licence_" + size + "_refused_peak_growth_mb").c_str(), licence.cost.peakGrowthMb);
    return refused && blanksRefused && message.size() < 200 && licence.refusedForSize;
}

// The largest licence the gate takes, in the shapes that cost it most: short
// lines, empty lines (the most lines to the byte), and lines of 64 KiB of words
// (the most wrapping); and the shipped one for comparison. Each is shown.
bool MeasureLargestLicences(const std::filesystem::path& folder, Program& program) {
    TextFileSlot slot;
    const std::size_t bound = AgreementFiles::kMaxLicenseBytes;
    std::string words;
    while (words.size() < TextReader::kMaxValueBytes - 2) {
        words += "licence ";
    }
    words.resize(TextReader::kMaxValueBytes - 2);
    struct Shape {
        const char* name;
        std::string line;  // with its line end
    };
    const Shape shapes[] = {
        {"short_lines", "The licence grants the right to run this program.\r\n"},
        {"empty_lines", "\r\n"},
        {"long_lines", words + "\r\n"},
    };
    bool allShown = true;
    for (const Shape& shape : shapes) {
        {
            std::ofstream licence(folder / "license.txt", std::ios::binary);
            for (std::size_t written = 0; written + shape.line.size() <= bound;
                 written += shape.line.size()) {
                licence << shape.line;
            }
        }
        const LicenceShown shown = ShowLicence(folder, program, slot);
        Print((std::string("licence_largest_") + shape.name + "_shown_ms").c_str(), shown.cost.ms);
        Print((std::string("licence_largest_") + shape.name + "_peak_growth_mb").c_str(),
              shown.cost.peakGrowthMb);
        allShown = allShown && shown.shown;
    }
    std::filesystem::remove(folder / "license.txt");
    return allShown;
}

// The program's start against the bare frame: tessaro-startup-bench, beside this
// program, run before this process has made any window or read any font of its
// own, so that a cold start finds nothing of them in the caches. Its lines go
// out with this program's.
bool CompareStartups(bool quick) {
    std::string tool = (ProgramDirectory() / "tessaro-startup-bench").string();
    std::vector<std::string> args{tool};
    if (quick) {
        args.insert(args.end(), {"--runs", "1", "--warm-only"});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Fail(const char* what) {
    std::fprintf(stderr, "tessaro-bench: %s\n", what);
    return 1;
}

struct PaintedRaces {
    double movesPerSecond = 0.0;
    double residentMbAfterFirst = 0.0;
};

// Runs whole races at a step delay of 0 in the open race window, at least
// `minRaces` of them and for at least `minSeconds`. Each is timed from the click
// to the end of its handler: the bets call, the deal, the moves, each one
// painted, the winner and the horses back at the start.
std::optional<PaintedRaces> RunPaintedRaces(Desktop& desktop, Form1& race, int minRaces,
                                            double minSeconds) {
    desktop.settings.StepDelay = Value("0");
    PaintedRaces result;
    long long moves = 0;
    double seconds = 0.0;
    for (int races = 0; races < minRaces || seconds < minSeconds; ++races) {
        const int winners = desktop.messages.winners;
        const Steady::time_point start = Steady::now();
        ClickStartRace(race);
        seconds += SecondsSince(start);
        moves += race.Engine().MovesMade();
        if (desktop.messages.winners != winners + 1) {
            return std::nullopt;  // the race did not run to a winner
        }
        if (races == 0) {
            result.residentMbAfterFirst = ResidentMb();
        }
    }
    result.movesPerSecond = static_cast<double>(moves) / seconds;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        }
    }
    if (!CompareStartups(quick)) {
        return Fail("the start-up was not compared with the bare frame");
    }
    const DataFolder data;
    if (!data.Ready()) {
        return Fail("the settings files could not be written to a temporary folder");
    }

    // The start-up in this process: from just before the application object is
    // made, as main makes it, to the frame on screen with its welcome screen
    // painted. The starts compared above have brought the program's files into
    // the caches. The settings files are written beforehand; a player's are on
    // disk already.
    const Steady::time_point launch = Steady::now();
    Application app(argc, argv);
    Desktop desktop;
    app.SetProgram(&desktop.program);
    // The windows go before the program, and the application stops handing
    // errors to it, on every way out.
    const auto shutDown = qScopeGuard([&] {
        desktop.startup.reset();
        app.SetProgram(nullptr);
    });
    if (!ShowFrame(desktop, data.Path(), "tessaro-bench")) {
        return 1;
    }
    const double startupMs = 1000.0 * SecondsSince(launch);
    // The figures on the windows depend on where they are drawn.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("platform: %s %dx%d\n", qPrintable(QGuiApplication::platformName()), screen.width(),
                screen.height());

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
    std::optional<FineTimerScope> racing(std::in_place);  // as while a race runs
    const WaitFigures ours = MeasureWaits(waits, kDelay, [&] { paced.WaitStep(); });
    racing.reset();
    const WaitFigures busy = MeasureWaits(waits, kDelay, [&] { BusyPollWait(rig.clock, kDelay); });
    Print("wait_cpu_share_pct", ours.cpuSharePct);
    Print("wait_pacing_error_pct", ours.pacingErrorPct);
    bench::PrintLateness("wait", ours);
    Print("busy_wait_cpu_share_pct", busy.cpuSharePct);
    Print("busy_wait_pacing_error_pct", busy.pacingErrorPct);
    // A wait that took no measurable processor time counts as one clock tick.
    const double oursShare = std::max(ours.cpuSharePct, 100.0 / CLOCKS_PER_SEC / (waits * kDelay));
    Print("wait_cpu_ratio", busy.cpuSharePct / oursShare);

    Form1* race = OpenRaceWindow(desktop.Frame());
    if (race == nullptr) {
        return Fail("the race window was not painted");
    }
    const std::optional<PaintedRaces> painted =
        RunPaintedRaces(desktop, *race, quick ? 1 : 5, quick ? 0.0 : 3.0);
    if (!painted) {
        return Fail("a race at a step delay of 0 did not name a winner");
    }
    // Closed as a player closes it, so that the paced race opens a fresh one.
    ControlNamed<QAction>(race, "mnuExit")->trigger();
    FlushUnloads();
    const auto measured =
        quick ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(10000);
    const std::optional<double> racePct = MeasurePacedRace(desktop, measured, Zoom::Design);
    const std::optional<double> fitPct = MeasurePacedRace(desktop, measured, Zoom::FitToScreen);
    if (!racePct || !fitPct) {
        return Fail("the paced race was not measured to its stop");
    }

    if (!MeasureLargeFiles(data.Path(), quick ? 2 : 16, desktop.program) ||
        (!quick && !MeasureLargeFiles(data.Path(), 100, desktop.program))) {
        return Fail("a large file was not refused as it should be");
    }
    if (!MeasureLargestLicences(data.Path(), desktop.program)) {
        return Fail("the largest licence the gate takes was not shown");
    }

    Print("startup_ms", startupMs);
    Print("rss_mb_after_race", painted->residentMbAfterFirst);
    Print("race_cpu_share_pct", *racePct);
    Print("race_fit_cpu_share_pct", *fitPct);
    Print("moves_painted_per_s", painted->movesPerSecond);
    return 0;
}
