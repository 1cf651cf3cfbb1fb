#pragma once

#include <string>

namespace tessaro {

// The desktop's shell, which opens web addresses in the user's browser.
class Shell {
  public:
    virtual ~Shell() = default;
    // Hands the address (UTF-8) to the shell for its default action. Whether that
    // works is not reported: a page that cannot be opened shows nothing.
    virtual void OpenLink(const std::string& address) = 0;
};

#ifdef _WIN32
// ShellExecuteA. (Elsewhere the window layer's DesktopShell opens links.)
class SystemShell final : public Shell {
  public:
    void OpenLink(const std::string& address) override;
};
#endif

}  // namespace tessaro
