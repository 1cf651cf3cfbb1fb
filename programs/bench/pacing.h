#pragma once

// What a paced wait costs and how well it keeps the pace, measured the same
// way by tessaro-bench and by tessaro-pace-bench (the one the Windows build
// has, which lacks Google Benchmark).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tessaro::bench {

// The processor time of the whole process, all threads, in seconds.
inline double ProcessCpuSeconds() {
#ifdef _WIN32
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime) *
               1e-7;
    };
    return seconds(kernel) + seconds(user);
#else
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

struct WaitFigures {
    double cpuSharePct;     // processor time as a share of the wall time
    double pacingErrorPct;  // how far the waits together miss the time asked, either way
    // How late each wait ends, as a share of the delay asked (negative: early).
    double lateMeanPct;
    double lateMedianPct;
    double lateMaxPct;
};

// Runs `wait` `count` times (count > 0), each asked to last `delaySeconds`.
template <typename Wait>
WaitFigures MeasureWaits(int count, double delaySeconds, Wait wait) {
    using Steady = std::chrono::steady_clock;
    std::vector<double> late;
    late.reserve(static_cast<std::size_t>(count));
    const double cpuStart = ProcessCpuSeconds();
    const Steady::time_point wallStart = Steady::now();
    for (int i = 0; i < count; ++i) {
        const Steady::time_point start = Steady::now();
        wait();
        const double took = std::chrono::duration<double>(Steady::now() - start).count();
        late.push_back(100.0 * (took - delaySeconds) / delaySeconds);
    }
    const double wall = std::chrono::duration<double>(Steady::now() - wallStart).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double requested = count * delaySeconds;
    double sum = 0.0;
    for (const double value : late) {
        sum += value;
    }
    std::vector<double> sorted = late;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    const double median =
        sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    return {100.0 * cpu / wall, 100.0 * std::abs(wall - requested) / requested, sum / count, median,
            sorted.back()};
}

inline void PrintFigure(const char* name, double value) {
    std::printf("%s: %.6g\n", name, value);
}

// The lateness figures of `figures` under `prefix`: prefix_late_mean_pct and so on.
inline void PrintLateness(const char* prefix, const WaitFigures& figures) {
    std::printf("%s_late_mean_pct: %.6g\n", prefix, figures.lateMeanPct);
    std::printf("%s_late_median_pct: %.6g\n", prefix, figures.lateMedianPct);
    std::printf("%s_late_max_pct: %.6g\n", prefix, figures.lateMaxPct);
}

}  // namespace tessaro::bench
