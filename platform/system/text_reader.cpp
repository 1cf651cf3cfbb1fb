#include "platform/system/text_reader.h"

#include <algorithm>
#include <utility>

#include "platform/system/errors.h"

namespace tessaro {

namespace {
constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

bool EndsField(char c) {
    return c == kComma || c == kCr || c == kLf;
}
}  // namespace

namespace {

// Bytes already in memory: handed over as one block.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, bytes_.size() - pos_);
        std::copy_n(bytes_.data() + pos_, count, buffer);
        pos_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TextReader::TextReader(std::unique_ptr<ByteSource> source, std::filesystem::path path)
    : source_(std::move(source)), path_(std::move(path)) {}

TextReader::TextReader(std::string bytes, std::filesystem::path path)
    : TextReader(std::make_unique<MemorySource>(std::move(bytes)), std::move(path)) {}

TextReader::~TextReader() = default;
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;

std::optional<char> TextReader::Peek() {
    if (pos_ >= block_.size()) {
        // The block is used up: the next one takes its place.
        block_.resize(kBlockBytes);
        std::size_t filled = 0;
        if (!started_) {
            // Enough bytes to see a byte order mark whole.
            while (filled < kByteOrderMark.size()) {
                const std::size_t count =
                    source_->Read(block_.data() + filled, kBlockBytes - filled);
                if (count == 0) {
                    break;
                }
                filled += count;
            }
        } else {
            filled = source_->Read(block_.data(), kBlockBytes);
        }
        block_.resize(filled);
        pos_ = 0;
        if (!started_) {
            started_ = true;
            if (std::string_view(block_).starts_with(kByteOrderMark)) {
                pos_ = kByteOrderMark.size();
                return Peek();
            }
        }
        if (block_.empty()) {
            return std::nullopt;
        }
    }
    return block_[pos_];
}

bool TextReader::AtEnd() {
    return !Peek().has_value();
}

void TextReader::AppendToLine(std::string& line, char c) const {
    if (line.size() >= kMaxValueBytes) {
        throw RuntimeError(ErrorKind::LineTooLong, path_,
                           "over " + std::to_string(kMaxValueBytes) + " bytes");
    }
    line += c;
}

void TextReader::ThrowPastEnd() const {
    throw RuntimeError(ErrorKind::InputPastEndOfFile, path_);
}

// Consumes the delimiter after a field: a comma, or a line end (CR LF as one).
void TextReader::SkipFieldEnd() {
    const std::optional<char> c = Peek();
    if (!c) {
        return;
    }
    Skip();
    if (*c == kCr && Peek() == kLf) {
        Skip();
    }
}

std::string TextReader::ReadField() {
    if (AtEnd()) {
        ThrowPastEnd();
    }
    // Every byte of the field but its quotes counts toward the limit, the
    // blanks around it and anything after a closing quote too: no field makes
    // the reader go on for longer than that.
    std::size_t counted = 0;
    const auto take = [&] {
        if (++counted > kMaxValueBytes) {
            throw RuntimeError(ErrorKind::ValueTooLong, path_,
                               "over " + std::to_string(kMaxValueBytes) + " bytes");
        }
        Skip();
    };
    while (Peek() == kBlank) {
        take();
    }
    std::string field;
    if (Peek() == kQuote) {
        Skip();
        for (std::optional<char> c = Peek(); c && *c != kQuote; c = Peek()) {
            take();
            field += *c;
        }
        if (AtEnd()) {
            return field;  // no closing quote: the field runs to the end
        }
        Skip();
        for (std::optional<char> c = Peek(); c && !EndsField(*c); c = Peek()) {
            take();
        }
        SkipFieldEnd();
        return field;
    }
    // Blanks count only once something follows them: trailing ones are dropped.
    std::size_t blanks = 0;
    for (std::optional<char> c = Peek(); c && !EndsField(*c); c = Peek()) {
        take();
        if (*c == kBlank) {
            ++blanks;
        } else {
            field.append(blanks, kBlank);
            blanks = 0;
            field += *c;
        }
    }
    SkipFieldEnd();
    return field;
}

std::string TextReader::ReadLine() {
    if (AtEnd()) {
        ThrowPastEnd();
    }
    std::string line;
    for (std::optional<char> c = Peek(); c && *c != kCr; c = Peek()) {
        AppendToLine(line, *c);
        Skip();
    }
    if (Peek() == kCr) {
        Skip();
        if (Peek() == kLf) {
            Skip();
        }
    }
    return line;
}

std::optional<std::string> FieldForm(std::string_view value) {
    // A value that starts with the bytes of a byte order mark would lose them
    // at the start of a file, where the reader skips such a mark.
    const bool needsQuotes =
        !value.empty() && (value.front() == kBlank || value.back() == kBlank ||
                           value.front() == kQuote || value.starts_with(kByteOrderMark) ||
                           value.find_first_of(",\r\n") != std::string_view::npos);
    if (!needsQuotes) {
        return std::string(value);
    }
    if (value.find(kQuote) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += kQuote;
    quoted += value;
    quoted += kQuote;
    return quoted;
}

}  // namespace tessaro
