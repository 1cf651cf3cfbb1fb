#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessaro {

// The number a text reads as: blanks around it are allowed, then an optional
// sign, digits with at most one decimal point (".05", "0.05", "1."), and an
// optional exponent ("5e-2"). Empty text reads as zero. Empty result when the
// text is anything else, or too large for a double.
std::optional<double> ReadAsNumber(std::string_view text);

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
