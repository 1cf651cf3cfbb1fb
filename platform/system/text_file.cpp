#include "platform/system/text_file.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/system/errors.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaro {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// Why the last rename failed, as the system words it.
std::string RenameErrorText() {
#ifdef _WIN32
    return std::system_category().message(static_cast<int>(GetLastError()));
#else
    return ErrnoText(errno);
#endif
}

// Why an existing file may not be replaced, if it may not.
#ifdef _WIN32
std::optional<std::string> WhyNotWritable(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return "the file is read-only";
    }
    return std::nullopt;
}
#else
std::optional<std::string> WhyNotWritable(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // A file whose mode grants nobody write access is marked read-only, also
    // for root, who could otherwise write it: the operator marked it so.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return "the file is read-only";
    }
    // Someone may write it, but not this account; or the system says why not
    // (a read-only file system, for one).
    if (::access(path.c_str(), W_OK) != 0) {
        return errno == EACCES ? std::string("permission denied") : ErrnoText(errno);
    }
    return std::nullopt;
}
#endif

unsigned long ThisProcess() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

// Whether the process with this id still runs; when unsure, it does.
bool ProcessRuns(unsigned long id) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
#endif
}

// A save's temporary file is named for its target, the process that writes it
// and a random number: ".horse.dat.<process>.<random>.tmp".
fs::path TemporaryNameFor(const fs::path& target, std::mt19937_64& names) {
    std::ostringstream name;
    name << '.' << target.filename().string() << '.' << ThisProcess() << '.' << std::hex << names()
         << ".tmp";
    return target.parent_path() / name.str();
}

// Removes the temporary files that saves of `target` left behind when their
// process was killed before it could remove them: those of a process that no
// longer runs, and any older than a day. A save in progress in another running
// instance is left alone.
void RemoveStaleTemporaries(const fs::path& target) {
    const std::string prefix = '.' + target.filename().string() + '.';
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".tmp") || !it->is_regular_file(error)) {
            continue;
        }
        // The process id is the part after the prefix, up to the next dot.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos || rest.find('.', dot + 1) != rest.size() - 4) {
            continue;  // not a name our saves give
        }
        unsigned long process = 0;
        const auto [idEnd, parsed] = std::from_chars(rest.data(), rest.data() + dot, process);
        if (parsed != std::errc{} || idEnd != rest.data() + dot) {
            continue;
        }
        std::error_code ignored;
        const auto age =
            fs::file_time_type::clock::now() - fs::last_write_time(it->path(), ignored);
        if ((process != ThisProcess() && !ProcessRuns(process)) || age > std::chrono::hours(24)) {
            fs::remove(it->path(), ignored);
        }
    }
}

int CreateExclusive(const fs::path& path, int mode) {
#ifdef _WIN32
    (void)mode;
    int fd = -1;
    _wsopen_s(&fd, path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYRW,
              _S_IREAD | _S_IWRITE);
    return fd;
#else
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
#endif
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
#ifdef _WIN32
        const int written = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
#endif
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool FlushToDisk(int fd) {
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

int CloseFd(int fd) {
#ifdef _WIN32
    return _close(fd);
#else
    return ::close(fd);
#endif
}

#ifdef _WIN32
// The new file is hidden (or a system file) only when the old one was: the
// temporary file's own hidden mark goes.
bool TakeMarks(const fs::path& temporary, DWORD marks) {
    return SetFileAttributesW(temporary.c_str(), marks != 0 ? marks : FILE_ATTRIBUTE_NORMAL) != 0;
}
#else
// Makes a rename into `folder` durable; a folder that cannot be synced is no
// error.
void SyncFolder(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
#endif

bool ReplaceWith(const fs::path& temporary, const fs::path& target) {
#ifdef _WIN32
    // The new file keeps the old one's hidden and system marks, as it keeps its
    // permissions elsewhere.
    const DWORD old = GetFileAttributesW(target.c_str());
    const DWORD kept =
        old != INVALID_FILE_ATTRIBUTES ? old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) : 0;
    return TakeMarks(temporary, kept) &&
           MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return false;
    }
    SyncFolder(target);
    return true;
#endif
}

enum class Placed { Yes, SomethingThere, Failed };

// Renames the temporary file to `target` only where nothing is at `target`.
Placed PlaceAsNew(const fs::path& temporary, const fs::path& target) {
#ifdef _WIN32
    if (!TakeMarks(temporary, 0)) {
        return Placed::Failed;
    }
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
        return Placed::Yes;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Placed::SomethingThere
                                                                       : Placed::Failed;
#else
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        SyncFolder(target);
        return Placed::Yes;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno == EEXIST ? Placed::SomethingThere : Placed::Failed;
    }
    // A file system that cannot rename without replacing: a second name for
    // the file fails just as well when something has the name already.
    if (::link(temporary.c_str(), target.c_str()) != 0) {
        return errno == EEXIST ? Placed::SomethingThere : Placed::Failed;
    }
    ::unlink(temporary.c_str());
    SyncFolder(target);
    return Placed::Yes;
#endif
}

}  // namespace

