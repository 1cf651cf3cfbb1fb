#pragma once

#include <string>

#include "platform/system/shell.h"

namespace tessaro {

// Opens web addresses through the desktop's own handler (Qt's desktop services,
// which also reach the browser from inside a sandbox). The address goes over
// exactly as given: one that a URL would not hold unchanged opens nothing.
class DesktopShell final : public Shell {
  public:
    void OpenLink(const std::string& address) override;
};

// The shell the program uses: ShellExecuteA on Windows, the desktop's handler
// elsewhere.
#ifdef _WIN32
using ProgramShell = SystemShell;
#else
using ProgramShell = DesktopShell;
#endif

}  // namespace tessaro
