/*
 * Builds the messages of errors about field values in layers: the field's name in front, then the
 * start of the offending text in quotes, then the reason.
 */
#include "settings/field_errors.h"

namespace tessaro {

FieldError::FieldError(std::string field, const std::string& message)
    : std::runtime_error(field + ": " + message), field_(std::move(field)) {}

namespace {
// The start of a text, enough to recognise it in a message.
std::string Quoted(const std::string& text) {
    constexpr std::size_t kShown = 60;
    // A text of 61 bytes shows its first 60 and three dots.
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}
}  // namespace

TypeMismatchError::TypeMismatchError(std::string field, std::string text,
                                     const std::string& expected)
    : TypeMismatchError(std::move(field), std::move(text), Said{"is not " + expected}) {}

// The base is built before text_, so the message quotes the text before it is moved away.
TypeMismatchError::TypeMismatchError(std::string field, std::string text, const Said& said)
    : FieldError(std::move(field), "\"" + Quoted(text) + "\" " + said.text),
      text_(std::move(text)) {}

OutOfRangeError::OutOfRangeError(std::string field, std::string text, const std::string& expected)
    : TypeMismatchError(std::move(field), std::move(text),
                        Said{"is out of range: " + expected + " too large to hold"}) {}

}  // namespace tessaro
