#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/text_reader.h"

namespace tessaro {

// Opens a file for reading. Throws RuntimeError: FileNotFound when nothing is at
// the path, CannotOpenForReading when it is not a readable ordinary file; the
// source throws ReadFailed when a read ends before the end of the file.
std::unique_ptr<ByteSource> OpenForReading(const std::filesystem::path& path);

// A file being replaced: the text goes to a temporary file in the same folder,
// and Commit() flushes it to disk and renames it over the old file in one step,
// so a crash or a full disk leaves either the old file whole or the new one.
// Destroying it uncommitted removes the temporary file and leaves the old file.
class ReplacementFile {
  public:
    // Throws RuntimeError(CannotOpenForWriting) when the file is marked read-only,
    // may not be written by this account, is not an ordinary file, or the
    // temporary file cannot be created. Temporary files that earlier saves left
    // behind when their process was killed are removed first.
    explicit ReplacementFile(std::filesystem::path target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void Append(std::string_view bytes) { pending_ += bytes; }
    // Throws RuntimeError(CannotOpenForWriting); the old file is then unchanged.
    void Commit();

  private:
    [[noreturn]] void Fail(const std::string& reason);
    void RemoveTemporary() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::string pending_;
};

// The program's one file slot: at most one file is open at a time, for reading
// or for writing. Every operation of the program that uses a file first closes
// whatever is still open.
class TextFileSlot {
  public:
    TextFileSlot();
    ~TextFileSlot();
    TextFileSlot(const TextFileSlot&) = delete;
    TextFileSlot& operator=(const TextFileSlot&) = delete;

    // Closes any open file, then opens `path` for reading.
    void OpenForInput(const std::filesystem::path& path);
    // Closes any open file, then opens `path` for writing: what is written
    // replaces the file's content when it is closed.
    void OpenForOutput(const std::filesystem::path& path);

    std::string ReadField();
    std::string ReadLine();
    bool AtEndOfFile();
    // Writes the bytes followed by CR LF.
    void WriteLine(std::string_view bytes);

    // Closes the open file, if any; a file open for writing is put in place.
    void Close();
    // Drops a file open for writing without touching the file it was to replace.
    void Abandon() noexcept;

    bool IsOpen() const noexcept { return reader_.has_value() || writer_ != nullptr; }

  private:
    void RequireInput() const;

    std::filesystem::path path_;
    std::optional<TextReader> reader_;
    std::unique_ptr<ReplacementFile> writer_;
};

// Writes a whole file through the slot: closes what is open, writes each line
// followed by CR LF and puts the new file in place, or on any error leaves the
// old file as it was.
template <typename Lines>
void WriteTextFile(TextFileSlot& slot, const std::filesystem::path& path, const Lines& lines) {
    slot.Close();
    slot.OpenForOutput(path);
    try {
        for (const auto& line : lines) {
            slot.WriteLine(line);
        }
        slot.Close();
    } catch (...) {
        slot.Abandon();
        throw;
    }
}

}  // namespace tessaro
