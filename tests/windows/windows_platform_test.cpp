// The Windows side of the platform layer against the real system (Wine's, in the
// cross build's test run): registry values read through RegQueryValueExA, the
// system information tool started from where the registry says, a link handed
// to ShellExecuteA, hidden and system files, replacing a file that another
// program holds open, and the settings crossing the ANSI code page.
//
// Tests that write below HKEY_LOCAL_MACHINE run only under Wine: on a real
// Windows they would need an administrator and would change the machine.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "info/system_information.h"
#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "platform/system/process.h"
#include "platform/system/registry.h"
#include "platform/system/shell.h"
#include "platform/system/text_file.h"
#include "settings/field_errors.h"
#include "settings/race_settings.h"
#include "settings/settings_files.h"
#include "temp_dir.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr std::uint32_t kHkeyCurrentUser = 0x80000001;
constexpr char kStandInName[] = "tessaro_stand_in_tool.exe";

bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string Bytes(const char* text, std::size_t size) {
    return std::string(text, size);
}

// A key of our own below HKEY_CURRENT_USER\Software, removed with its values.
class ScratchKey {
  public:
    ScratchKey() {
        std::ostringstream name;
        name << kParent << '\\' << GetCurrentProcessId() << '-' << GetTickCount64();
        name_ = name.str();
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    ~ScratchKey() {
        RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, name_.c_str());
        // The shared parent goes with the last of them; with others below it, it
        // cannot be deleted and stays.
        RegDeleteKeyA(HKEY_CURRENT_USER, kParent);
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    const std::string& name() const { return name_; }
    // Stores exactly `data`. The system adds a NUL to a text that lacks one when
    // the byte after it is a NUL, so the byte after it here is not.
    void Set(const std::string& value, DWORD type, const std::string& data) const {
        const std::string buffer = data + 'x';
        ASSERT_EQ(RegSetValueExA(key_, value.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(buffer.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }

  private:
    static constexpr char kParent[] = "Software\\Tessaro tests";
    std::string name_;
    HKEY key_ = nullptr;
};

// One value below HKEY_LOCAL_MACHINE, set for a test and put back as it was.
class MachineValue {
  public:
    MachineValue(std::string key, std::string value)
        : key_(std::move(key)), value_(std::move(value)) {
        DWORD size = 0;
        if (RegGetValueA(HKEY_LOCAL_MACHINE, key_.c_str(), value_.c_str(), RRF_RT_ANY, &type_,
                         nullptr, &size) == ERROR_SUCCESS) {
            old_.emplace(size, '\0');
            RegGetValueA(HKEY_LOCAL_MACHINE, key_.c_str(), value_.c_str(),
                         RRF_RT_ANY | RRF_NOEXPAND, &type_, old_->data(), &size);
            old_->resize(size);
        }
        Delete();
    }
    ~MachineValue() {
        if (old_) {
            Write(type_, *old_);
        } else {
            Delete();
        }
    }
    MachineValue(const MachineValue&) = delete;
    MachineValue& operator=(const MachineValue&) = delete;

    // A text in the code page, with its NUL.
    void SetText(const std::string& text) const { Write(REG_SZ, text + '\0'); }

  private:
    void Write(DWORD type, const std::string& data) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExA(key, value_.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void Delete() const {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, value_.c_str());
            RegCloseKey(key);
        }
    }

    std::string key_;
    std::string value_;
    DWORD type_ = REG_NONE;
    std::optional<std::string> old_;
};

// ---------------------------------------------------------------------------
// GetKeyValue over the real registry.

struct RegistryCase {
    const char* name;
    DWORD type;
    std::string data;     // as stored
    bool expected;        // what GetKeyValue returns
    std::string keyVal;   // what it leaves in KeyVal (UTF-8), which starts as "before"
    bool throws = false;  // RegistryValueError
};

void PrintTo(const RegistryCase& c, std::ostream* out) {
    *out << c.name;
}

class GetKeyValueTest : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(GetKeyValueTest, ReadsTheValueAsStored) {
    const RegistryCase& c = GetParam();
    ScratchKey key;
    key.Set("Value", c.type, c.data);
    WindowsRegistry registry;
    std::string keyVal = "before";
    if (c.throws) {
        EXPECT_THROW(GetKeyValue(registry, kHkeyCurrentUser, key.name(), "Value", keyVal),
                     RegistryValueError);
        return;
    }
    EXPECT_EQ(GetKeyValue(registry, kHkeyCurrentUser, key.name(), "Value", keyVal), c.expected);
    EXPECT_EQ(keyVal, c.keyVal);
}

const std::string kFolder = "C:\\Tools\\Sys Info";

INSTANTIATE_TEST_SUITE_P(
    Values, GetKeyValueTest,
    ::testing::Values(
        RegistryCase{"Text", REG_SZ, kFolder + '\0', true, kFolder},
        RegistryCase{"TextStoredWithoutNul", REG_SZ, kFolder, true, kFolder},
        RegistryCase{"EmptyText", REG_SZ, Bytes("", 1), true, ""},
        RegistryCase{"EmbeddedNul", REG_SZ, Bytes("abc\0def", 8), true, "abc"},
        RegistryCase{"CodePageLetters", REG_SZ, Bytes("Caf\xE9 \xC9lan", 10), true,
                     "Caf\xC3\xA9 \xC3\x89lan"},
        RegistryCase{"Number", REG_DWORD, Bytes("\x04\x03\x02\x01", 4), true, "16909060"},
        RegistryCase{"NumberWithTheTopBit", REG_DWORD, Bytes("\xFF\xFF\xFF\xFF", 4), true,
                     "4294967295"},
        RegistryCase{"Binary", REG_BINARY, Bytes("\x01\x02", 2), true, "before"},
        RegistryCase{"ExpandableText", REG_EXPAND_SZ, Bytes("%SystemRoot%", 13), true, "before"},
        RegistryCase{"TextFillingTheBuffer", REG_SZ, std::string(1023, 'x') + '\0', true,
                     std::string(1023, 'x')},
        RegistryCase{"TextOneByteTooLong", REG_SZ, std::string(1024, 'x') + '\0', false, ""},
        RegistryCase{"TextFarTooLong", REG_SZ, std::string(4000, 'x') + '\0', false, ""},
        RegistryCase{"NoNulInTheBuffer", REG_SZ, std::string(1024, 'x'), false, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetKeyValueMissingTest, AMissingValueOrKeyEmptiesKeyVal) {
    ScratchKey key;
    key.Set("Other", REG_SZ, Bytes("x", 2));
    WindowsRegistry registry;
    std::string keyVal = "before";
    EXPECT_FALSE(GetKeyValue(registry, kHkeyCurrentUser, key.name(), "Value", keyVal));
    EXPECT_EQ(keyVal, "");
    keyVal = "before";
    EXPECT_FALSE(
        GetKeyValue(registry, kHkeyCurrentUser, key.name() + "\\Missing", "Value", keyVal));
    EXPECT_EQ(keyVal, "");
}

// ---------------------------------------------------------------------------
// Programs started for real: the stand-in tool reports how it was started.

struct StartReport {
    fs::path program;
    std::string commandLine;
    std::string shown;
};

// A folder with copies of the stand-in tool, and the report that one of them
// writes when started.
class StandInFolder {
  public:
    StandInFolder() {
        report_ = dir_.path() / "report.txt";
        EXPECT_TRUE(SetEnvironmentVariableW(L"TESSARO_STAND_IN_REPORT", report_.c_str()));
    }
    ~StandInFolder() { SetEnvironmentVariableW(L"TESSARO_STAND_IN_REPORT", nullptr); }

    const fs::path& path() const { return dir_.path(); }

    // Copies the stand-in to `relative` (UTF-8, folders made as needed).
    fs::path Place(const std::string& relative) const {
        const fs::path target =
            dir_.path() / fs::path(std::u8string(relative.begin(), relative.end()));
        fs::create_directories(target.parent_path());
        fs::copy_file(ProgramDirectory() / kStandInName, target);
        return target;
    }

    // The report of the started program, whole, once the program has ended;
    // empty when no whole report came within the time allowed. A busy machine
    // (builds beside the tests, Wine starting a process) may take long: the
    // wait ends as soon as the report is whole.
    std::optional<StartReport> WaitForReport() const {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(180);
        std::vector<std::string> lines;
        while (!WholeReport(lines)) {
            if (steady_clock::now() > deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        StartReport report{fs::path(std::u8string(lines[0].begin(), lines[0].end())), lines[1],
                           lines[2]};
        // Its executable can only be removed once it has ended.
        const auto pid = static_cast<DWORD>(std::stoul(lines[3]));
        if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
            WaitForSingleObject(process, 60000);
            CloseHandle(process);
        }
        return report;
    }

  private:
    // Reads the report's lines; true once it is there whole, ending in "end".
    bool WholeReport(std::vector<std::string>& lines) const {
        lines.clear();
        std::ifstream in(report_, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines.size() == 5 && lines[4] == "end";
    }

    TempDir dir_;
    fs::path report_;
};

// Hands every start to the system's starter and remembers the paths.
class RecordingStarter final : public ProcessStarter {
  public:
    void StartDetached(const std::string& program) override {
        started.push_back(program);
        system_.StartDetached(program);
    }
    std::vector<std::string> started;

  private:
    SystemProcessStarter system_;
};

std::string CodePageText(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return Utf8ToCodePage(std::string(utf8.begin(), utf8.end()));
}

void ExpectStartedFrom(const StandInFolder& folder, const fs::path& program) {
    const std::optional<StartReport> report = folder.WaitForReport();
    ASSERT_TRUE(report) << "no whole report from a started program came within the time allowed";
    EXPECT_TRUE(fs::equivalent(report->program, program)) << report->program;
    EXPECT_EQ(report->program.filename(), program.filename());
    const std::u8string quoted = u8"\"" + program.u8string() + u8"\"";
    EXPECT_EQ(report->commandLine, std::string(quoted.begin(), quoted.end()));
    EXPECT_EQ(report->shown, std::to_string(SW_SHOWNORMAL));
}

class StartSysInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!RunningUnderWine()) {
            GTEST_SKIP() << "changes HKEY_LOCAL_MACHINE; runs only under Wine";
        }
        path_.emplace(kSysInfoPathKey, kSysInfoPathValue);
        location_.emplace(kSysInfoFolderKey, kSysInfoFolderValue);
    }
    void TearDown() override {
        path_.reset();
        location_.reset();
    }

    void Start() {
        StartSysInfo(registry, starter,
                     [this](const std::string& text) { messages.push_back(text); });
    }

    std::optional<MachineValue> path_;
    std::optional<MachineValue> location_;
    StandInFolder folder;
    WindowsRegistry registry;
    RecordingStarter starter;
    std::vector<std::string> messages;
};

TEST_F(StartSysInfoTest, StartsThePathValue) {
    const fs::path program = folder.Place("Sys Info Caf\xC3\xA9\\msinfo32.exe");
    path_->SetText(CodePageText(program));
    Start();
    EXPECT_TRUE(messages.empty());
    ExpectStartedFrom(folder, program);
}

TEST_F(StartSysInfoTest, StartsMsinfo32FromTheFolderValue) {
    const fs::path program = folder.Place("Tools\\MSINFO32.EXE");
    location_->SetText(CodePageText(folder.path() / "Tools"));
    Start();
    EXPECT_TRUE(messages.empty());
    ExpectStartedFrom(folder, program);
}

TEST_F(StartSysInfoTest, APathValueTooLongForTheBufferFallsToTheFolder) {
    const fs::path program = folder.Place("Tools\\MSINFO32.EXE");
    path_->SetText("C:\\" + std::string(1100, 'x') + "\\msinfo32.exe");
    location_->SetText(CodePageText(folder.path() / "Tools"));
    Start();
    EXPECT_TRUE(messages.empty());
    ExpectStartedFrom(folder, program);
}

TEST_F(StartSysInfoTest, AHiddenOrSystemToolInTheFolderIsNotStarted) {
    for (const DWORD mark : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        const std::string sub = mark == FILE_ATTRIBUTE_HIDDEN ? "Hidden" : "System";
        const fs::path program = folder.Place(sub + "\\MSINFO32.EXE");
        ASSERT_TRUE(SetFileAttributesW(program.c_str(), mark));
        location_->SetText(CodePageText(folder.path() / sub));
        messages.clear();
        Start();
        EXPECT_EQ(messages, std::vector<std::string>{kSysInfoUnavailable}) << sub;
        EXPECT_TRUE(starter.started.empty()) << sub;
        SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(StartSysInfoTest, AMissingProgramOrNoValueGivesTheMessage) {
    Start();
    EXPECT_EQ(messages, std::vector<std::string>{kSysInfoUnavailable});
    EXPECT_TRUE(starter.started.empty());

    messages.clear();
    const fs::path missing = folder.path() / "Nowhere" / "msinfo32.exe";
    path_->SetText(CodePageText(missing));
    Start();
    EXPECT_EQ(messages, std::vector<std::string>{kSysInfoUnavailable});
    EXPECT_EQ(starter.started, std::vector<std::string>{missing.string()});
}

// ShellExecuteA opens what it is given, here a program whose path has letters
// of the code page.
TEST(OpenLinkTest, ShellExecuteOpensTheAddressAsGiven) {
    StandInFolder folder;
    const fs::path program = folder.Place("Caf\xC3\xA9 Links\\open me.exe");
    const std::u8string address = program.u8string();
    SystemShell().OpenLink(std::string(address.begin(), address.end()));
    const std::optional<StartReport> report = folder.WaitForReport();
    ASSERT_TRUE(report) << "nothing was opened";
    EXPECT_TRUE(fs::equivalent(report->program, program)) << report->program;
}

// ---------------------------------------------------------------------------
// Files.

TEST(OrdinaryFileExistsTest, HiddenAndSystemFilesDoNotCount) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool counts;
    };
    const Case cases[] = {
        {"normal", FILE_ATTRIBUTE_NORMAL, true},
        {"read-only", FILE_ATTRIBUTE_READONLY, true},
        {"archive", FILE_ATTRIBUTE_ARCHIVE, true},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
        {"system", FILE_ATTRIBUTE_SYSTEM, false},
        {"hidden system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
        {"hidden read-only", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        std::ofstream(file) << "x";
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), c.attributes)) << c.name;
        EXPECT_EQ(OrdinaryFileExists(file), c.counts) << c.name;
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(OrdinaryFileExists(dir / "folder"));
    EXPECT_FALSE(OrdinaryFileExists(dir / "missing"));
}

TEST(ReplacementFileTest, AFileHeldOpenByAnotherProgramIsLeftWhole) {
    TempDir dir;
    dir.Write("horse.dat", "old\r\n");
    const fs::path target = dir / "horse.dat";
    // As an editor holds a file: others may read and write it, not delete it.
    const HANDLE held =
        CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TextFileSlot slot;
    try {
        WriteTextFile(slot, target, std::vector<std::string>{"new"});
        ADD_FAILURE() << "replaced a file held open";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::CannotOpenForWriting);
        EXPECT_EQ(error.path(), target);
        EXPECT_FALSE(error.reason().empty());
    }
    CloseHandle(held);
    EXPECT_EQ(dir.Read("horse.dat"), "old\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u);

    // Once it is let go, the save goes through.
    WriteTextFile(slot, target, std::vector<std::string>{"new"});
    EXPECT_EQ(dir.Read("horse.dat"), "new\r\n");
}

TEST(ReplacementFileTest, KeepsTheFilesHiddenAndSystemMarks) {
    TempDir dir;
    for (const DWORD marks : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        const fs::path target = dir / "speed.dat";
        dir.Write("speed.dat", ".05\r\n");
        ASSERT_TRUE(SetFileAttributesW(target.c_str(), marks));
        TextFileSlot slot;
        WriteTextFile(slot, target, std::vector<std::string>{".045"});
        EXPECT_EQ(dir.Read("speed.dat"), ".045\r\n");
        const DWORD now = GetFileAttributesW(target.c_str());
        EXPECT_EQ(now & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), marks);
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// A save's temporary file is hidden while it is written (a leading dot hides
// nothing on Windows), and the file put in place is hidden only when the file
// it replaces was: neither a replaced nor a new file takes the temporary file's
// mark.
TEST(ReplacementFileTest, TheTemporaryFileIsHiddenAndItsMarkDoesNotStay) {
    const auto hidden = [](const fs::path& path) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    };
    TempDir dir;
    dir.Write("horse.dat", "old\r\n");
    {
        ReplacementFile file(dir / "horse.dat");
        std::vector<fs::path> temporaries;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with(".horse.dat.")) {
                temporaries.push_back(entry.path());
            }
        }
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_TRUE(hidden(temporaries[0]));
        file.Append("new\r\n");
        file.Commit();
    }
    EXPECT_EQ(dir.Read("horse.dat"), "new\r\n");
    EXPECT_FALSE(hidden(dir / "horse.dat"));

    TextFileSlot slot;
    WriteTextFile(slot, dir / "speed.dat", std::vector<std::string>{".05"});
    EXPECT_FALSE(hidden(dir / "speed.dat"));

    ReplacementFile copy(dir / "agree.dat");
    copy.Append("no\r\n");
    ASSERT_TRUE(copy.CommitAsNew(fs::file_time_type::clock::now()));
    EXPECT_FALSE(hidden(dir / "agree.dat"));
    EXPECT_EQ(dir.EntryCount(), 3u);
}

// ---------------------------------------------------------------------------
// The settings through the ANSI code page.

std::string AnsiBytes(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

TEST(CodePageSettingsTest, AccentedTrackNamesRoundTripThroughTheAnsiCodePage) {
    struct Case {
        const char* utf8;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"Hippodrome de Ch\xC3\xA9m\xC3\xA9r\xC3\xA9", L"Hippodrome de Ch\u00E9m\u00E9r\u00E9"},
        {"\xC3\x86r\xC3\xB8 \xC3\x96"
         "d\xC3\xB6n Stra\xC3\x9F"
         "e",
         L"\u00C6r\u00F8 \u00D6d\u00F6n Stra\u00DFe"},
        {"Caf\xC3\xA9 \xE2\x82\xAC Park", L"Caf\u00E9 \u20AC Park"},
    };
    TempDir dir;
    TextFileSlot slot;
    SettingsFiles files(slot, dir.path());
    const OddsTexts odds = {"4", "3", "2", "2", "1", "1", "1", "1"};
    for (const Case& c : cases) {
        RaceSettings settings;
        const std::string trackName = FieldText(c.utf8, kTrackNameField);
        EXPECT_EQ(trackName, AnsiBytes(c.wide)) << c.utf8;
        files.SaveRaceSettings(settings, odds, trackName, ".05");
        EXPECT_EQ(dir.Read("horse.dat").find(trackName) != std::string::npos, true) << c.utf8;

        RaceSettings loaded;
        files.LoadRaceSettings(loaded);
        EXPECT_EQ(CodePageToUtf8(loaded.TrackName.Text()), c.utf8);
    }
    if (GetACP() == 1252) {
        EXPECT_NE(dir.Read("horse.dat").find("Caf\xE9 \x80 Park"), std::string::npos);
    }
}

TEST(CodePageSettingsTest, ALetterOutsideTheCodePageIsRefusedNotReplaced) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "written for code page 1252";
    }
    // Best-fit mapping would store L for the stroked L.
    try {
        FieldText(
            "\xC5\x81\xC3\xB3"
            "d\xC5\xBA",
            kTrackNameField);
        ADD_FAILURE() << "converted a letter the code page lacks";
    } catch (const FieldError& error) {
        EXPECT_EQ(error.field(), kTrackNameField);
    }
}

