/*
 * Builds the texts of file errors. The constructor has Compose join the kind's description, the
 * path and any reason into the message for what(), and keeps the three parts for callers.
 */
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
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "Run-time error";
}

namespace {
// For example "File not found: a.txt (reason)"; without a reason the brackets are left out.
std::string Compose(ErrorKind kind, const std::filesystem::path& path, const std::string& reason) {
    std::string text = Describe(kind) + ": " + path.string();
    if (!reason.empty()) {
        text += " (" + reason + ")";
    }
    return text;
}
}  // namespace

// The base class is initialised first, so Compose reads path and reason before they are moved
// from.
RuntimeError::RuntimeError(ErrorKind kind, std::filesystem::path path, std::string reason)
    : std::runtime_error(Compose(kind, path, reason)),
      kind_(kind),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

}  // namespace tessaro
