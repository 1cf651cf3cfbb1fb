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

#ifdef _WIN32
// The same through the given Windows code page; the two above pass the ANSI
// code page (GetACP()), which Windows 10 and 11 can set to UTF-8 (65001).
std::string CodePageToUtf8(std::string_view bytes, unsigned codePage);
std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage);

// WideCharToMultiByte, as the conversions call it (int for BOOL, unsigned long
// for DWORD). Tests put in one that keeps its documented rules strictly where
// Wine is lenient; returns the one it replaces.
using WideCharToMultiByteFunction = int (*)(unsigned codePage, unsigned long flags,
                                            const wchar_t* text, int length, char* bytes, int size,
                                            const char* defaultChar, int* usedDefault);
WideCharToMultiByteFunction SetWideCharToMultiByte(WideCharToMultiByteFunction function);
#endif

}  // namespace tessaro
