// tessaro-race-bench: what a paced race costs the processor on its windows,
// against what the windows cost standing idle, on every system the game builds
// for (under Wine too, where tessaro-bench does not build). Prints one
// "name: value" line per figure, each a share of the wall time in per cent:
//
//   tessaro-race-bench [--quick] [--bare-frame FILE]
//
//   bare_frame_idle_cpu_share_pct  the bare frame (tessaro-bare-frame, beside
//                                  this program unless named), a process of
//                                  its own, idling after its first paint
//   frame_idle_cpu_share_pct       the game's frame with its welcome screen,
//                                  idling
//   race_window_idle_cpu_share_pct the race window open, no race
//   race_cpu_share_pct             a race at a step delay of .05 in the race
//                                  window, at the design's size
//   race_fit_cpu_share_pct         the same with the frame filling the screen
//                                  and the course fitted to it
//
// Each over 10 s (1 s with --quick), on the same screen, one after another. The
// game's figures are those of this process, which runs the game as main wires
// it. The windows need a display; on Linux QT_QPA_PLATFORM=offscreen gives them
// one that paints into memory.
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/files.h"
#include "platform/system/startup_report.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "programs/bench/desktop.h"
#include "programs/bench/pacing.h"
#include "race/form1.h"

namespace {

using namespace tessaro;
namespace fs = std::filesystem;

int Fail(const std::string& what) {
    std::fprintf(stderr, "tessaro-race-bench: %s\n", what.c_str());
    return 1;
}

QString Native(const fs::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// Starts the bare frame with a start-up report that asks it to idle `window`
// after its first paint, and gives its processor share over that idle; the
// reason on the standard error and nothing when it failed.
std::optional<double> BareFrameIdleShare(const fs::path& program, const fs::path& folder,
                                         std::chrono::milliseconds window) {
    const fs::path report = folder / "bare-frame-report.txt";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kStartupReportVariable, Native(report));
    environment.insert(kStartupIdleVariable, QString::number(window.count()));
    QProcess bare;
    bare.setProcessEnvironment(environment);
    bare.setWorkingDirectory(Native(folder));
    bare.setProcessChannelMode(QProcess::ForwardedChannels);
    bare.start(Native(program), {});
    const int limit = static_cast<int>(window.count()) + 60'000;
    if (!bare.waitForFinished(limit) || bare.exitStatus() != QProcess::NormalExit ||
        bare.exitCode() != 0) {
        Fail("the bare frame " + program.string() +
             " did not run to its end: " + bare.errorString().toStdString());
        bare.kill();
        bare.waitForFinished();
        return std::nullopt;
    }
    const std::optional<StartupReport> figures = ReadStartupReport(report);
    if (!figures || figures->idleNs <= 0) {
        Fail("the bare frame wrote no report of its idle to " + report.string());
        return std::nullopt;
    }
    return 100.0 * static_cast<double>(figures->idleCpuNs) / static_cast<double>(figures->idleNs);
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
#ifdef _WIN32
    fs::path bareFrame = ProgramDirectory() / "tessaro-bare-frame.exe";
#else
    fs::path bareFrame = ProgramDirectory() / "tessaro-bare-frame";
#endif
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--bare-frame") == 0 && i + 1 < argc) {
            bareFrame = argv[++i];
        } else {
            return Fail("usage: tessaro-race-bench [--quick] [--bare-frame FILE]");
        }
    }
    const auto window = quick ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(10000);
    // What follows a first paint settles before an idle is measured, as the
    // start-up report lets the bare frame settle before its own.
    const auto settle = std::chrono::milliseconds(kStartupIdleMs);

    const bench::DataFolder data;
    if (!data.Ready()) {
        return Fail("the settings files could not be written to a temporary folder");
    }
    Application app(argc, argv);
    bench::Desktop desktop;
    app.SetProgram(&desktop.program);
    // The windows go before the program, and the application stops handing
    // errors to it, on every way out.
    const auto shutDown = qScopeGuard([&] {
        desktop.startup.reset();
        app.SetProgram(nullptr);
    });
#ifdef _WIN32
    std::printf("system: Windows\n");
#else
    std::printf("system: Linux\n");
#endif
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("platform: %s %dx%d\n", qPrintable(QGuiApplication::platformName()), screen.width(),
                screen.height());
    std::fflush(stdout);

    // First, while this process shows nothing.
    const std::optional<double> bareIdle = BareFrameIdleShare(bareFrame, data.Path(), window);
    if (!bareIdle) {
        return 1;
    }
    bench::PrintFigure("bare_frame_idle_cpu_share_pct", *bareIdle);
    std::fflush(stdout);

    if (!bench::ShowFrame(desktop, data.Path(), "tessaro-race-bench")) {
        return 1;
    }
    bench::ProcessEventsUntil([] { return false; }, settle);
    bench::PrintFigure("frame_idle_cpu_share_pct", bench::IdleCpuSharePct(window));
    std::fflush(stdout);

    Form1* race = bench::OpenRaceWindow(desktop.Frame());
    if (race == nullptr) {
        return Fail("the race window was not painted");
    }
    bench::ProcessEventsUntil([] { return false; }, settle);
    bench::PrintFigure("race_window_idle_cpu_share_pct", bench::IdleCpuSharePct(window));
    std::fflush(stdout);
    // Closed as a player closes it, so that the paced race opens a fresh one.
    ControlNamed<QAction>(race, "mnuExit")->trigger();
    bench::FlushUnloads();

    const std::optional<double> racePct =
        bench::MeasurePacedRace(desktop, window, bench::Zoom::Design);
    if (!racePct) {
        return Fail("the paced race was not measured to its stop");
    }
    bench::PrintFigure("race_cpu_share_pct", *racePct);
    std::fflush(stdout);
    const std::optional<double> fitPct =
        bench::MeasurePacedRace(desktop, window, bench::Zoom::FitToScreen);
    if (!fitPct) {
        return Fail("the paced race fitted to the screen was not measured to its stop");
    }
    bench::PrintFigure("race_fit_cpu_share_pct", *fitPct);
    return 0;
}
