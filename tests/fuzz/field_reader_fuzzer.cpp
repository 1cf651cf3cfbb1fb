// Any bytes through the field reader: reading field after field comes to the end
// of the bytes, every field is a piece of them, one more field is "Input past end
// of file", and whatever form FieldForm gives a value reads back as that value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/errors.h"
#include "platform/system/text_reader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "field reader: %s\n", what);
    std::abort();
}

// The written form of `value`, with its line end, gives back `value` and nothing
// more. Only a value that needs quotes and holds a double quote has no form.
void CheckWrittenFormReadsBack(const std::string& value) {
    const std::optional<std::string> form = tessaro::FieldForm(value);
    if (!form) {
        if (value.find('"') == std::string::npos) {
            Fail("a value without a double quote has no written form");
        }
        return;
    }
    tessaro::TextReader reader(*form + "\r\n", "written.dat");
    if (reader.ReadField() != value) {
        Fail("a written value reads back different");
    }
    if (!reader.AtEnd()) {
        Fail("a written value leaves bytes unread");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tessaro::TextReader reader(bytes, "fuzz.dat");
    std::size_t fields = 0;
    while (!reader.AtEnd()) {
        const std::string field = reader.ReadField();
        // Each field takes at least one byte, so there are never more fields than bytes.
        if (++fields > size) {
            Fail("a field read took no byte");
        }
        if (bytes.find(field) == std::string::npos) {
            Fail("a field that is not a piece of the bytes");
        }
        CheckWrittenFormReadsBack(field);
    }
    try {
        reader.ReadField();
        Fail("a field was read past the end");
    } catch (const tessaro::RuntimeError& error) {
        if (error.kind() != tessaro::ErrorKind::InputPastEndOfFile) {
            Fail("the wrong error past the end");
        }
    }
    CheckWrittenFormReadsBack(bytes);
    return 0;
}
