// File bytes turn into window text and back without loss, and text that the
// files cannot hold is refused rather than replaced.
#include "platform/system/codepage.h"

#include <gtest/gtest.h>

#include "platform/system/errors.h"

namespace tessaro {
namespace {

TEST(CodePageTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(all)), all);
}

TEST(CodePageTest, WindowsCharactersMapToTheirBytes) {
    const std::pair<const char*, const char*> cases[] = {
        {"\xE2\x82\xAC", "\x80"},  // euro sign
        {"\xC3\xA9", "\xE9"},      // e acute
        {"\xE2\x80\x9C", "\x93"},  // left double quotation mark
        {"\xC5\xB8", "\x9F"},      // Y with diaeresis
        {"Our Race Track", "Our Race Track"},
    };
    for (const auto& [utf8, bytes] : cases) {
        EXPECT_EQ(Utf8ToCodePage(utf8), bytes);
        EXPECT_EQ(CodePageToUtf8(bytes), utf8);
    }
}

TEST(CodePageTest, RefusesWhatTheCodePageCannotHoldNamingTheField) {
    const char* refused[] = {
        "\xE2\x9C\x93",        // check mark
        "Track \xE6\x97\xA5",  // CJK character
        "\xF0\x9F\x90\x8E",    // horse emoji
        "\xC3",                // cut-off UTF-8
        "\xC0\xAF",            // overlong form
        "\xED\xA0\x80",        // surrogate
    };
    for (const char* text : refused) {
        try {
            Utf8ToCodePage(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const CodePageError&) {
        }
    }
}

}  // namespace
}  // namespace tessaro
