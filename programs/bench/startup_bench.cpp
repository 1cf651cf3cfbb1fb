// tessaro-startup-bench: the game's start against a bare frame of the same
// toolkit, each started as a process of its own, to its first painted window.
//
//   tessaro-startup-bench [--runs N] [--warm-only] [--game FILE] [--bare-frame FILE]
//
// Three cases, started in turn N times each (5 by default): the bare frame
// (tessaro-bare-frame), the game to its frame with the welcome screen (agree.dat
// "yes"), and the game to its licence window (agree.dat "no"). Each case runs
// from a temporary folder of its own that holds a copy of its program and, for
// the game, its files. A start is timed from just before the process is made to
// the moment its first window has been painted, which the program reports (see
// platform/system/startup_report.h) with the processor time it had taken by
// then; its memory is read once it has stood idle for a moment after that.
// Prints one "name: value" line per figure: the medians, and the game's against
// the bare frame's as ratios, warm (after a start of each that is not counted)
// and cold (the system's file caches dropped before each start, which needs
// root; otherwise it says so and measures warm only). On a busy machine the
// processor time says more than the time on the clock, which includes the
// waits for a processor.
//
// The programs are found beside this one unless named. On Linux the windows
// need a display; QT_QPA_PLATFORM=offscreen gives them one that paints into
// memory. Each program started is the display's only client: an X server that
// resets when its last client leaves (Xvfb does, unless started with -noreset)
// makes every start wait for the reset, which no desktop does between programs.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system/files.h"
#include "platform/system/startup_report.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;
using namespace tessaro;

// How long one start may take before it counts as hung.
constexpr std::chrono::seconds kStartLimit(60);

#ifdef _WIN32
constexpr char kExeSuffix[] = ".exe";
#else
constexpr char kExeSuffix[] = "";
#endif

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "tessaro-startup-bench: %s\n", what.c_str());
    std::exit(1);
}

void Print(const std::string& name, double value) {
    std::printf("%s: %.4g\n", name.c_str(), value);
    std::fflush(stdout);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A fresh temporary folder, removed at the end.
class TempFolder {
  public:
    explicit TempFolder(const std::string& purpose) {
        const fs::path base = fs::temp_directory_path();
#ifdef _WIN32
        for (int n = 0;; ++n) {
            path_ = base / ("tessaro-startup-" + purpose + "-" +
                            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
            std::error_code error;
            if (fs::create_directory(path_, error)) {
                break;
            }
            if (error || n > 1000) {
                Die("cannot make a temporary folder in " + base.string());
            }
        }
#else
        std::string name = (base / ("tessaro-startup-" + purpose + "-XXXXXX")).string();
        if (mkdtemp(name.data()) == nullptr) {
            Die("cannot make a temporary folder in " + base.string() + ": " + std::strerror(errno));
        }
        path_ = name;
#endif
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const {
        return path_;
    }

  private:
    fs::path path_;
};

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (out.fail()) {
        Die("cannot write " + file.string());
    }
}

void CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) {
        Die("cannot copy " + from.string() + " to " + to.string() + ": " + error.message());
    }
}

// One way of starting: a program copied into a folder of its own, with the
// files it reads there too.
class Case {
  public:
    Case(std::string name, const fs::path& program) : name_(std::move(name)), folder_(name_) {
        program_ = folder_.Path() / program.filename();
        CopyFile(program, program_);
        // A configuration folder of its own, empty: nothing saved elsewhere by
        // whoever runs the benchmark is found or pointed out.
        fs::create_directory(folder_.Path() / "config");
    }

    const std::string& Name() const { return name_; }
    const fs::path& Folder() const { return folder_.Path(); }

    struct Sample {
        double ms;
        double cpuMs;
        double residentMb;
    };

