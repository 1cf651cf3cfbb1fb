// The start-up report that the benchmarks read from the programs they start:
// the idle the environment asks for, and the report's round trip.
#include "platform/system/startup_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "temp_dir.h"

namespace tessaro {
namespace {

TEST(StartupReportTest, TheIdleAskedForIsAWholeNumberOfMillisecondsUpToADay) {
    const struct {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"1", 1},
        {"10000", 10000},
        {"86400000", kLongestStartupIdleMs},
        {"86400001", std::nullopt},
        {"99999999999999999999999", std::nullopt},  // past any integer
        {"0", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"10 ", std::nullopt},
        {" 10", std::nullopt},
        {"1.5", std::nullopt},
        {"10s", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseStartupIdleMs(c.text), c.ms) << '"' << c.text << '"';
    }
}

TEST(StartupReportTest, AReportReadsBackAsWrittenAndAnIncompleteOneNotAtAll) {
    const testing::TempDir folder;
    StartupReport report;
    report.paintedNs = 123'456'789'012;
    report.cpuNs = 98'765'432;
    report.residentKib = 40'960;
    report.idleNs = 10'000'123'456;
    report.idleCpuNs = 1'234'567;
    ASSERT_TRUE(WriteStartupReport(folder / "report.txt", report));
    const std::optional<StartupReport> read = ReadStartupReport(folder / "report.txt");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->paintedNs, report.paintedNs);
    EXPECT_EQ(read->cpuNs, report.cpuNs);
    EXPECT_EQ(read->residentKib, report.residentKib);
    EXPECT_EQ(read->idleNs, report.idleNs);
    EXPECT_EQ(read->idleCpuNs, report.idleCpuNs);

    // Cut before its memory: the program ended before it was idle.
    folder.Write("cut.txt", "painted_ns: 5\ncpu_ns: 6\n");
    EXPECT_FALSE(ReadStartupReport(folder / "cut.txt"));
    EXPECT_FALSE(ReadStartupReport(folder / "missing.txt"));
}

}  // namespace
}  // namespace tessaro
