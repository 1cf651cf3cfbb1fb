// The field and line readers give back what the files hold, and the field writer
// form reads back exactly as written.
#include "platform/system/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/system/errors.h"

namespace tessaro {
namespace {

struct FieldCase {
    // Also becomes part of the GoogleTest name, so it must be unique within the suite and free of
    // spaces and punctuation.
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

// Hands its bytes over one at a time, so that every value and line end is split
// between two reads.
class TrickleSource final : public ByteSource {
  public:
    explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        // Zero stands for the end of the data. The size check also keeps a byte from being written
        // into a buffer with no room.
        if (pos_ >= bytes_.size() || size == 0) {
            return 0;
        }
        *buffer = bytes_[pos_++];
        // A count smaller than the size asked for is not the end: the reader has to go on asking
        // until it gets 0.
        return 1;
    }

  private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

// Runs each case twice, from a string and through TrickleSource, and expects the same fields. A
// reader that looks for CR LF, a closing quote or a byte order mark within a single block would
// pass the first run and fail the second.
TEST_P(FieldReaderTest, ReadsListInputFields) {
    const FieldCase& c = GetParam();
    for (const bool trickle : {false, true}) {
        SCOPED_TRACE(trickle ? "a byte at a time" : "all at once");
        TextReader reader = trickle
                                ? TextReader(std::make_unique<TrickleSource>(c.bytes), "test.dat")
                                : TextReader(c.bytes, "test.dat");
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(reader.ReadField(), c.fields[i]) << "field " << i;
        }
        if (c.pastEndNext) {
            try {
                reader.ReadField();
                // Without this, a ReadField that returned normally at the end of the file would go
                // unnoticed, since the checks on the error are in the catch block.
                ADD_FAILURE() << "expected input past end of file";
            } catch (const RuntimeError& error) {
                EXPECT_EQ(error.kind(), ErrorKind::InputPastEndOfFile);
                EXPECT_EQ(error.path(), "test.dat");
            }
        } else {
            // Data is left here, so one more read must succeed; this tells "stopped early" from
            // "reached the end".
            EXPECT_NO_THROW(reader.ReadField());
        }
    }
}

// The end of the file closes a field but does not start one. "4,\r\n5" gives "4" at the comma, an
// empty field at the line end and "5" at the end of the file, while "4\r\n3\r\n" gives two fields
// and no empty third. Three blanks give one empty field, but an empty file, or one with nothing
// but a byte order mark, gives none.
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
        FieldCase{"MoreDataLeft", "1\r\n2\r\n3\r\n", {"1", "2"}, false},
        FieldCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFno\r\n", {"no"}, true},
        FieldCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}, true},
        FieldCase{"ByteOrderMarkLaterIsText", "a\r\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}, true},
        FieldCase{"PartOfAMarkIsText", "\xEF\xBBno", {"\xEF\xBBno"}, true}),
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

