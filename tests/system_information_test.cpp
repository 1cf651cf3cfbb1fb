// The system information launcher of the About box: how a registry value is
// taken from its buffer, which path the tool is started from, and that every
// failure ends in the one message with every key closed again.
#include "info/system_information.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fake_system.h"
#include "platform/system/process.h"
#include "platform/system/registry.h"
#include "temp_dir.h"

namespace tessaro {
namespace {

using testing::FakeProcessStarter;
using testing::TempDir;
using Value = MemoryRegistry::Value;

// The cases store their value under this path, and the loop expects the whole path to arrive in a
// single open request.
constexpr char kKey[] = "SOFTWARE\\Orlevant\\Test";

// The bytes are stored exactly as given, so each caller decides whether the data ends in a NUL.
Value Bytes(std::uint32_t type, std::vector<unsigned char> data) {
    return Value{type, std::move(data)};
}

// A REG_SZ value of `length` bytes of 'x', with no NUL.
Value Unterminated(std::size_t length) {
    // The parentheses pick the constructor that takes a count and a fill value; braces would ask
    // for a list of two bytes.
    return Bytes(kRegSz, std::vector<unsigned char>(length, 'x'));
}

// A REG_SZ of 'x's and its NUL, `length` bytes in all.
Value Terminated(std::size_t length) {
    // `length` must be at least 1, since 0 would wrap around to a huge count. Terminated(1024) is
    // 1023 'x' and one NUL.
    Value value = Unterminated(length - 1);
    value.data.push_back(0);
    return value;
}

// One value under the test key, read with GetKeyValue into a text that held
// "before": the result, the text afterwards, and whether every key was closed.
TEST(GetKeyValueTest, TakesTheValueFromItsBufferByType) {
    // In `keyVal`, "before" means that the call left the text alone, and an empty text that it
    // cleared it, as the failing cases expect.
    struct Case {
        const char* name;
        std::function<void(MemoryRegistry&)> setUp;
        bool result;
        std::string keyVal;
    };
    // The value is captured by copy because the returned function runs in the loop, long after
    // this parameter is gone.
    const auto set = [](Value value) {
        return [value](MemoryRegistry& r) { r.Set(kHkeyLocalMachine, kKey, "Name", value); };
    };
    // The number 0x01020304 lies in the buffer as 04 03 02 01 and must give 16777216 + 131072 +
    // 768 + 4 = 16909060; read from the other end it would give 67305985. The limit is tested from
    // both sides: 1024 bytes with the NUL are accepted and yield 1023 characters, while 1025 bytes
    // fail and clear the text.
    const std::vector<Case> cases = {
        {"a text", set(MemoryRegistry::Text("C:\\Tools\\info.exe")), true, "C:\\Tools\\info.exe"},
        {"an empty text", set(MemoryRegistry::Text("")), true, ""},
        {"a text ends at its first NUL",
         set(Bytes(kRegSz, {'a', '.', 'e', 'x', 'e', 0, 'j', 'u', 'n', 'k', 0})), true, "a.exe"},
        {"a text stored without its NUL", set(Bytes(kRegSz, {'a', 'b', 'c'})), true, "abc"},
        {"a text in the 8-bit code page", set(MemoryRegistry::Text("Caf\xe9")), true, "Caf\u00e9"},
        {"a number in decimal", set(MemoryRegistry::Number(1234)), true, "1234"},
        {"a number read least significant byte first", set(MemoryRegistry::Number(0x01020304)),
         true, "16909060"},
        {"a number with its top bit set reads as positive", set(MemoryRegistry::Number(0xFFFFFFFF)),
         true, "4294967295"},
        {"another type leaves the text as it was", set(Bytes(kRegBinary, {1, 2, 3})), true,
         "before"},
        {"a text of exactly 1024 bytes with its NUL", set(Terminated(1024)), true,
         std::string(1023, 'x')},
        {"a value over 1024 bytes", set(Terminated(1025)), false, ""},
        {"the value's name in another case",
         [](MemoryRegistry& r) {
             // Stored as "NAME" and asked for as "Name": value names match without regard to case,
             // as in the Windows registry.
             r.Set(kHkeyLocalMachine, kKey, "NAME", MemoryRegistry::Text("found"));
         },
         true, "found"},
        {"a missing value",
         [](MemoryRegistry& r) {
             // Here the key itself exists, so the open succeeds and the failure comes at the
             // value; the key must be closed on this path too.
             r.Set(kHkeyLocalMachine, kKey, "Other", MemoryRegistry::Text("x"));
         },
         false, ""},
        {"a missing key", [](MemoryRegistry&) {}, false, ""},
        {"a key under another root",
         [](MemoryRegistry& r) { r.Set(0x80000001, kKey, "Name", MemoryRegistry::Text("x")); },
         false, ""},
        {"a key the account may not open at all",
         [](MemoryRegistry& r) {
             r.Set(kHkeyLocalMachine, kKey, "Name", MemoryRegistry::Text("x"));
             // The value is in place, so only the refused open can make this case fail.
             r.GrantOnly(kHkeyLocalMachine, kKey, 0);
         },
         false, ""},
        {"a key the account may only read, as an account that is not an administrator",
         [](MemoryRegistry& r) {
             r.Set(kHkeyLocalMachine, kKey, "Name", MemoryRegistry::Text("x"));
             // Asking for any right beyond reading would be refused here, and an ordinary account
             // would then get no value.
             r.GrantOnly(kHkeyLocalMachine, kKey, kKeyRead);
         },
         true, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry for each case, so that the counts of requests and open keys below
        // belong to this case alone.
        MemoryRegistry registry;
        c.setUp(registry);
        std::string keyVal = "before";
        EXPECT_EQ(GetKeyValue(registry, kHkeyLocalMachine, kKey, "Name", keyVal), c.result);
        EXPECT_EQ(keyVal, c.keyVal);
        EXPECT_EQ(registry.OpenKeys(), 0u);
        // This holds for the failing cases too: a missing or refused key is still asked for once,
        // with no second try. It is an ASSERT because the next line indexes the first request.
        ASSERT_EQ(registry.Requests().size(), 1u);
        EXPECT_EQ(registry.Requests()[0], (MemoryRegistry::OpenRequest{kKey, 0, kKeyRead}));
    }
}

TEST(GetKeyValueTest, AValueWithNoNulInItsBufferIsARunTimeErrorAfterTheKeyIsClosed) {
    MemoryRegistry registry;
    // Three bytes without a NUL are read as a text in the table above, but 1024 fill the whole
    // buffer and leave no room for a terminator to be found.
    registry.Set(kHkeyLocalMachine, kKey, "Name", Unterminated(1024));
    std::string keyVal = "before";
    EXPECT_THROW(GetKeyValue(registry, kHkeyLocalMachine, kKey, "Name", keyVal),
                 RegistryValueError);
    // The exception must not skip the close, so the count is taken after it has left GetKeyValue.
    EXPECT_EQ(registry.OpenKeys(), 0u);
}

TEST(GetKeyValueTest, NamesCrossTheRegistryInTheCodePage) {
    MemoryRegistry registry;
    // The registry side holds single bytes, e9 and f1, while the call below passes the same names
    // in the program's own encoding. They match only if both the key and the value name are
    // converted on the way in.
    registry.Set(kHkeyLocalMachine, "SOFTWARE\\Caf\xe9", "Ni\xf1o", MemoryRegistry::Text("ok"));
    std::string keyVal;
    EXPECT_TRUE(
        GetKeyValue(registry, kHkeyLocalMachine, "SOFTWARE\\Caf\u00e9", "Ni\u00f1o", keyVal));
    EXPECT_EQ(keyVal, "ok");
    EXPECT_EQ(registry.Requests().at(0).subKey, "SOFTWARE\\Caf\xe9");
}

// StartSysInfo against a registry in memory and a starter that starts nothing:
// what it tried to start, which keys it read, and whether the message showed.
TEST(StartSysInfoTest, FindsTheToolOrSaysItIsUnavailable) {
    TempDir dir;
    std::filesystem::create_directories(dir / "with");
    // Three folders for the search: one holds the tool as a file, one is empty, and one holds a
    // directory of the tool's name, which a bare test for existence would take for the tool.
    dir.Write("with/MSINFO32.EXE", "tool");
    std::filesystem::create_directories(dir / "without");
    std::filesystem::create_directories(dir / "folder/MSINFO32.EXE");
    const std::string with = (dir / "with").string();
    const std::string without = (dir / "without").string();
    const std::string folderOnly = (dir / "folder").string();

    // Takes a raw value rather than a text, so that cases can vary its type, its length and its
    // terminator.
    const auto path = [](Value value) {
        return [value](MemoryRegistry& r) {
            r.Set(kHkeyLocalMachine, kSysInfoPathKey, kSysInfoPathValue, value);
        };
    };
    const auto folder = [](const std::string& text) {
        return [text](MemoryRegistry& r) {
            r.Set(kHkeyLocalMachine, kSysInfoFolderKey, kSysInfoFolderValue,
                  MemoryRegistry::Text(text));
        };
    };
    // Cases that set both values show which one wins: the path is tried first, and the folder
    // counts only when the path value could not be read.
    const auto both = [](auto first, auto second) {
        return [first, second](MemoryRegistry& r) {
            first(r);
            second(r);
        };
    };
    // The order matters in the comparison, and a folder key read without need would fail a case
    // that expects this list.
    const std::vector<std::string> pathOnly = {kSysInfoPathKey};
    const std::vector<std::string> pathThenFolder = {kSysInfoPathKey, kSysInfoFolderKey};

    struct Case {
        const char* name;
        std::function<void(MemoryRegistry&)> setUp;
        std::vector<std::string> asked;  // the programs it tried to start
        bool message;
        std::vector<std::string> keysRead;
        // Left empty by most cases, which then keep the fake starter's own rule for what can be
        // started.
        std::function<bool(const std::string&)> startable = nullptr;
    };
    // Three unusable path values end differently. Binary data counts as read but leaves the path
    // empty, so an empty program is tried, fails, and the folder is never consulted. A value of
    // 2000 bytes counts as not read, so the search goes on to the folder. One of 1024 bytes
    // without a NUL raises an error, which ends the search with the message and nothing started.
    const std::vector<Case> cases = {
        {"the path value is started as it is, without a test",
         both(path(MemoryRegistry::Text("C:\\Nowhere\\info.exe")), folder(with)),
         {"C:\\Nowhere\\info.exe"},
         false,
         pathOnly},
        {"only the part of the path before a NUL",
         path(Bytes(kRegSz, {'C', ':', '\\', 'a', '.', 'e', 'x', 'e', 0, 'x', 0})),
         {"C:\\a.exe"},
         false,
         pathOnly},
        {"the folder value when it holds the tool",
         folder(with),
         {with + "\\MSINFO32.EXE"},
         false,
         pathThenFolder},
        {"the folder value when it lacks the tool", folder(without), {}, true, pathThenFolder},
        {"a folder named like the tool is not the tool",
         folder(folderOnly),
         {},
         true,
         pathThenFolder},
        {"neither value", [](MemoryRegistry&) {}, {}, true, pathThenFolder},
        {"a path value of another type starts an empty path, which fails",
         both(path(Bytes(kRegBinary, {1, 2})), folder(with)),
         {""},
         true,
         pathOnly},
        {"a path value over 1024 bytes is passed over for the folder",
         both(path(Terminated(2000)), folder(with)),
         {with + "\\MSINFO32.EXE"},
         false,
         pathThenFolder},
        {"a path value with no NUL in 1024 bytes is a run-time error",
         both(path(Unterminated(1024)), folder(with)),
         {},
         true,
         pathOnly},
        {"keys that the account may only read",
         [&](MemoryRegistry& r) {
             // No path value is set, so the search has to pass the first key and open the second,
             // each under read-only rights.
             folder(with)(r);
             r.GrantOnly(kHkeyLocalMachine, kSysInfoPathKey, kKeyRead);
             r.GrantOnly(kHkeyLocalMachine, kSysInfoFolderKey, kKeyRead);
         },
         {with + "\\MSINFO32.EXE"},
         false,
         pathThenFolder},
        {"a path that cannot be started",
         path(MemoryRegistry::Text("C:\\Gone\\info.exe")),
         {"C:\\Gone\\info.exe"},
         true,
         pathOnly,
         [](const std::string&) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryRegistry registry;
        c.setUp(registry);
        FakeProcessStarter processes;
        if (c.startable) {
            processes.startable = c.startable;
        }
        // Collected in a list so that a message shown twice fails as surely as one not shown.
        std::vector<std::string> messages;
        StartSysInfo(registry, processes,
                     [&](const std::string& text) { messages.push_back(text); });

        EXPECT_EQ(processes.asked, c.asked);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{kSysInfoUnavailable}
                                      : std::vector<std::string>{});
        // Requests are recorded even when the open fails: with neither value set, both keys are
        // still expected here.
        std::vector<std::string> keysRead;
        for (const auto& request : registry.Requests()) {
            keysRead.push_back(request.subKey);
        }
        EXPECT_EQ(keysRead, c.keysRead);
        EXPECT_EQ(registry.OpenKeys(), 0u);
    }
}

#ifndef _WIN32

// Waits for a file that a started program writes; false when it never came.
bool AppearsSoon(const std::filesystem::path& file) {
    // At most 400 waits of 25 ms, about 10 seconds, before giving up.
    for (int i = 0; i < 400 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::filesystem::exists(file);
}

// The real starter runs the very file named, a backslash read as a folder
// separator, and does not wait for it: the program below only ends once the
// test lets it, after StartDetached has returned.
TEST(ProcessStarterTest, StartsTheProgramDetached) {
    TempDir dir;
    // The script moves to its own folder first, because it cannot count on the working directory
    // it is started in. It then loops until `release` exists, so the test controls when it ends.
    const std::string script =
        "#!/bin/sh\n"
        "cd \"$(dirname \"$0\")\"\n"
        "touch started\n"
        "while [ ! -e release ]; do sleep 0.02; done\n"
        "touch finished\n";
    dir.Write("MSINFO32.EXE", script);
    // A script needs the execute permission to be started by its path.
    std::filesystem::permissions(dir / "MSINFO32.EXE", std::filesystem::perms::owner_all);

    SystemProcessStarter starter;
    starter.StartDetached(dir.path().string() + "\\MSINFO32.EXE");
    // An EXPECT rather than an ASSERT, so that a failure here still reaches the line that writes
    // `release` and the script is not left looping.
    EXPECT_TRUE(AppearsSoon(dir / "started"));
    EXPECT_FALSE(std::filesystem::exists(dir / "finished"));
    dir.Write("release", "");
    EXPECT_TRUE(AppearsSoon(dir / "finished"));
}

TEST(ProcessStarterTest, AProgramThatCannotStartIsAnError) {
    TempDir dir;
    dir.Write("plain.txt", "not a program");
    SystemProcessStarter starter;
    for (const std::string& program :
         {std::string(), (dir / "missing.exe").string(), (dir / "plain.txt").string()}) {
        SCOPED_TRACE(program);
        // Although the program runs detached, a failure to start it must come back to the caller
        // of StartDetached, for an empty name, a missing file and a file that is no program alike.
        EXPECT_THROW(starter.StartDetached(program), std::system_error);
    }
}

// A web address goes to the URL handler as one argument, whatever it holds.
TEST(ProcessStarterTest, ArgumentsTravelWhole) {
    TempDir dir;
    // The space, semicolon, quotes, variable and backquotes would each be split or expanded if the
    // address were ever pasted into a shell command line.
    const std::string address = "http://host.example/a b;echo 'x' \"$HOME\" `id`";
    // After the -c script, "sh" becomes $0, the address $1 and the file $2. The text is written
    // under a temporary name and then renamed, so the file appears only once it is complete;
    // printf %s adds no newline, which lets the content be compared exactly.
    SpawnDetached({"sh", "-c", "printf %s \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh",
                   address, (dir / "argument").string()});
    ASSERT_TRUE(AppearsSoon(dir / "argument"));
    EXPECT_EQ(dir.Read("argument"), address);
}

#endif

}  // namespace
}  // namespace tessaro
