/*
 * Converts text between UTF-8 and the system's 8-bit code page. On Windows both directions go
 * through wide text, and each conversion is called once to measure and once to fill the buffer;
 * elsewhere a 32-entry table and hand-written UTF-8 steps handle one character at a time. Text
 * that does not fit ends in a CodePageError from Refuse, usually after RefuseFirstMisfit has
 * walked the text again to name the character. The Windows conversions to bytes share one
 * replaceable function pointer.
 */
#include "platform/system/codepage.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tessaro {

namespace {

[[noreturn]] void Refuse(const std::string& what) {
    throw CodePageError(what);
}

#ifndef _WIN32
// Characters of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80 to 0x9F need the table: 0x80 becomes U+20AC, while 0xE9 stays U+00E9.
char32_t ByteToChar(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

// The inverse of ByteToChar. U+0081 is found in the table and gives byte 0x81 again, but U+0080 is
// in neither range nor table and gives empty.
std::optional<unsigned char> CharToByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

// The lead byte carries the length and the top bits, each following byte six more bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
#endif

// Decodes one UTF-8 sequence at `pos`, advancing it; empty for malformed input
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> NextChar(std::string_view text, std::size_t& pos) {
    // The caller makes sure that pos is inside the text. On malformed input pos stays where it
    // was, so a caller must stop rather than try again.
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes. C0 80 would decode to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (pos + length > text.size()) {
        return std::nullopt;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += length;
    return c;
}

std::string CodePointName(char32_t c) {
    char name[16];
    // At least four digits, as in U+00E9; longer values such as U+1F600 keep all of theirs.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// The refusal of the first character of `utf8` (valid UTF-8) that `fits` says
// the code page cannot hold: it names the character and its code point.
template <class Fits>
[[noreturn]] void RefuseFirstMisfit(std::string_view utf8, Fits fits) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const std::optional<char32_t> c = NextChar(utf8, pos);
        if (!c) {
            // NextChar has not moved pos, so going on would loop for ever; the general message
            // below serves instead.
            break;
        }
        const std::string_view character = utf8.substr(start, pos - start);
        if (!fits(character)) {
            Refuse("The character \"" + std::string(character) + "\" (" + CodePointName(*c) + ")");
        }
    }
    // Also reached when each character fits on its own, as the function must not return.
    Refuse("A character of this text");
}

}  // namespace

#ifdef _WIN32

namespace {

// Gives the system call the plain signature of WideCharToMultiByteFunction, so that the pointer
// below can hold either this or a replacement.
int SystemWideCharToMultiByte(unsigned codePage, unsigned long flags, const wchar_t* text,
                              int length, char* bytes, int size, const char* defaultChar,
                              int* usedDefault) {
    return WideCharToMultiByte(codePage, flags, text, length, bytes, size, defaultChar,
                               usedDefault);
}

WideCharToMultiByteFunction wideCharToMultiByte = SystemWideCharToMultiByte;

std::wstring Widen(std::string_view text, UINT codePage, DWORD flags) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // With no output buffer the call only returns the number of wide characters needed. Under
    // MB_ERR_INVALID_CHARS it returns 0 for malformed input, which becomes the exception.
    const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        throw std::runtime_error("invalid text");
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}
}  // namespace

std::string CodePageToUtf8(std::string_view bytes, unsigned codePage) {
    const std::wstring wide = Widen(bytes, codePage, 0);
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        wideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    wideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string Utf8ToCodePage(std::string_view utf8, unsigned codePage) {
    std::wstring wide;
    try {
        // The flag makes malformed UTF-8 fail here instead of turning into replacement characters.
        wide = Widen(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
    } catch (const std::runtime_error&) {
        Refuse("Text that is not valid UTF-8");
    }
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    if (codePage == CP_UTF8) {
        // UTF-8 holds every character, and WideCharToMultiByte takes it only
        // with no flag but WC_ERR_INVALID_CHARS and no default character or
        // report of one: the text was valid UTF-8, so it converts whole.
        const int length = wideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size,
                                               nullptr, 0, nullptr, nullptr);
        if (length <= 0) {
            Refuse("Text that is not valid UTF-8");
        }
        std::string bytes(static_cast<std::size_t>(length), '\0');
        wideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, bytes.data(), length,
                            nullptr, nullptr);
        return bytes;
    }
    // WC_NO_BEST_FIT_CHARS keeps the system from choosing a lookalike for a missing character.
    // Such a character then counts as a use of the default character, which usedDefault reports.
    const auto measure = [codePage](const std::wstring& text, BOOL& usedDefault) {
        return wideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(),
                                   static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   &usedDefault);
    };
    BOOL usedDefault = FALSE;
    const int length = measure(wide, usedDefault);
    // A positive length is not enough: a text with a substituted character also has one, and only
    // usedDefault tells them apart.
    if (length <= 0 || usedDefault) {
        // Each character is widened and measured alone, whole, because one past U+FFFF takes two
        // wide characters that mean nothing apart.
        RefuseFirstMisfit(utf8, [&](std::string_view character) {
            BOOL defaulted = FALSE;
            return measure(Widen(character, CP_UTF8, 0), defaulted) > 0 && !defaulted;
        });
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // Needs the same flag as the measuring call, so that the length still matches; the report is
    // not asked for again, as the text is known to fit.
    wideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length,
                        nullptr, nullptr);
    return bytes;
}

std::string CodePageToUtf8(std::string_view bytes) {
    return CodePageToUtf8(bytes, GetACP());
}

WideCharToMultiByteFunction SetWideCharToMultiByte(WideCharToMultiByteFunction function) {
    // Returns the earlier function so that the caller can put it back.
    return std::exchange(wideCharToMultiByte, function);
}

std::string Utf8ToCodePage(std::string_view utf8) {
    return Utf8ToCodePage(utf8, GetACP());
}

#else

std::string CodePageToUtf8(std::string_view bytes) {
    std::string utf8;
    // Only a first estimate: a byte from 0x80 up takes two or three bytes in UTF-8, and the string
    // grows as needed.
    utf8.reserve(bytes.size());
    for (const char byte : bytes) {
        AppendUtf8(utf8, ByteToChar(static_cast<unsigned char>(byte)));
    }
    return utf8;
}

std::string Utf8ToCodePage(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const std::optional<char32_t> c = NextChar(utf8, pos);
        if (!c) {
            Refuse("Text that is not valid UTF-8");
        }
        const std::optional<unsigned char> byte = CharToByte(*c);
        if (!byte) {
            // The rest of the text starts with the character that failed, so a test that accepts
            // nothing names exactly that one.
            RefuseFirstMisfit(utf8.substr(start), [](std::string_view) { return false; });
        }
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

#endif

}  // namespace tessaro