namespace {

// An open file, read a block at a time.
class FileSource final : public ByteSource {
  public:
    FileSource(std::FILE* file, fs::path path) : file_(file), path_(std::move(path)) {}
    ~FileSource() override { std::fclose(file_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t count = std::fread(buffer, 1, size, file_);
        if (count == 0 && std::ferror(file_) != 0) {
            // The read ended before the end of the file: what was read so far
            // must not pass for the whole file.
            throw RuntimeError(ErrorKind::ReadFailed, path_, ErrnoText(errno));
        }
        return count;
    }

  private:
    std::FILE* file_;
    fs::path path_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenForReading(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        const fs::path target = FinalTarget(path);
        throw RuntimeError(
            ErrorKind::FileNotFound, path,
            target == path ? std::string() : "a link to the missing \"" + target.string() + "\"");
    }
    if (error) {
        throw RuntimeError(ErrorKind::CannotOpenForReading, path, error.message());
    }
    if (status.type() != fs::file_type::regular) {
        throw RuntimeError(ErrorKind::CannotOpenForReading, path, "not an ordinary file");
    }
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rbe");
#endif
    if (file == nullptr) {
        throw RuntimeError(ErrorKind::CannotOpenForReading, path, ErrnoText(errno));
    }
    return std::make_unique<FileSource>(file, path);
}

fs::path FinalTarget(const fs::path& path) {
    fs::path current = path;
    // As many links in a row as the system itself follows; a longer chain (a
    // loop) is left for opening the file to report.
    for (int link = 0; link < 40; ++link) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)) || error) {
            return current;
        }
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            return current;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

std::optional<std::string> WhyFolderTakesNoNewFiles(const fs::path& folder) {
    std::random_device entropy;
    std::mt19937_64 names(entropy());
    // Named as a save's temporary file is, so that one a killed start left
    // behind goes with those.
    const fs::path probe = TemporaryNameFor(folder / "agree.dat", names);
    const int fd = CreateExclusive(probe, 0600);
    if (fd < 0) {
        return ErrnoText(errno);
    }
    CloseFd(fd);
    std::error_code error;
    fs::remove(probe, error);
    if (error) {
        return error.message();
    }
    return std::nullopt;
}

ReplacementFile::ReplacementFile(fs::path target)
    : target_(std::move(target)), file_(FinalTarget(target_)) {
    std::error_code error;
    const fs::file_status status = fs::status(file_, error);
    int mode = 0666;
    if (status.type() != fs::file_type::not_found) {
        if (error) {
            Fail(error.message());
        }
        if (status.type() != fs::file_type::regular) {
            Fail("not an ordinary file");
        }
        if (const std::optional<std::string> why = WhyNotWritable(file_)) {
            Fail(*why);
        }
        mode = static_cast<int>(status.permissions() & fs::perms::all);
    }
    RemoveStaleTemporaries(file_);
    std::random_device entropy;
    std::mt19937_64 names(entropy());
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryNameFor(file_, names);
        fd_ = CreateExclusive(temporary_, mode);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        const int cause = errno;
        temporary_.clear();
        Fail(ErrnoText(cause));
    }
