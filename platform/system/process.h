#pragma once

#include <string>
#include <vector>

namespace tessaro {

// Starts other programs as processes of their own.
class ProcessStarter {
  public:
    virtual ~ProcessStarter() = default;
    // Starts the program file at `program` (UTF-8, as the registry or the user
    // wrote it) in a normal window with the focus, and returns without waiting
    // for it. Throws std::system_error when it cannot be started.
    virtual void StartDetached(const std::string& program) = 0;
};

class SystemProcessStarter final : public ProcessStarter {
  public:
    void StartDetached(const std::string& program) override;
};

#ifndef _WIN32
// Runs argv[0], looked up on PATH, with the given arguments, detached and not
// waited for. Throws std::system_error when it cannot be started.
void SpawnDetached(const std::vector<std::string>& argv);
#endif

}  // namespace tessaro
