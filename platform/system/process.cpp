#include "platform/system/process.h"

#include <system_error>

#include "platform/system/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tessaro {

#ifdef _WIN32

void SystemProcessStarter::StartDetached(const std::string& program) {
    const std::wstring path = PathFromText(program).wstring();
    // The command line names the program again, quoted, as its first argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "cannot start " + program);
    }
    // The tool may take the focus from us for its window.
    AllowSetForegroundWindow(process.dwProcessId);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

#else

namespace {

// Writes errno into the pipe that the parent reads, then leaves; only calls that
// are safe between fork and exec.
[[noreturn]] void ReportAndExit(int pipe) {
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(pipe, &error, sizeof error);
    _exit(127);
}

// Runs the program in a grandchild that the init process adopts, so nothing is
// left to wait for. The exec's failure comes back through a pipe that closes by
// itself when the exec succeeds.
void Spawn(const std::vector<std::string>& argv, bool searchPath) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot start " + argv[0]);
    }
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        throw std::system_error(error, std::generic_category(), "cannot start " + argv[0]);
    }
    if (child == 0) {
        close(fds[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            ReportAndExit(fds[1]);
        }
        if (grandchild == 0) {
            if (searchPath) {
                execvp(args[0], args.data());
            } else {
                execv(args[0], args.data());
            }
            ReportAndExit(fds[1]);
        }
        _exit(0);
    }
    close(fds[1]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(fds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        throw std::system_error(error, std::generic_category(), "cannot start " + argv[0]);
    }
}

}  // namespace

void SystemProcessStarter::StartDetached(const std::string& program) {
    // The exact file named, never one found on PATH.
    Spawn({PathFromText(program).string()}, false);
}

void SpawnDetached(const std::vector<std::string>& argv) {
    Spawn(argv, true);
}

#endif

}  // namespace tessaro