    // Starts the program and waits for it to report and end.
    Sample Start() const {
        const fs::path report = folder_.Path() / "report.txt";
        const fs::path log = folder_.Path() / "output.txt";
        fs::remove(report);
        const std::int64_t launched = SharedClockNs();
        const int status = Run(report, log);
        const std::optional<StartupReport> figures = ReadStartupReport(report);
        if (status != 0 || !figures) {
            std::ifstream output(log);
            const std::string said((std::istreambuf_iterator<char>(output)), {});
            Die(name_ + ": the program ended with status " + std::to_string(status) +
                (figures ? "" : " without a report") + (said.empty() ? "" : "; it said:\n" + said));
        }
        return {static_cast<double>(figures->paintedNs - launched) / 1e6,
                static_cast<double>(figures->cpuNs) / 1e6,
                static_cast<double>(figures->residentKib) / 1024.0};
    }

  private:
#ifdef _WIN32
    int Run(const fs::path& report, const fs::path&) const {
        // The environment with the report file and an empty per-user folder.
        std::wstring block;
        const wchar_t* strings = GetEnvironmentStringsW();
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring line(entry);
            if (line.rfind(L"TESSARO_STARTUP_REPORT=", 0) != 0 && line.rfind(L"APPDATA=", 0) != 0) {
                block += line;
                block += L'\0';
            }
        }
        FreeEnvironmentStringsW(const_cast<wchar_t*>(strings));
        block += L"TESSARO_STARTUP_REPORT=" + report.wstring() + L'\0';
        block += L"APPDATA=" + (folder_.Path() / "config").wstring() + L'\0';
        block += L'\0';
        std::wstring commandLine = L"\"" + program_.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program_.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                            CREATE_UNICODE_ENVIRONMENT, block.data(), folder_.Path().c_str(),
                            &startup, &process)) {
            Die(name_ + ": cannot start " + program_.string() + ": error " +
                std::to_string(GetLastError()));
        }
        CloseHandle(process.hThread);
        const DWORD limit = static_cast<DWORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kStartLimit).count());
        if (WaitForSingleObject(process.hProcess, limit) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hProcess);
            Die(name_ + ": no report within " + std::to_string(kStartLimit.count()) + " s");
        }
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        return static_cast<int>(code);
    }
#else
    int Run(const fs::path& report, const fs::path& log) const {
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string line(*entry);
            if (line.rfind("TESSARO_STARTUP_REPORT=", 0) != 0 &&
                line.rfind("XDG_CONFIG_HOME=", 0) != 0) {
                env.push_back(line);
            }
        }
        env.push_back(std::string(kStartupReportVariable) + "=" + report.string());
        env.push_back("XDG_CONFIG_HOME=" + (folder_.Path() / "config").string());
        std::vector<char*> envp;
        for (std::string& line : env) {
            envp.push_back(line.data());
        }
        envp.push_back(nullptr);
        std::string program = program_.string();
        char* argv[] = {program.data(), nullptr};

        // What the program says (the toolkit's warnings) goes to a file, shown
        // only when the start fails.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = 0;
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            Die(name_ + ": cannot start " + program + ": " + std::strerror(error));
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        int status = 0;
        for (;;) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                break;
            }
            if (done < 0 && errno != EINTR) {
                Die(name_ + ": lost the program: " + std::strerror(errno));
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                Die(name_ + ": no report within " + std::to_string(kStartLimit.count()) + " s");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
#endif

    std::string name_;
    TempFolder folder_;
    fs::path program_;
};

// Drops the system's file caches, so that the next start reads its program,
// libraries and fonts from the disk. False when this process may not.
bool DropCaches() {
#ifdef _WIN32
    // Under Wine, Linux's own switch is in reach through the root drive.
    std::ofstream drop("Z:\\proc\\sys\\vm\\drop_caches");
#else
    sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
#endif
    drop << "3\n";
    drop.close();
    return drop.good();
}

void PrintLoadAverage(const char* when) {
#ifdef _WIN32
    std::ifstream load("Z:\\proc\\loadavg");
#else
    std::ifstream load("/proc/loadavg");
#endif
    double one = 0;
    double five = 0;
    double fifteen = 0;
    if (load >> one >> five >> fifteen) {
        std::printf("load_average_%s: %.2f %.2f %.2f\n", when, one, five, fifteen);
    }
}

enum class Temperature { Warm, Cold };

