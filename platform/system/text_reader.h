#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Where a reader's bytes come from: a file, or bytes in memory.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `buffer` and returns how many it read: 0 at
    // the end of the data, and only there. Throws RuntimeError when reading
    // stops for any other reason.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Reads the bytes of a text file field by field (list-input style) or line by
// line. Both readings share one position, as they do on an open file. The bytes
// are read as they are consumed, a block at a time, so a file costs no more
// memory than its longest value, whatever its size. A byte order mark at the
// start (which an editor may add) is skipped.
//
// Fields: leading blanks are skipped; a field that begins with a double quote
// runs to the next double quote (line ends included) and the quotes are dropped,
// anything after the closing quote up to the next comma or line end is ignored;
// any other field ends at a comma or at the end of the line and loses its
// trailing blanks. For fields a line ends at CR LF, a lone CR or a lone LF, so an
// empty line gives an empty field. Everything of a field but its quotes (the
// blanks skipped and the bytes ignored included) counts toward kMaxValueBytes.
//
// Lines: a line ends at CR LF or at a lone CR; a lone LF is an ordinary character
// inside a line. The last line needs no line end.
class TextReader {
  public:
    // No value or line of a settings or licence file comes anywhere near this
    // many bytes; a longer one is refused.
    static constexpr std::size_t kMaxValueBytes = 64 * 1024;

    // `path` only names the file in errors.
    TextReader(std::unique_ptr<ByteSource> source, std::filesystem::path path);
    TextReader(std::string bytes, std::filesystem::path path);
    ~TextReader();
    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;

    // True when every byte has been consumed.
    bool AtEnd();

    // Throw RuntimeError: InputPastEndOfFile when the file holds no more data,
    // ValueTooLong (a field of more bytes than kMaxValueBytes besides its quotes)
    // or LineTooLong (a line of more bytes than that).
    std::string ReadField();
    std::string ReadLine();

  private:
    // The next byte without consuming it; nothing at the end of the data.
    std::optional<char> Peek();
    void Skip() noexcept { ++pos_; }
    void AppendToLine(std::string& line, char c) const;
    [[noreturn]] void ThrowPastEnd() const;
    void SkipFieldEnd();

    std::unique_ptr<ByteSource> source_;
    std::filesystem::path path_;
    std::string block_;
    std::size_t pos_ = 0;
    bool started_ = false;  // the byte order mark has been looked for
};

// How a value is written so that ReadField gives it back exactly, also as the
// first value of a file: the value itself when it needs no quoting (so such files
// keep their plain form), else the value in double quotes. Empty when no form reads back: the value
// needs quoting and holds a double quote.
std::optional<std::string> FieldForm(std::string_view value);

}  // namespace tessaro