// WideCharToMultiByte as its documentation has it, which Wine is not: for
// UTF-8 the flags may only be WC_ERR_INVALID_CHARS, and neither a default
// character nor a report of its use may be asked for (for UTF-7 and the code
// pages that take no flags, none at all).
int DocumentedWideCharToMultiByte(unsigned codePage, unsigned long flags, const wchar_t* text,
                                  int length, char* bytes, int size, const char* defaultChar,
                                  int* usedDefault) {
    const unsigned resolved = codePage == CP_ACP ? GetACP() : codePage;
    const bool noFlags = resolved == CP_UTF7 || resolved == 42 ||
                         (resolved >= 50220 && resolved <= 50229) ||
                         (resolved >= 57002 && resolved <= 57011);
    if ((resolved == CP_UTF8 && (flags & ~static_cast<unsigned long>(WC_ERR_INVALID_CHARS)) != 0) ||
        (noFlags && flags != 0)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if ((resolved == CP_UTF8 || resolved == CP_UTF7) &&
        (defaultChar != nullptr || usedDefault != nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WideCharToMultiByte(codePage, flags, text, length, bytes, size, defaultChar,
                               usedDefault);
}

class DocumentedConversion {
  public:
    DocumentedConversion() : system_(SetWideCharToMultiByte(DocumentedWideCharToMultiByte)) {}
    ~DocumentedConversion() { SetWideCharToMultiByte(system_); }
    DocumentedConversion(const DocumentedConversion&) = delete;
    DocumentedConversion& operator=(const DocumentedConversion&) = delete;

  private:
    WideCharToMultiByteFunction system_;
};

// The ANSI code page may be another than 1252, UTF-8 (65001) among them, which
// Windows 10 and 11 offer: each code page's own bytes, and refusals where it
// lacks a letter, with WideCharToMultiByte called as documented.
TEST(AnsiCodePageTest, ConvertsThroughTheCodePageItIsGiven) {
    const DocumentedConversion documented;
    struct Case {
        unsigned codePage;
        const char* utf8;
        std::optional<std::string> bytes;  // empty: refused
    };
    const Case cases[] = {
        {CP_UTF8, "Caf\xC3\xA9 \xE2\x82\xAC Park", "Caf\xC3\xA9 \xE2\x82\xAC Park"},
        {CP_UTF8,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA"},
        {CP_UTF8, "Track \xE6\x97\xA5 \xF0\x9F\x90\x8E", "Track \xE6\x97\xA5 \xF0\x9F\x90\x8E"},
        {CP_UTF8, "Our Race Track", "Our Race Track"},
        {1252, "Caf\xC3\xA9 \xE2\x82\xAC Park", "Caf\xE9 \x80 Park"},
        {1252,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         std::nullopt},
        {1250,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "\xA3\xF3"
         "d\x9F"},
        {1250, "\xC3\x86r\xC3\xB8", std::nullopt},
        {932, "\xE6\x97\xA5", "\x93\xFA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.codePage << ", " << c.utf8);
        if (c.bytes) {
            std::string bytes;
            EXPECT_NO_THROW(bytes = Utf8ToCodePage(c.utf8, c.codePage));
            EXPECT_EQ(bytes, *c.bytes);
            EXPECT_EQ(CodePageToUtf8(*c.bytes, c.codePage), c.utf8);
        } else {
            EXPECT_THROW(Utf8ToCodePage(c.utf8, c.codePage), CodePageError);
        }
    }
    // What is not UTF-8 is refused whatever the code page.
    for (const unsigned codePage : {unsigned{CP_UTF8}, 1252u}) {
        EXPECT_THROW(Utf8ToCodePage("\xC3", codePage), CodePageError) << codePage;
        EXPECT_THROW(Utf8ToCodePage("\xED\xA0\x80", codePage), CodePageError) << codePage;
    }
}

}  // namespace
}  // namespace tessaro