// Starts the cases in turn, `runs` times each, and prints their medians and the
// game's against the bare frame's.
void Measure(const std::vector<const Case*>& cases, int runs, Temperature temperature) {
    const std::string prefix = temperature == Temperature::Warm ? "warm_" : "cold_";
    if (temperature == Temperature::Warm) {
        for (const Case* start : cases) {
            start->Start();  // not counted: it brings the files into the caches
        }
    }
    std::vector<std::vector<Case::Sample>> samples(cases.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (temperature == Temperature::Cold && !DropCaches()) {
                Die("cannot drop the file caches");
            }
            samples[i].push_back(cases[i]->Start());
        }
    }
    std::vector<double> ms(cases.size());
    std::vector<double> cpu(cases.size());
    std::vector<double> mb(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<double> times;
        std::vector<double> processor;
        std::vector<double> memory;
        std::ostringstream each;
        for (const Case::Sample& sample : samples[i]) {
            times.push_back(sample.ms);
            processor.push_back(sample.cpuMs);
            memory.push_back(sample.residentMb);
            each << (each.tellp() > 0 ? " " : "") << static_cast<int>(sample.ms + 0.5);
        }
        ms[i] = Median(times);
        cpu[i] = Median(processor);
        mb[i] = Median(memory);
        const std::string name = prefix + cases[i]->Name();
        std::printf("%s_startup_ms_each: %s\n", name.c_str(), each.str().c_str());
        Print(name + "_startup_ms", ms[i]);
        Print(name + "_startup_cpu_ms", cpu[i]);
        Print(name + "_idle_rss_mb", mb[i]);
    }
    // The first case is the bare frame.
    for (std::size_t i = 1; i < cases.size(); ++i) {
        const std::string name = prefix + cases[i]->Name();
        Print(name + "_startup_ratio_to_bare_frame", ms[i] / ms[0]);
        Print(name + "_startup_cpu_ratio_to_bare_frame", cpu[i] / cpu[0]);
        Print(name + "_idle_rss_ratio_to_bare_frame", mb[i] / mb[0]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool warmOnly = false;
    const fs::path here = ProgramDirectory();
    fs::path game = here / (std::string("tessaro") + kExeSuffix);
    fs::path bare = here / (std::string("tessaro-bare-frame") + kExeSuffix);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--warm-only") {
            warmOnly = true;
        } else if (arg == "--game" && i + 1 < argc) {
            game = argv[++i];
        } else if (arg == "--bare-frame" && i + 1 < argc) {
            bare = argv[++i];
        } else {
            Die("usage: tessaro-startup-bench [--runs N] [--warm-only] [--game FILE] "
                "[--bare-frame FILE]");
        }
    }
    if (runs < 1) {
        Die("--runs takes a number of starts of 1 or more");
    }
    for (const fs::path& program : {game, bare}) {
        if (!fs::is_regular_file(program)) {
            Die("no program " + program.string());
        }
    }

    const Case bareFrame("bare_frame", bare);
    const Case frame("frame", game);
    const Case licence("licence", game);
    // The game's files, from beside the game: the frame's start finds the
    // agreement accepted, the licence window's finds it waiting.
    for (const Case* start : {&frame, &licence}) {
        for (const char* name : {"horse.dat", "speed.dat", "license.txt"}) {
            const fs::path shipped = game.parent_path() / name;
            if (!fs::is_regular_file(shipped)) {
                Die("the game's " + std::string(name) +
                    " is missing beside it: " + shipped.string());
            }
            CopyFile(shipped, start->Folder() / name);
        }
    }
    WriteFile(frame.Folder() / "agree.dat", "yes\r\n");
    WriteFile(licence.Folder() / "agree.dat", "no\r\n");

    std::printf("startup_runs: %d of each, in turn: bare frame, frame, licence window\n", runs);
    PrintLoadAverage("before");
    const std::vector<const Case*> cases{&bareFrame, &frame, &licence};
    Measure(cases, runs, Temperature::Warm);
    if (warmOnly) {
        std::printf("cold: not measured (--warm-only)\n");
    } else if (!DropCaches()) {
        std::printf(
            "cold: not measured: the file caches cannot be dropped (it needs root); "
            "warm only\n");
    } else {
        std::printf("cold: the file caches dropped before each start\n");
        Measure(cases, runs, Temperature::Cold);
    }
    PrintLoadAverage("after");
    return 0;
}
