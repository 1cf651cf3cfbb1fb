#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro {

// The settings and licence files hold text in the system's 8-bit code page: the
// ANSI code page on Windows, Windows-1252 elsewhere, so a file copied from a
// Windows machine reads the same. The program keeps those bytes as they are;
// windows show UTF-8, and these two functions are the one place where the two
// meet.

// Never fails: every byte has a character (the five bytes that Windows-1252
// leaves undefined stand for the control characters of the same number).
std::string CodePageToUtf8(std::string_view bytes);

// A text that the code page cannot hold; the message says what of it, as "A
// character of this text".
class CodePageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws CodePageError when the text holds a character that the code page
// cannot hold, or is not valid UTF-8; nothing is ever replaced by a substitute
// character.
std::string Utf8ToCodePage(std::string_view utf8);

}  // namespace tessaro
