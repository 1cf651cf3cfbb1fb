// Started by the Windows tests in the place of the system information tool (and
// of anything a link opens). It writes down how it was started, to the file that
// TESSARO_STAND_IN_REPORT names, one line each:
//   the full path of its own executable
//   its command line
//   the window state it was asked to show ("none" when it was not asked)
//   its process id
//   the word "end"
// The report is written beside its final name and then moved there, so a reader
// never sees half of it; its last line lets a reader tell a whole report all the
// same. Texts are UTF-8.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring OwnPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

int main() {
    std::vector<wchar_t> report(32768);
    const DWORD length = GetEnvironmentVariableW(L"TESSARO_STAND_IN_REPORT", report.data(),
                                                 static_cast<DWORD>(report.size()));
    if (length == 0 || length >= report.size()) {
        return 2;
    }
    const std::wstring reportPath(report.data(), length);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const std::string shown = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0
                                  ? std::to_string(startup.wShowWindow)
                                  : std::string("none");

    const std::string text = Utf8(OwnPath()) + "\n" + Utf8(GetCommandLineW()) + "\n" + shown +
                             "\n" + std::to_string(GetCurrentProcessId()) + "\nend\n";
    const std::wstring partial = reportPath + L".partial";
    if (!WriteWhole(partial, text) ||
        !MoveFileExW(partial.c_str(), reportPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return 1;
    }
    return 0;
}
