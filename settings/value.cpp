#include "settings/value.h"

#include <algorithm>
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

// The power of ten of a number's first significant digit: 0 for "4.5", -3 for
// ".0012", 402 for "12e401". `mantissa` is digits with at most one point;
// `exponent` is empty or "e" with a signed integer. Kept within a million either
// way, far past any double's range, so it never overflows.
long long DecimalExponent(std::string_view mantissa, std::string_view exponent) {
    constexpr long long kFar = 1'000'000;
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return -kFar;
    }
    long long power = first < point ? static_cast<long long>(point - first) - 1
                                    : -static_cast<long long>(first - point);
    if (!exponent.empty()) {
        exponent.remove_prefix(1);
        const bool down = exponent.front() == '-';
        if (exponent.front() == '+' || exponent.front() == '-') {
            exponent.remove_prefix(1);
        }
        long long value = 0;
        for (const char digit : exponent) {
            value = std::min(kFar, value * 10 + (digit - '0'));
        }
        power += down ? -value : value;
    }
    return power;
}
}  // namespace

NumberReading ReadNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return {0.0};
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
        return {};
    }
    const std::size_t mantissaEnd = pos;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t expPos = pos + 1;
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            ++expPos;
        }
        const std::size_t expEnd = SkipDigits(text, expPos);
        if (expEnd == expPos) {
            return {};
        }
        pos = expEnd;
    }
    if (pos != text.size()) {
        return {};
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Far past a double's range one way or the other: far below 1 it is as
        // good as 0, far above it cannot be held.
        if (DecimalExponent(text.substr(0, mantissaEnd), text.substr(mantissaEnd)) < 0) {
            return {0.0};
        }
        return {std::nullopt, true};
    }
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return {};
    }
    return {negative ? -value : value};
}

}  // namespace tessaro