// Collects lines until AtEnd, so both a line too many and a line too few show up in the
// comparison. The final ReadLine checks that reading past the end throws rather than giving an
// empty line.
TEST_P(LineReaderTest, ReadsLinesToEndOfFile) {
    const LineCase& c = GetParam();
    for (const bool trickle : {false, true}) {
        SCOPED_TRACE(trickle ? "a byte at a time" : "all at once");
        TextReader reader =
            trickle ? TextReader(std::make_unique<TrickleSource>(c.bytes), "license.txt")
                    : TextReader(c.bytes, "license.txt");
        std::vector<std::string> lines;
        while (!reader.AtEnd()) {
            lines.push_back(reader.ReadLine());
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_THROW(reader.ReadLine(), RuntimeError);
    }
}

// Lines end at CR or CR LF, but unlike in field reading a lone LF is ordinary text: "ab\n\rcd"
// gives "ab\n" and "cd". In the byte order mark case the literal is split because a hex escape
// takes in all hex digits that follow, and "a" and "b" are such digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Values(LineCase{"Empty", "", {}}, LineCase{"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}},
                      LineCase{"LastWithoutEnd", "ab\r\ncd", {"ab", "cd"}},
                      LineCase{"LoneCr", "ab\rcd\r", {"ab", "cd"}},
                      LineCase{"LoneLfStaysInLine", "ab\ncd\n", {"ab\ncd\n"}},
                      LineCase{"LfCrIsLfThenLineEnd", "ab\n\rcd", {"ab\n", "cd"}},
                      LineCase{"EmptyLinesKept", "\r\n\r\nx", {"", "", "x"}},
                      LineCase{"CommasAndQuotesArePlain", "\"a\",b\r\n", {"\"a\",b"}},
                      LineCase{"ByteOrderMarkSkipped",
                               "\xEF\xBB\xBF"
                               "ab\r\n",
                               {"ab"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ReadField stops right behind the comma, so ReadLine starts with the blank that follows it. The
// last ReadField must also take the CR LF after "second", or AtEnd would not yet be true.
TEST(TextReaderTest, FieldsAndLinesShareOnePosition) {
    TextReader reader("no, rest of line\r\nsecond\r\n", "agree.dat");
    EXPECT_EQ(reader.ReadField(), "no");
    EXPECT_EQ(reader.ReadLine(), " rest of line");
    EXPECT_EQ(reader.ReadField(), "second");
    EXPECT_TRUE(reader.AtEnd());
}

// A value or a line far longer than any the program stores is refused, naming
// the file; one at the limit is read whole, also across the reader's blocks.
TEST(TextReaderTest, RefusesValuesAndLinesPastTheLimit) {
    // Taken from the reader itself, so the cases below stay right on the boundary if the limit
    // changes.
    const std::size_t limit = TextReader::kMaxValueBytes;
    struct Case {
        const char* name;
        std::string bytes;
        bool line;  // read as a line, else as a field
        std::optional<ErrorKind> error;
    };
    const std::string atLimit(limit, 'x');
    const std::string pastLimit(limit + 1, 'x');
    // The count covers the bytes passed over to get the value, not just the value returned. A
    // limit's worth of blanks plus "4" is limit + 1 and is refused, though the value is one byte
    // long; one blank fewer makes exactly the limit and passes. The quotes themselves are free:
    // the quoted field at the limit takes up limit + 2 bytes in the file.
    const std::vector<Case> cases = {
        {"a field at the limit", atLimit + "\r\n", false, std::nullopt},
        {"a field past it", pastLimit + "\r\n", false, ErrorKind::ValueTooLong},
        {"a quoted field past it", "\"" + pastLimit + "\"\r\n", false, ErrorKind::ValueTooLong},
        {"a quoted field at the limit: its quotes do not count", "\"" + atLimit + "\"\r\n", false,
         std::nullopt},
        // Bytes the field drops count as well: the reader stops after as many.
        {"leading blanks count", std::string(limit, ' ') + "4\r\n", false, ErrorKind::ValueTooLong},
        {"trailing blanks count", "4" + std::string(limit, ' ') + "\r\n", false,
         ErrorKind::ValueTooLong},
        {"what follows a closing quote counts", "\"4\"" + std::string(limit, 'x') + "\r\n", false,
         ErrorKind::ValueTooLong},
        {"blanks and value together at the limit", std::string(limit - 1, ' ') + "4\r\n", false,
         std::nullopt},
        {"a line at the limit", atLimit + "\r\n", true, std::nullopt},
        {"a line past it", pastLimit, true, ErrorKind::LineTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextReader reader(c.bytes, "horse.dat");
        try {
            const std::string value = c.line ? reader.ReadLine() : reader.ReadField();
            // Reached when nothing was thrown, so this fails for a case that expected an error.
            EXPECT_FALSE(c.error);
            EXPECT_LE(value.size(), limit);
        } catch (const RuntimeError& error) {
            // Must be an ASSERT: it leaves the test before the next line dereferences an empty
            // optional.
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.kind(), *c.error);
            EXPECT_EQ(error.path(), "horse.dat");
        }
    }
}

// The reader takes from its source only what the fields asked for need: the
// first fields of an endless file come after two blocks at most.
TEST(TextReaderTest, ReadsOnlyWhatItNeeds) {
    // Never reports an end, so a reader that tried to load the whole file first would not finish.
    class Endless final : public ByteSource {
      public:
        std::size_t Read(char* buffer, std::size_t size) override {
            for (std::size_t i = 0; i < size; ++i) {
                // Counting from the total given so far keeps the pattern unbroken between calls:
                // after a block of 4 bytes, "4\r\n4", the next one starts at index 4 % 3 = 1, the
                // CR.
                buffer[i] = "4\r\n"[(given + i) % 3];
            }
            given += size;
            return size;
        }
        std::size_t given = 0;
    };
    auto source = std::make_unique<Endless>();
    // Taken before the move. Moving the pointer leaves the object where it is, so the reference
    // stays good as long as the reader keeps its source.
    const Endless& endless = *source;
    TextReader reader(std::move(source), "horse.dat");
    // Nine fields of three bytes come to 27 bytes, so the bound below leaves room for reading in
    // blocks but not for reading without end.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(reader.ReadField(), "4");
    }
    EXPECT_LE(endless.given, 2 * TextReader::kMaxValueBytes);
}

// A read that fails midway is an error naming the file, never a short file.
TEST(TextReaderTest, AFailedReadIsAnErrorNotAnEnd) {
    // Delivers one complete field on the first call and throws on the next. The size check keeps
    // the copy inside the buffer; with room for fewer than three bytes even the first call would
    // throw.
    class Failing final : public ByteSource {
      public:
        std::size_t Read(char* buffer, std::size_t size) override {
            if (calls++ == 0 && size >= 3) {
                std::copy_n("4\r\n", 3, buffer);
                return 3;
            }
            throw RuntimeError(ErrorKind::ReadFailed, "horse.dat", "Input/output error");
        }
        int calls = 0;
    };
    TextReader reader(std::make_unique<Failing>(), "horse.dat");
    // The field that arrived whole before the failure must still be handed out.
    EXPECT_EQ(reader.ReadField(), "4");
    try {
        reader.ReadField();
        ADD_FAILURE() << "the failed read passed for the end of the file";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::ReadFailed);
        // Pins the full wording, with the path first and the system's reason in brackets.
        EXPECT_EQ(std::string(error.what()),
                  "File cannot be read to its end: horse.dat (Input/output error)");
    }
}

// Every value the writer accepts reads back exactly; plain values keep the
// plain form, so files that need no quotes are unchanged.
TEST(FieldFormTest, WrittenValuesReadBackExactly) {
    // Mixes values that need quotes (a comma, a line break, blanks at either end, a leading byte
    // order mark) with values that only look as if they do, such as a quote in the middle or tabs
    // at the ends. The mark followed by "4" is written as two literals because the hex escape
    // would otherwise take in the 4.
    const std::vector<std::string> values = {
        "",
        "4",
        ".05",
        "Our Race Track",
        "4,5",
        " 4",
        "4 ",
        "   ",
        "\"4\"x",
        "a\"b",
        "a,b,c",
        "line\r\nbreak",
        "lf\nx",
        "cr\rx",
        "\t4\t",
        "x\"",
        "\xE9t\xE9",
        "-1",
        "a\"b c",
        "\"",
        // The bytes of a byte order mark, which the reader skips at the start.
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF"
        "4",
        "\xEF\xBB\xBF\"",
    };
    for (const std::string& value : values) {
        const std::optional<std::string> form = FieldForm(value);
        // A quoted field ends at the next quote, so a value that needs quotes and holds one has no
        // form. Put in quotes, "4"x would start with two quotes and read back as an empty field,
        // the rest being dropped up to the comma or line end.
        if (value == "\"4\"x" || value == "\"" || value == "\xEF\xBB\xBF\"") {
            EXPECT_FALSE(form) << "needs quotes and holds one: " << value;
            continue;
        }
        ASSERT_TRUE(form) << value;
        // The form stands at the very start of the file, where an unquoted byte order mark would
        // be skipped. The second line shows whether the form took up exactly one field: a,b,c
        // without quotes would give "b" where "next" is expected.
        TextReader reader(*form + "\r\nnext\r\n", "x.dat");
        EXPECT_EQ(reader.ReadField(), value);
        EXPECT_EQ(reader.ReadField(), "next") << "the value shifted later fields: " << value;
    }
}

TEST(FieldFormTest, PlainValuesAreNotQuoted) {
    for (const std::string value : {"4", "Our Race Track", ".05", "a\"b", "", "\t4\t"}) {
        // An empty optional is not equal to any string, so this also checks that a form exists,
        // even for the empty value.
        EXPECT_EQ(FieldForm(value), value);
    }
    // Unquoted, the first would read back as two fields, and the second would lose its leading
    // blank.
    EXPECT_EQ(FieldForm("4,5"), "\"4,5\"");
    EXPECT_EQ(FieldForm(" x"), "\" x\"");
}

}  // namespace
}  // namespace tessaro
