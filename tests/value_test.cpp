// The numeric reading of a setting: what counts as a number of seconds.
#include "settings/value.h"

#include <gtest/gtest.h>

#include "platform/system/errors.h"
#include "settings/field_errors.h"
#include "settings/race_settings.h"

namespace tessaro {
namespace {

TEST(ReadAsNumberTest, ReadsNumbers) {
    const std::pair<const char*, double> cases[] = {
        {".05", 0.05},   {"0.05", 0.05}, {" 1 ", 1.0}, {"-1", -1.0},   {"", 0.0},
        {"   ", 0.0},    {"+2", 2.0},    {"1.", 1.0},  {"5e-2", 0.05}, {"1E3", 1000.0},
        {".045", 0.045}, {"\t3\t", 3.0}, {"007", 7.0}, {"-.5", -0.5},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<double> number = ReadAsNumber(text);
        ASSERT_TRUE(number) << '"' << text << '"';
        EXPECT_DOUBLE_EQ(*number, expected) << '"' << text << '"';
    }
}

TEST(ReadAsNumberTest, RefusesOtherText) {
    for (const char* text : {"fast", ".", "-", "1.2.3", "1,5", "1 2", "0x10", "inf", "nan", "1e",
                             "e5", "5s", "--1", "1e999", ". 5"}) {
        EXPECT_FALSE(ReadAsNumber(text)) << '"' << text << '"';
    }
}

TEST(StepDelaySecondsTest, NamesHorseSpeedAndTextWhenNotANumber) {
    EXPECT_DOUBLE_EQ(StepDelaySeconds(Value(".05")), 0.05);
    EXPECT_DOUBLE_EQ(StepDelaySeconds(Value("")), 0.0);
    try {
        StepDelaySeconds(Value("quick"));
        FAIL() << "expected a refusal";
    } catch (const TypeMismatchError& error) {
        EXPECT_EQ(error.field(), "Horse Speed");
        EXPECT_EQ(error.text(), "quick");
        EXPECT_STREQ(error.what(),
                     "Horse Speed: \"quick\" is not a number of seconds (for example .05)");
    }
}

}  // namespace
}  // namespace tessaro
