#include "platform/system/shell.h"

#ifdef _WIN32
#include <exception>

#include "platform/system/codepage.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace tessaro {

void SystemShell::OpenLink(const std::string& address) {
    try {
        // No owner window, no verb, no parameters, no directory; the result is not
        // looked at.
        const std::string text = Utf8ToCodePage(address);
        ShellExecuteA(nullptr, nullptr, text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    } catch (const std::exception&) {
        // Not reported: nothing opens.
    }
}

}  // namespace tessaro
#endif
