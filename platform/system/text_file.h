#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/text_reader.h"

namespace tessaro {

// Opens a file for reading. Throws RuntimeError: FileNotFound when nothing is at
// the path (for a link to a missing file, the reason names the missing target),
// CannotOpenForReading when it is not a readable ordinary file; the source
// throws ReadFailed when a read ends before the end of the file.
std::unique_ptr<ByteSource> OpenForReading(const std::filesystem::path& path);

// The file that `path` finally names: the path itself, or, when it is a link,
// the target of the last link of the chain. A relative target is taken from the
// link's own folder.
std::filesystem::path FinalTarget(const std::filesystem::path& path);

// Whether `folder` takes new files, found by making a file in it and removing
// it again: the system's reason when it does not (no permission, a read-only
// file system, a missing folder), else nothing.
std::optional<std::string> WhyFolderTakesNoNewFiles(const std::filesystem::path& folder);

// A file being replaced: the text goes to a temporary file in the same folder,
// and Commit() flushes it to disk and renames it over the old file in one step,
// so a crash or a full disk leaves either the old file whole or the new one.
// Destroying it uncommitted removes the temporary file and leaves the old file.
// A link is written through: the file it finally names is replaced, in that
// file's folder, and the link stays; the missing target of a link is created.
// On Windows the temporary file is hidden, and the new file is hidden only
// when the old one was.
class ReplacementFile {
  public:
    // Throws RuntimeError(CannotOpenForWriting), naming `target`, when the file
    // is marked read-only, may not be written by this account, is not an
    // ordinary file, or the temporary file cannot be created; the reason names
    // the link's target where there is one. Temporary files that earlier saves
    // left behind when their process was killed are removed first.
    explicit ReplacementFile(std::filesystem::path target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Throws RuntimeError(CannotOpenForWriting) when the bytes cannot be written
    // to the temporary file; the old file is then unchanged.
    void Append(std::string_view bytes);
    // Throws RuntimeError(CannotOpenForWriting); the old file is then unchanged.
    void Commit();
    // Puts the file in place as a new one that carries the modification time
    // given, only where nothing (not even a link) is at the path yet: false when
    // something is, which stays as it was. Throws as Commit does.
    bool CommitAsNew(std::filesystem::file_time_type modified);

  private:
    [[noreturn]] void Fail(const std::string& reason);
    void WriteOut();
    // Writes what is pending, flushes it to disk and closes the temporary file.
    void Close();
    void RemoveTemporary() noexcept;

    std::filesystem::path target_;  // the path the program names, for messages
    std::filesystem::path file_;    // the file that is replaced: the link's target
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
