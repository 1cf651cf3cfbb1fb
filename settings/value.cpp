#include "settings/value.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tessaro {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    return pos;
}
}  // namespace

std::optional<double> ReadAsNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return 0.0;
    }
    // Check the whole shape first: from_chars alone would also take "inf", "nan"
    // and hexadecimal forms, and stop quietly at trailing junk.
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t intEnd = SkipDigits(text, 0);
    std::size_t pos = intEnd;
    std::size_t fracDigits = 0;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fracEnd = SkipDigits(text, pos + 1);
        fracDigits = fracEnd - pos - 1;
        pos = fracEnd;
    }
    if (intEnd == 0 && fracDigits == 0) {
        return std::nullopt;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t expPos = pos + 1;
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            ++expPos;
        }
        const std::size_t expEnd = SkipDigits(text, expPos);
        if (expEnd == expPos) {
            return std::nullopt;
        }
        pos = expEnd;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace tessaro
