/*
 * Takes the clock, processor time and memory readings that a start-up report holds, reads the
 * environment variables that ask for one, and writes the report to a file or reads it back. Each
 * reading has a Windows and a POSIX branch that end in the same unit. The reader recognises fields
 * by the names the writer prints, so the two must change together.
 */
#include "platform/system/startup_report.h"

#include <cstdlib>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <time.h>
#endif

namespace tessaro {

std::int64_t SharedClockNs() {
#ifdef _WIN32
    // The performance counter is one for the whole machine.
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Whole seconds and the rest are scaled apart, because count times 1e9 would overflow 64 bits
    // after about 15 minutes at 10 MHz. At that rate 25,000,000 counts give 2 s and a rest of
    // 5,000,000, together 2,500,000,000 ns.
    const std::int64_t seconds = count.QuadPart / frequency.QuadPart;
    const std::int64_t rest = count.QuadPart % frequency.QuadPart;
    return seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency.QuadPart;
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
}

std::int64_t ProcessCpuNs() {
#ifdef _WIN32
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    const auto ticks = [](const FILETIME& time) {
        // Widened before the shift, as shifting a 32-bit value by 32 is undefined.
        return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) * 100;  // in units of 100 ns
#else
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<std::int64_t>(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
#endif
}

std::int64_t ResidentKib() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return static_cast<std::int64_t>(counters.WorkingSetSize / 1024);
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Searching backwards from position 0 matches only at the start of the line. For "VmRSS:
        // 5120 kB", strtoll then skips the blanks and stops at the unit, giving 5120.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtoll(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
#endif
}

std::optional<std::filesystem::path> StartupReportFile() {
#ifdef _WIN32
    // The name is spelled out again as a wide string, so it must stay equal to
    // kStartupReportVariable. A variable that is set but empty counts as unset.
    const wchar_t* wide = _wgetenv(L"TESSARO_STARTUP_REPORT");
    if (wide == nullptr || *wide == L'\0') {
        return std::nullopt;
    }
    return std::filesystem::path(wide);
#else
    const char* file = std::getenv(kStartupReportVariable);
    if (file == nullptr || *file == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(file);
#endif
}

std::optional<std::int64_t> ParseStartupIdleMs(const char* text) {
    std::int64_t ms = 0;
    const char* digit = text;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        ms = ms * 10 + (*digit - '0');
        // Checked after every digit, so ms stays far from overflow however long the text is.
        if (ms > kLongestStartupIdleMs) {
            return std::nullopt;
        }
    }
    // Turns away text without a leading digit, text with anything after the digits, and zero: "",
    // "-5", "250ms" and "0" all give nothing, while "007" gives 7.
    if (digit == text || *digit != '\0' || ms < 1) {
        return std::nullopt;
    }
    return ms;
}

std::optional<std::string> StartupIdleVariable() {
    const char* text = std::getenv(kStartupIdleVariable);
    if (text == nullptr) {
        return std::nullopt;
    }
    // Copied because a later change to the environment may invalidate the pointer. An empty value
    // is still returned, unlike in StartupReportFile.
    return std::string(text);
}

bool WriteStartupReport(const std::filesystem::path& file, const StartupReport& report) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "painted_ns: " << report.paintedNs << "\ncpu_ns: " << report.cpuNs
        << "\nresident_kib: " << report.residentKib << "\nidle_ns: " << report.idleNs
        << "\nidle_cpu_ns: " << report.idleCpuNs << "\n";
    // Closing flushes the buffer, so a failed last write shows in fail(), as does a file that
    // could not be opened.
    out.close();
    return !out.fail();
}

std::optional<StartupReport> ReadStartupReport(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string name;
    StartupReport report;
    bool painted = false;
    bool cpu = false;
    bool resident = false;
    std::int64_t value = 0;
    // Ends at the end of the file or at the first value that is not a number; a missing file ends
    // it at once. Unknown names with a numeric value are skipped, and a repeated name keeps its
    // last value.
    while (in >> name >> value) {
        if (name == "painted_ns:") {
            report.paintedNs = value;
            painted = true;
        } else if (name == "cpu_ns:") {
            report.cpuNs = value;
            cpu = true;
        } else if (name == "resident_kib:") {
            report.residentKib = value;
            resident = true;
        } else if (name == "idle_ns:") {
            report.idleNs = value;
        } else if (name == "idle_cpu_ns:") {
            report.idleCpuNs = value;
        }
    }
    // The idle fields are not required; they stay 0 when absent.
    if (!painted || !cpu || !resident) {
        return std::nullopt;
    }
    return report;
}

}  // namespace tessaro
