#include "platform/system/errors.h"

namespace tessaro {

std::string Describe(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::FileNotFound:
            return "File not found";
        case ErrorKind::InputPastEndOfFile:
            return "Input past end of file";
        case ErrorKind::CannotOpenForWriting:
            return "File cannot be opened for writing";
        case ErrorKind::CannotOpenForReading:
            return "File cannot be opened for reading";
        case ErrorKind::ReadFailed:
            return "File cannot be read to its end";
        case ErrorKind::ValueTooLong:
            return "Value too long";
        case ErrorKind::LineTooLong:
            return "Line too long";
        case ErrorKind::FileTooLong:
            return "File too long";
    }
    return "Run-time error";
}

namespace {
std::string Compose(ErrorKind kind, const std::filesystem::path& path, const std::string& reason) {
    std::string text = Describe(kind) + ": " + path.string();
    if (!reason.empty()) {
        text += " (" + reason + ")";
    }
    return text;
}
}  // namespace

RuntimeError::RuntimeError(ErrorKind kind, std::filesystem::path path, std::string reason)
    : std::runtime_error(Compose(kind, path, reason)),
      kind_(kind),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

FieldError::FieldError(std::string field, const std::string& message)
    : std::runtime_error(field + ": " + message), field_(std::move(field)) {}

namespace {
// The start of a text, enough to recognise it in a message.
std::string Quoted(const std::string& text) {
    constexpr std::size_t kShown = 60;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}
}  // namespace

TypeMismatchError::TypeMismatchError(std::string field, std::string text,
                                     const std::string& expected)
    : FieldError(std::move(field), "\"" + Quoted(text) + "\" is not " + expected),
      text_(std::move(text)) {}

}  // namespace tessaro
