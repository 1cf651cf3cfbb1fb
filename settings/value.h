#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessaro {

// What a text reads as. A number is: blanks around it allowed, then an optional
// sign, digits with at most one decimal point (".05", "0.05", "1."), and an
// optional exponent ("5e-2"). Empty text reads as zero, and so does a number too
// small to hold ("1e-400"). A number too large to hold ("1e400") is no value but
// is told apart from text that is no number at all.
struct NumberReading {
    std::optional<double> number;  // set when the text reads as a number that fits
    bool tooLarge = false;         // the text is a number, too large for a double
};
NumberReading ReadNumber(std::string_view text);

// The number a text reads as; empty when it reads as none, or as one too large.
inline std::optional<double> ReadAsNumber(std::string_view text) {
    return ReadNumber(text).number;
}

// An untyped setting: the text exactly as read from a file or as typed (in the
// files' code page), with its numeric reading where one is needed. Read from a
// file, an unquoted field that looks like a number keeps its text, so ".05"
// shows as ".05".
class Value {
  public:
    Value() = default;
    explicit Value(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const noexcept { return text_; }
    std::optional<double> Number() const { return ReadAsNumber(text_); }

    friend bool operator==(const Value&, const Value&) = default;

  private:
    std::string text_;
};

}  // namespace tessaro
