// agree.dat and license.txt: which contents of agree.dat hold the program at
// the licence gate, the text the gate shows for each kind of license.txt, and
// that accepting replaces agree.dat whole or, failing, leaves it as it was.
#include "shell/agreement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/errors.h"
#include "temp_dir.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Only a first field of exactly "no" waits for an answer; anything after the
// first field is ignored.
TEST(AgreementFilesTest, OnlyAFirstFieldOfExactlyNoWaitsForAnAnswer) {
    struct Case {
        const char* bytes;
        bool waits;
    };
    const std::vector<Case> cases = {
        {"no\r\n", true},         {"no", true},
        {"   no   \r\n", true},   {"\"no\"\r\n", true},
        {"no,yes\r\n", true},     {"no\r\nyes\r\n", true},
        {"\" no\"\r\n", false},   {"No\r\n", false},
        {"NO\r\n", false},        {"nO\r\n", false},
        {"no thanks\r\n", false}, {"yes\r\n", false},
        {"\r\nno\r\n", false},    {"\"\"\r\n", false},
        {"n\r\no\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TempDir dir;
        dir.Write("agree.dat", c.bytes);
        TextFileSlot slot;
        AgreementFiles files(slot, dir.path());
        EXPECT_EQ(files.AwaitingAnswer(), c.waits);
        EXPECT_FALSE(slot.IsOpen());
    }
}

TEST(AgreementFilesTest, AMissingOrEmptyAgreeFileIsARunTimeError) {
    struct Case {
        const char* name;
        const char* bytes;  // null: no file
        ErrorKind kind;
    };
    for (const Case& c : {Case{"missing", nullptr, ErrorKind::FileNotFound},
                          Case{"empty", "", ErrorKind::InputPastEndOfFile}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.bytes != nullptr) {
            dir.Write("agree.dat", c.bytes);
        }
        TextFileSlot slot;
        AgreementFiles files(slot, dir.path());
        try {
            files.AwaitingAnswer();
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.path(), dir / "agree.dat");
        }
    }
}

// Every line the file holds is shown followed by CR LF. A line ends at CR LF or
// a lone CR; a lone LF stays inside its line.
TEST(AgreementFilesTest, TheLicenseTextEndsEveryLineWithCrLf) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty file", "", ""},
        {"two lines with CR LF", "First\r\nSecond\r\n", "First\r\nSecond\r\n"},
        {"last line without an end", "First\r\nSecond", "First\r\nSecond\r\n"},
        {"one line without an end", "Only", "Only\r\n"},
        {"lone LF ends are one line", "First\nSecond\n", "First\nSecond\n\r\n"},
        {"lone CR ends lines", "First\rSecond\r", "First\r\nSecond\r\n"},
        {"empty lines are kept", "\r\n\r\nText\r\n\r\n", "\r\n\r\nText\r\n\r\n"},
        {"a lone CR before CR LF", "A\r\r\nB", "A\r\n\r\nB\r\n"},
        {"code page bytes pass unchanged", "Caf\xe9 \x80\r\n", "Caf\xe9 \x80\r\n"},
        {"quotes and commas are text", "\"Quoted\", he said\r\n", "\"Quoted\", he said\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("license.txt", c.bytes);
        TextFileSlot slot;
        EXPECT_EQ(AgreementFiles(slot, dir.path()).ReadLicenseText(), c.text);
        EXPECT_FALSE(slot.IsOpen());
    }
}

TEST(AgreementFilesTest, AMissingLicenseIsFileNotFound) {
    TempDir dir;
    TextFileSlot slot;
    try {
        AgreementFiles(slot, dir.path()).ReadLicenseText();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::FileNotFound);
        EXPECT_EQ(error.path(), dir / "license.txt");
    }
}

// The licence text is bounded as a whole: at the bound it is shown, a byte past
// it is refused, naming the file, however the bytes fall into lines.
TEST(AgreementFilesTest, ALicenceTextPastTheBoundIsRefused) {
    const std::size_t bound = AgreementFiles::kMaxLicenseBytes;
    const std::string line = std::string(1022, 'a') + "\r\n";
    std::string atBound;
    while (atBound.size() + line.size() < bound) {
        atBound += line;
    }
    atBound += std::string(bound - atBound.size() - 2, 'a') + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"lines of a kilobyte up to the bound", atBound, false},
        {"a byte more", atBound + "b", true},
        {"lone CRs: each counts as the CR LF it is shown with", std::string(bound / 2 + 1, '\r'),
         true},
        {"lone CRs up to the bound", std::string(bound / 2, '\r'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("license.txt", c.bytes);
        TextFileSlot slot;
        try {
            EXPECT_LE(AgreementFiles(slot, dir.path()).ReadLicenseText().size(), bound);
            EXPECT_FALSE(c.refused);
        } catch (const RuntimeError& error) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(error.kind(), ErrorKind::FileTooLong);
            EXPECT_EQ(error.path(), dir / "license.txt");
        }
        EXPECT_FALSE(slot.IsOpen());
    }
}

// Accepting leaves exactly "yes" CR LF, whatever agree.dat held before, and no
// temporary file behind.
TEST(AgreementFilesTest, AcceptingReplacesTheWholeFileWithYes) {
    for (const char* before : {"no\r\n", "no\r\nmore lines\r\nand more\r\n", "no"}) {
        SCOPED_TRACE(before);
        TempDir dir;
        dir.Write("agree.dat", before);
        TextFileSlot slot;
        AgreementFiles files(slot, dir.path());
        files.RecordAcceptance();
        EXPECT_EQ(dir.Read("agree.dat"), "yes\r\n");
        EXPECT_EQ(dir.EntryCount(), 1u);
        EXPECT_FALSE(files.AwaitingAnswer());
    }
}

TEST(AgreementFilesTest, AnAgreeFileThatCannotBeWrittenKeepsItsAnswer) {
    TempDir dir;
    dir.Write("agree.dat", "no\r\n");
    fs::permissions(dir / "agree.dat", fs::perms::owner_read | fs::perms::group_read);
    TextFileSlot slot;
    AgreementFiles files(slot, dir.path());
    try {
        files.RecordAcceptance();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::CannotOpenForWriting);
        EXPECT_EQ(error.path(), dir / "agree.dat");
    }
    EXPECT_EQ(dir.Read("agree.dat"), "no\r\n");
    EXPECT_EQ(dir.EntryCount(), 1u);
    EXPECT_FALSE(slot.IsOpen());
    EXPECT_TRUE(files.AwaitingAnswer());
}

}  // namespace
}  // namespace tessaro
