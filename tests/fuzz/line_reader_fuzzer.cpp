// Any bytes through the line reader, read until AtEnd: the lines and their line
// ends (CR LF or a lone CR; none after the last line) make up the bytes exactly,
// in order, after a byte order mark at the start, and one more line is "Input
// past end of file".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system/errors.h"
#include "platform/system/text_reader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "line reader: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tessaro::TextReader reader(bytes, "license.txt");
    // Where the next line starts in the bytes: after a byte order mark at the
    // start, which the reader skips.
    std::size_t pos = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (!reader.AtEnd()) {
        const std::string line = reader.ReadLine();
        if (line.find('\r') != std::string::npos) {
            Fail("a line holds a CR");
        }
        if (bytes.compare(pos, line.size(), line) != 0) {
            Fail("a line is not the next piece of the bytes");
        }
        pos += line.size();
        if (pos < size) {
            if (bytes[pos] != '\r') {
                Fail("a line stops before a byte that is no line end");
            }
            ++pos;
            if (pos < size && bytes[pos] == '\n') {
                ++pos;
            }
        } else if (line.empty()) {
            Fail("an empty line was read at the end");
        }
    }
    if (pos != size) {
        Fail("the lines and line ends do not make up the bytes");
    }
    try {
        reader.ReadLine();
        Fail("a line was read past the end");
    } catch (const tessaro::RuntimeError& error) {
        if (error.kind() != tessaro::ErrorKind::InputPastEndOfFile) {
            Fail("the wrong error past the end");
        }
    }
    return 0;
}
