#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tessaro {

// The kinds of run-time error a file operation can raise. Each one carries the
// file's path so that the message reporting it can say what went wrong and where.
enum class ErrorKind {
    FileNotFound,          // opening a file for reading that does not exist
    InputPastEndOfFile,    // asking for a field when the file holds no more data
    CannotOpenForWriting,  // creating or replacing a file failed
    CannotOpenForReading,  // the file exists but cannot be read (a folder, no permission)
    ReadFailed,            // reading stopped before the end of the file
    ValueTooLong,          // a field far longer than any value the program stores
    LineTooLong,           // a line far longer than any line of a text the program shows
    FileTooLong,           // a text far longer than the program shows
};

// Short description of an error kind, e.g. "File not found".
std::string Describe(ErrorKind kind);

// A run-time error of a file operation: its kind, the file concerned and, where
// the operating system gave one, the reason.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(ErrorKind kind, std::filesystem::path path, std::string reason = {});

    ErrorKind kind() const noexcept { return kind_; }
    const std::filesystem::path& path() const noexcept { return path_; }
    const std::string& reason() const noexcept { return reason_; }

  private:
    ErrorKind kind_;
    std::filesystem::path path_;
    std::string reason_;
};

}  // namespace tessaro