#ifdef _WIN32
    // A leading dot hides nothing on Windows. Hiding is a courtesy: a file
    // that cannot be hidden is saved all the same.
    SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_HIDDEN);
#else
    // The new file keeps the old one's permissions whatever the umask says.
    if (status.type() != fs::file_type::not_found) {
        ::fchmod(fd_, static_cast<mode_t>(mode));
    }
#endif
}

ReplacementFile::~ReplacementFile() {
    RemoveTemporary();
}

void ReplacementFile::Fail(const std::string& reason) {
    RemoveTemporary();
    throw RuntimeError(
        ErrorKind::CannotOpenForWriting, target_,
        file_ == target_ ? reason : "a link to \"" + file_.string() + "\": " + reason);
}

void ReplacementFile::RemoveTemporary() noexcept {
    if (fd_ >= 0) {
        CloseFd(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
}

void ReplacementFile::Append(std::string_view bytes) {
    pending_ += bytes;
    // A large file goes to disk as it comes, not all held in memory first.
    if (pending_.size() >= 64 * 1024) {
        WriteOut();
    }
}

void ReplacementFile::WriteOut() {
    if (!WriteAll(fd_, pending_)) {
        Fail(ErrnoText(errno));
    }
    pending_.clear();
}

void ReplacementFile::Close() {
    WriteOut();
    if (!FlushToDisk(fd_)) {
        Fail(ErrnoText(errno));
    }
    const int fd = fd_;
    fd_ = -1;
    if (CloseFd(fd) != 0) {
        Fail(ErrnoText(errno));
    }
}

void ReplacementFile::Commit() {
    Close();
    if (!ReplaceWith(temporary_, file_)) {
        Fail(RenameErrorText());
    }
    temporary_.clear();
}

bool ReplacementFile::CommitAsNew(fs::file_time_type modified) {
    Close();
    std::error_code error;
    fs::last_write_time(temporary_, modified, error);
    if (error) {
        Fail(error.message());
    }
    switch (PlaceAsNew(temporary_, file_)) {
        case Placed::Yes:
            temporary_.clear();
            return true;
        case Placed::SomethingThere:
            RemoveTemporary();
            return false;
        case Placed::Failed:
            break;
    }
    Fail(RenameErrorText());
}

TextFileSlot::TextFileSlot() = default;
TextFileSlot::~TextFileSlot() {
    Abandon();
}

void TextFileSlot::OpenForInput(const fs::path& path) {
    Close();
    reader_.emplace(OpenForReading(path), path);
    path_ = path;
}

void TextFileSlot::OpenForOutput(const fs::path& path) {
    Close();
    writer_ = std::make_unique<ReplacementFile>(path);
    path_ = path;
}

void TextFileSlot::RequireInput() const {
    if (!reader_) {
        throw std::logic_error("no file is open for reading");
    }
}

std::string TextFileSlot::ReadField() {
    RequireInput();
    return reader_->ReadField();
}

std::string TextFileSlot::ReadLine() {
    RequireInput();
    return reader_->ReadLine();
}

bool TextFileSlot::AtEndOfFile() {
    RequireInput();
    return reader_->AtEnd();
}

void TextFileSlot::WriteLine(std::string_view bytes) {
    if (!writer_) {
        throw std::logic_error("no file is open for writing");
    }
    writer_->Append(bytes);
    writer_->Append("\r\n");
}

void TextFileSlot::Close() {
    reader_.reset();
    if (writer_) {
        // Released first: a failed commit leaves the slot closed all the same.
        const std::unique_ptr<ReplacementFile> writer = std::move(writer_);
        writer->Commit();
    }
}

void TextFileSlot::Abandon() noexcept {
    reader_.reset();
    writer_.reset();
}

}  // namespace tessaro
