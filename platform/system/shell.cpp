#include "platform/system/shell.h"

#include <exception>

#include "platform/system/codepage.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include "platform/system/process.h"
#endif

namespace tessaro {

void SystemShell::OpenLink(const std::string& address) {
    try {
#ifdef _WIN32
        // No owner window, no verb, no parameters, no directory; the result is not
        // looked at.
        const std::string text = Utf8ToCodePage(address);
        ShellExecuteA(nullptr, nullptr, text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
#else
        // The address travels as one argument, never through a command line.
        SpawnDetached({"xdg-open", address});
#endif
    } catch (const std::exception&) {
        // Not reported, as on Windows: nothing opens.
    }
}

}  // namespace tessaro
