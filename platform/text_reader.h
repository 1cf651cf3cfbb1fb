#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Reads the bytes of a text file field by field (list-input style) or line by
// line. Both readings share one position, as they do on an open file.
//
// Fields: leading blanks are skipped; a field that begins with a double quote
// runs to the next double quote (line ends included) and the quotes are dropped,
// anything after the closing quote up to the next comma or line end is ignored;
// any other field ends at a comma or at the end of the line and loses its
// trailing blanks. For fields a line ends at CR LF, a lone CR or a lone LF, so an
// empty line gives an empty field.
//
// Lines: a line ends at CR LF or at a lone CR; a lone LF is an ordinary character
// inside a line. The last line needs no line end.
class TextReader {
  public:
    // `path` only names the file in errors.
    TextReader(std::string bytes, std::filesystem::path path);

    // True when every byte has been consumed.
    bool AtEnd() const noexcept { return pos_ >= bytes_.size(); }

    // Throws RuntimeError(InputPastEndOfFile) when the file holds no more data.
    std::string ReadField();
    std::string ReadLine();

  private:
    [[noreturn]] void ThrowPastEnd() const;
    void SkipFieldEnd();

    std::string bytes_;
    std::filesystem::path path_;
    std::size_t pos_ = 0;
};

// How a value is written so that ReadField gives it back exactly: the value
// itself when it needs no quoting (so such files keep their plain form), else the
// value in double quotes. Empty when no form reads back: the value needs quoting
// and holds a double quote.
std::optional<std::string> FieldForm(std::string_view value);

}  // namespace tessaro
