// The numeric reading of a setting: what counts as a number of seconds.
#include "settings/value.h"

#include <gtest/gtest.h>

#include "platform/system/errors.h"
#include "settings/field_errors.h"
#include "settings/race_settings.h"

namespace tessaro {
namespace {

// Blank text counts as 0, and spaces or tabs around the number are skipped. A point needs digits
// on one side only, and leading zeros do not mean octal: "007" is 7.
TEST(ReadAsNumberTest, ReadsNumbers) {
    const std::pair<const char*, double> cases[] = {
        {".05", 0.05},
        {"0.05", 0.05},
        {" 1 ", 1.0},
        {"-1", -1.0},
        {"", 0.0},
        {"   ", 0.0},
        {"+2", 2.0},
        {"1.", 1.0},
        {"5e-2", 0.05},
        {"1E3", 1000.0},
        {".045", 0.045},
        {"\t3\t", 3.0},
        {"007", 7.0},
        {"-.5", -0.5},
        // Too small to hold: as good as 0.
        {"1e-400", 0.0},
        {"-1e-400", 0.0},
        {"0.0001e-99999999999999999999", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<double> number = ReadAsNumber(text);
        // Stops the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(number) << '"' << text << '"';
        EXPECT_DOUBLE_EQ(*number, expected) << '"' << text << '"';
    }
}

// Some of these, such as "0x10", "inf" and "nan", are accepted by strtod, so the reader has to be
// stricter than that function. "1e999" is well formed but too large, and ReadAsNumber gives no
// number for it either.
TEST(ReadAsNumberTest, RefusesOtherText) {
    for (const char* text : {"fast", ".", "-", "1.2.3", "1,5", "1 2", "0x10", "inf", "nan", "1e",
                             "e5", "5s", "--1", "1e999", ". 5"}) {
        EXPECT_FALSE(ReadAsNumber(text)) << '"' << text << '"';
    }
}

// A number too large to hold is told apart from text that is no number.
TEST(ReadAsNumberTest, TellsNumbersTooLargeFromOtherText) {
    // The value decides, not the exponent: "1000e306" is 1e309, above the largest double of about
    // 1.8e308, while "0e99999" is plain 0.
    const std::pair<const char*, bool> cases[] = {
        {"1e400", true},    {"-1e400", true}, {"1e99999999999999999999", true},
        {"1000e306", true}, {"1e308", false}, {"0e99999", false},
        {"fast", false},    {"1e", false},
    };
    for (const auto& [text, tooLarge] : cases) {
        const NumberReading reading = ReadNumber(text);
        EXPECT_EQ(reading.tooLarge, tooLarge) << '"' << text << '"';
        if (tooLarge) {
            EXPECT_FALSE(reading.number) << '"' << text << '"';
        }
    }
}

TEST(StepDelaySecondsTest, NamesHorseSpeedAndTextWhenNotANumber) {
    EXPECT_DOUBLE_EQ(StepDelaySeconds(Value(".05")), 0.05);
    EXPECT_DOUBLE_EQ(StepDelaySeconds(Value("")), 0.0);
    try {
        StepDelaySeconds(Value("quick"));
        // Reached only when nothing was thrown; without it a missing refusal would pass unnoticed.
        FAIL() << "expected a refusal";
    } catch (const TypeMismatchError& error) {
        EXPECT_EQ(error.field(), "Horse Speed");
        EXPECT_EQ(error.text(), "quick");
        EXPECT_STREQ(error.what(),
                     "Horse Speed: \"quick\" is not a number of seconds (for example .05)");
    }
    // Too small becomes 0 without complaint, whereas too large, below, is refused with a message
    // of its own.
    EXPECT_DOUBLE_EQ(StepDelaySeconds(Value("1e-400")), 0.0);
    try {
        StepDelaySeconds(Value("1e400"));
        FAIL() << "expected a refusal";
    } catch (const TypeMismatchError& error) {
        EXPECT_EQ(error.field(), "Horse Speed");
        EXPECT_STREQ(error.what(),
                     "Horse Speed: \"1e400\" is out of range: a number of seconds too large to "
                     "hold");
    }
}

}  // namespace
}  // namespace tessaro
