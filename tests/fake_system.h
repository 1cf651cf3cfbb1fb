#pragma once

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system/process.h"
#include "platform/system/registry.h"
#include "platform/system/shell.h"
#include "platform/system/system_services.h"

namespace tessaro::testing {

// Starts nothing: keeps each program it was asked to start. It fails, as the
// system would, for a program that `startable` refuses: by default an empty path.
class FakeProcessStarter final : public ProcessStarter {
  public:
    void StartDetached(const std::string& program) override {
        asked.push_back(program);
        if (!startable(program)) {
            throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                    "cannot start " + program);
        }
        started.push_back(program);
    }

    std::function<bool(const std::string&)> startable = [](const std::string& program) {
        return !program.empty();
    };
    std::vector<std::string> asked;
    std::vector<std::string> started;
};

// Opens nothing: keeps each address it was handed.
class FakeShell final : public Shell {
  public:
    void OpenLink(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

// The operating system as the information windows see it, with nothing real.
struct FakeSystem {
    MemoryRegistry registry;
    FakeProcessStarter processes;
    FakeShell shell;

    SystemServices Services() { return {registry, processes, shell}; }
};

}  // namespace tessaro::testing
