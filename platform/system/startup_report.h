#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaro {

// The start-up measurement that tessaro-startup-bench takes of the program and of
// the bare frame it compares it with. When this environment variable names a
// file, the program writes a report there once its first window has been
// painted and has stood idle a moment, and then ends. Without it the program
// does nothing of the kind.
inline constexpr char kStartupReportVariable[] = "TESSARO_STARTUP_REPORT";

// How long the program stands idle after its first paint before its memory is
// read.
inline constexpr int kStartupIdleMs = 500;

// When this environment variable holds a number of milliseconds as well, the
// program then stands idle that much longer, measuring its processor time
// over it (tessaro-race-bench: the bare frame idling beside a race), before it
// writes the report.
inline constexpr char kStartupIdleVariable[] = "TESSARO_STARTUP_IDLE_MS";
// The longest measured idle the variable may ask for: a day.
inline constexpr std::int64_t kLongestStartupIdleMs = 24 * 3600 * 1000;

struct StartupReport {
    // When the first painted window reached the screen, on SharedClockNs.
    std::int64_t paintedNs = 0;
    // The processor time the process had taken by then, all its threads, user
    // and system.
    std::int64_t cpuNs = 0;
    // The resident memory once idle, in KiB.
    std::int64_t residentKib = 0;
    // The measured idle after that, on SharedClockNs, and the processor time
    // taken over it; both 0 when none was asked for.
    std::int64_t idleNs = 0;
    std::int64_t idleCpuNs = 0;
};

// Nanoseconds on a monotonic clock that every process of the machine reads
// alike, so that one process can time another's start.
std::int64_t SharedClockNs();

// The processor time of this process so far, all threads, user and system.
std::int64_t ProcessCpuNs();

// This process's resident memory in KiB (VmRSS on Linux, the working set on
// Windows); 0 when the system does not say.
std::int64_t ResidentKib();

// The report file the environment names, if any.
std::optional<std::filesystem::path> StartupReportFile();

// The measured idle that `text`, the idle variable's value, asks for: a whole
// number of milliseconds from 1 to kLongestStartupIdleMs. Nothing for anything
// else, which the program reports and ignores.
std::optional<std::int64_t> ParseStartupIdleMs(const char* text);

// The idle variable's value, if it is set.
std::optional<std::string> StartupIdleVariable();

// Writes and reads the report: "name: value" lines. Reading gives nothing
// when the file is missing or incomplete.
bool WriteStartupReport(const std::filesystem::path& file, const StartupReport& report);
std::optional<StartupReport> ReadStartupReport(const std::filesystem::path& file);

}  // namespace tessaro
