// The field and line readers give back what the files hold, and the field writer
// form reads back exactly as written.
#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tessaro {
namespace {

struct FieldCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> fields;  // what successive ReadField calls give
    bool pastEndNext;                 // whether one more ReadField fails
};

// Test listings name a case by its name alone.
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class FieldReaderTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldReaderTest, ReadsListInputFields) {
    const FieldCase& c = GetParam();
    TextReader reader(c.bytes, "test.dat");
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        EXPECT_EQ(reader.ReadField(), c.fields[i]) << "field " << i;
    }
    if (c.pastEndNext) {
        try {
            reader.ReadField();
            ADD_FAILURE() << "expected input past end of file";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::InputPastEndOfFile);
            EXPECT_EQ(error.path(), "test.dat");
        }
    } else {
        EXPECT_NO_THROW(reader.ReadField());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldReaderTest,
    ::testing::Values(
        FieldCase{"PlainLines", "4\r\n3\r\n", {"4", "3"}, true},
        FieldCase{"EmptyFile", "", {}, true},
        FieldCase{"EmptyLineIsEmptyField", "\r\n5\r\n", {"", "5"}, true},
        FieldCase{"LastLineWithoutEnd", "4\r\nOur Race Track", {"4", "Our Race Track"}, true},
        FieldCase{"BlanksAroundDropped", "   no   \r\n", {"no"}, true},
        FieldCase{"InnerBlanksKept", "Our  Race Track\r\n", {"Our  Race Track"}, true},
        FieldCase{"CommaSplitsLine", "4,5\r\n", {"4", "5"}, true},
        FieldCase{"CommaThenRestOfLine", "no,more text\r\n", {"no", "more text"}, true},
        FieldCase{"TrailingCommaGivesEmptyField", "4,\r\n5", {"4", "", "5"}, true},
        FieldCase{"QuotesDropped", "\"no\"\r\n", {"no"}, true},
        FieldCase{"QuotedKeepsBlanksAndCommas", "\" a, b \"\r\nx", {" a, b ", "x"}, true},
        FieldCase{"AfterClosingQuoteIgnoredToComma", "\"ab\"cd,ef\r\n", {"ab", "ef"}, true},
        FieldCase{"QuotedRunsOverLineEnds", "\"a\r\nb\"\r\nc", {"a\r\nb", "c"}, true},
        FieldCase{"UnclosedQuoteRunsToEnd", "\"abc\r\n", {"abc\r\n"}, true},
        FieldCase{"InnerQuoteIsPlain", "a\"b\r\n", {"a\"b"}, true},
        FieldCase{"LoneCrEndsLine", "4\r3\r", {"4", "3"}, true},
        FieldCase{"LoneLfEndsLine", "4\n3\n", {"4", "3"}, true},
        FieldCase{"BlanksOnlyGiveEmptyField", "   ", {""}, true},
        FieldCase{"CapitalsKept", "No\r\n", {"No"}, true},
        FieldCase{"TwoWordsOneField", "no thanks\r\n", {"no thanks"}, true},
        FieldCase{"MoreDataLeft", "1\r\n2\r\n3\r\n", {"1", "2"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // every line up to the end of the file
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class LineReaderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, ReadsLinesToEndOfFile) {
    const LineCase& c = GetParam();
    TextReader reader(c.bytes, "license.txt");
    std::vector<std::string> lines;
    while (!reader.AtEnd()) {
        lines.push_back(reader.ReadLine());
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_THROW(reader.ReadLine(), RuntimeError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Values(LineCase{"Empty", "", {}}, LineCase{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
                      LineCase{"LastWithoutEnd", "ab\r\ncd", {"ab", "cd"}},
                      LineCase{"LoneCr", "ab\rcd\r", {"ab", "cd"}},
                      LineCase{"LoneLfStaysInLine", "ab\ncd\n", {"ab\ncd\n"}},
                      LineCase{"LfCrIsLfThenLineEnd", "ab\n\rcd", {"ab\n", "cd"}},
                      LineCase{"EmptyLinesKept", "\r\n\r\nx", {"", "", "x"}},
                      LineCase{"CommasAndQuotesArePlain", "\"a\",b\r\n", {"\"a\",b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextReaderTest, FieldsAndLinesShareOnePosition) {
    TextReader reader("no, rest of line\r\nsecond\r\n", "agree.dat");
    EXPECT_EQ(reader.ReadField(), "no");
    EXPECT_EQ(reader.ReadLine(), " rest of line");
    EXPECT_EQ(reader.ReadField(), "second");
    EXPECT_TRUE(reader.AtEnd());
}

// Every value the writer accepts reads back exactly; plain values keep the
// plain form, so files that need no quotes are unchanged.
TEST(FieldFormTest, WrittenValuesReadBackExactly) {
    const std::vector<std::string> values = {
        "",          "4",     ".05",    "Our Race Track",
        "4,5",       " 4",    "4 ",     "   ",
        "\"4\"x",    "a\"b",  "a,b,c",  "line\r\nbreak",
        "lf\nx",     "cr\rx", "\t4\t",  "x\"",
        "\xE9t\xE9", "-1",    "a\"b c", "\"",
    };
    for (const std::string& value : values) {
        const std::optional<std::string> form = FieldForm(value);
        if (value == "\"4\"x" || value == "\"") {
            EXPECT_FALSE(form) << "needs quotes and holds one: " << value;
            continue;
        }
        ASSERT_TRUE(form) << value;
        TextReader reader(*form + "\r\nnext\r\n", "x.dat");
        EXPECT_EQ(reader.ReadField(), value);
        EXPECT_EQ(reader.ReadField(), "next") << "the value shifted later fields: " << value;
    }
}

TEST(FieldFormTest, PlainValuesAreNotQuoted) {
    for (const std::string value : {"4", "Our Race Track", ".05", "a\"b", "", "\t4\t"}) {
        EXPECT_EQ(FieldForm(value), value);
    }
    EXPECT_EQ(FieldForm("4,5"), "\"4,5\"");
    EXPECT_EQ(FieldForm(" x"), "\" x\"");
}

}  // namespace
}  // namespace tessaro
