#pragma once

#include <stdexcept>
#include <string>

namespace tessaro {

// A value that the operator typed and that the program refuses to store: it names
// the field (as the setup window labels it) and says why. Nothing has been written
// when this is thrown.
class FieldError : public std::runtime_error {
  public:
    FieldError(std::string field, const std::string& message);

    const std::string& field() const noexcept { return field_; }

  private:
    std::string field_;
};

// A text used where a number is needed, such as a step delay that does not read
// as a number of seconds. It names the field and holds the text, and its message
// quotes the text's start; the caller reports it and the program goes on.
class TypeMismatchError : public FieldError {
  public:
    TypeMismatchError(std::string field, std::string text, const std::string& expected);

    const std::string& text() const noexcept { return text_; }

  protected:
    // `said` follows the quoted text in the message.
    struct Said {
        std::string text;
    };
    TypeMismatchError(std::string field, std::string text, const Said& said);

  private:
    std::string text_;
};

// A text that reads as a number too large to hold where a number is needed; it
// is refused as a text that is no number is.
class OutOfRangeError : public TypeMismatchError {
  public:
    OutOfRangeError(std::string field, std::string text, const std::string& expected);
};

}  // namespace tessaro
