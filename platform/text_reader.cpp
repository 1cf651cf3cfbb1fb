/*
 * Walks a string held in memory with one cursor, pos_, that only moves forward. ReadField and
 * ReadLine throw if called at the end; otherwise they cut their text from the cursor and leave it
 * past the delimiter. FieldForm is the writing side: its quoting conditions mirror what ReadField
 * strips or stops at, so the two must change together.
 */
#include "platform/text_reader.h"

#include "platform/errors.h"

namespace tessaro {

namespace {
constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

bool EndsField(char c) {
    return c == kComma || c == kCr || c == kLf;
}
}  // namespace

TextReader::TextReader(std::string bytes, std::filesystem::path path)
    : bytes_(std::move(bytes)), path_(std::move(path)) {}

void TextReader::ThrowPastEnd() const {
    throw RuntimeError(ErrorKind::InputPastEndOfFile, path_);
}

// Consumes the delimiter after a field: a comma, or a line end (CR LF as one).
void TextReader::SkipFieldEnd() {
    if (AtEnd()) {
        return;
    }
    const char c = bytes_[pos_++];
    // The cursor is already past the CR; an LF left here would read as an extra empty field.
    if (c == kCr && pos_ < bytes_.size() && bytes_[pos_] == kLf) {
        ++pos_;
    }
}

std::string TextReader::ReadField() {
    if (AtEnd()) {
        ThrowPastEnd();
    }
    while (!AtEnd() && bytes_[pos_] == kBlank) {
        ++pos_;
    }
    std::string field;
    // The blanks may have run to the end of the data: the field is then empty, and nothing is
    // thrown.
    if (!AtEnd() && bytes_[pos_] == kQuote) {
        const std::size_t start = pos_ + 1;
        const std::size_t close = bytes_.find(kQuote, start);
        if (close == std::string::npos) {
            field = bytes_.substr(start);
            pos_ = bytes_.size();
            return field;
        }
        field = bytes_.substr(start, close - start);
        pos_ = close + 1;
        // From "a,b"x,c the field is a,b; passing over x lets SkipFieldEnd take the comma, so c
        // comes next.
        while (!AtEnd() && !EndsField(bytes_[pos_])) {
            ++pos_;
        }
        SkipFieldEnd();
        return field;
    }
    const std::size_t start = pos_;
    while (!AtEnd() && !EndsField(bytes_[pos_])) {
        ++pos_;
    }
    // Trimming moves only this copy, as SkipFieldEnd needs pos_ on the delimiter.
    std::size_t end = pos_;
    while (end > start && bytes_[end - 1] == kBlank) {
        --end;
    }
    field = bytes_.substr(start, end - start);
    SkipFieldEnd();
    return field;
}

std::string TextReader::ReadLine() {
    if (AtEnd()) {
        ThrowPastEnd();
    }
    const std::size_t end = bytes_.find(kCr, pos_);
    std::string line;
    if (end == std::string::npos) {
        line = bytes_.substr(pos_);
        pos_ = bytes_.size();
        return line;
    }
    line = bytes_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (pos_ < bytes_.size() && bytes_[pos_] == kLf) {
        ++pos_;
    }
    return line;
}

std::optional<std::string> FieldForm(std::string_view value) {
    const bool needsQuotes =
        !value.empty() &&
        (value.front() == kBlank || value.back() == kBlank || value.front() == kQuote ||
         value.find_first_of(",\r\n") != std::string_view::npos);
    if (!needsQuotes) {
        return std::string(value);
    }
    // ReadField knows no escape, so an inner quote would end the quoted field early; a"b alone
    // stays plain and never gets here.
    if (value.find(kQuote) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += kQuote;
    quoted += value;
    quoted += kQuote;
    return quoted;
}

}  // namespace tessaro
