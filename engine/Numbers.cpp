#include "engine/Numbers.h"
#include "engine/Text.h"

#include "engine/Errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace varnex::engine {


namespace {

// The pieces of a valid number text, found without copying.
struct NumberParts
{
    bool negative = false;
    bool plusSign = false;
    std::string_view intDigits;
    bool hasSeparator = false;
    std::string_view fracDigits;
    bool hasExponent = false;
    char exponentSign = 0;
    std::string_view exponentDigits;
    size_t start = 0; // the number without its blanks
    size_t end = 0;
};

std::optional<NumberParts> ScanNumber(std::string_view text, char decimalSeparator)
{
    NumberParts parts;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    parts.start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        parts.plusSign = text[i] == '+';
        ++i;
    }
    const size_t intStart = i;
    while (i < n && IsAsciiDigit(text[i]))
        ++i;
    parts.intDigits = text.substr(intStart, i - intStart);
    if (i < n && text[i] == decimalSeparator) {
        parts.hasSeparator = true;
        const size_t fracStart = ++i;
        while (i < n && IsAsciiDigit(text[i]))
            ++i;
        parts.fracDigits = text.substr(fracStart, i - fracStart);
    }
    if (parts.intDigits.empty() && parts.fracDigits.empty() && !parts.hasSeparator)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        parts.hasExponent = true;
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            parts.exponentSign = text[i++];
        const size_t expStart = i;
        while (i < n && IsAsciiDigit(text[i]))
            ++i;
        if (i == expStart)
            return std::nullopt;
        parts.exponentDigits = text.substr(expStart, i - expStart);
    }
    parts.end = i;
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return std::nullopt;
    return parts;
}

// 10^k for k = 0..27, each exact in extended precision (5^27 < 2^64).
constexpr std::array<long double, 28> PowersOfTen = [] {
    std::array<long double, 28> powers{};
    long double power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// A plain decimal of at most 19 digits is its digits as a whole number, divided once by a power of
// ten: both are exact, so the one rounding of the division gives the correctly rounded value, the
// same that the general reader gives.
std::optional<long double> ConvertPlainDecimal(const NumberParts& parts)
{
    if (parts.hasExponent || parts.intDigits.size() + parts.fracDigits.size() > 19
        || parts.fracDigits.size() >= PowersOfTen.size())
        return std::nullopt;
    uint64_t digits = 0;
    for (const char c : parts.intDigits)
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
    for (const char c : parts.fracDigits)
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
    const long double magnitude = static_cast<long double>(digits) / PowersOfTen[parts.fracDigits.size()];
    return parts.negative ? -magnitude : magnitude;
}

std::optional<long double> Convert(std::string_view text, const NumberParts& parts, char decimalSeparator)
{
    if (const auto plain = ConvertPlainDecimal(parts))
        return plain;
    long double value = 0;
    // The usual shape ("3316.360") reads as it stands.
    if (decimalSeparator == '.' && !parts.plusSign && text[parts.end - 1] != '.') {
        const char* first = text.data() + parts.start;
        const char* last = text.data() + parts.end;
        const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
        if (error == std::errc() && end == last && std::isfinite(value))
            return value;
    }
    // Otherwise in the fixed form that from_chars reads: [-]int.frac[e[-]exp]
    std::string canonical;
    canonical.reserve(text.size() + 4);
    if (parts.negative)
        canonical += '-';
    canonical += parts.intDigits.empty() ? std::string_view("0") : parts.intDigits;
    if (!parts.fracDigits.empty()) {
        canonical += '.';
        canonical += parts.fracDigits;
    }
    if (parts.hasExponent) {
        canonical += 'e';
        if (parts.exponentSign)
            canonical += parts.exponentSign;
        canonical += parts.exponentDigits;
    }
    const char* first = canonical.data();
    const char* last = first + canonical.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // A tiny magnitude reads as zero; one beyond the extended range is no number.
        if (parts.hasExponent && parts.exponentSign == '-')
            return parts.negative ? -0.0L : 0.0L;
        return std::nullopt;
    }
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<long double> ReadNumber(std::string_view text, char decimalSeparator)
{
    const auto parts = ScanNumber(text, decimalSeparator);
    if (!parts)
        return std::nullopt;
    return Convert(text, *parts, decimalSeparator);
}

bool IsPriceOtherThanMinusOne(std::string_view text, char decimalSeparator)
{
    // The stored prices: digits with at most one separator and at least one digit, nothing else.
    bool digit = false;
    bool separator = false;
    bool plain = !text.empty() && text.size() < 4000; // shorter ones are always in range
    for (const char c : text) {
        if (IsAsciiDigit(c)) {
            digit = true;
        } else if (c == decimalSeparator && !separator) {
            separator = true;
        } else {
            plain = false;
            break;
        }
    }
    if (plain && digit)
        return true;
    const auto parts = ScanNumber(text, decimalSeparator);
    if (!parts)
        return false;
    // Without a sign or an exponent the value is finite and not -1: no need to work it out.
    if (!parts->negative && !parts->hasExponent && parts->intDigits.size() < 4000)
        return true;
    const auto value = Convert(text, *parts, decimalSeparator);
    return value && *value != -1.0L;
}

namespace detail {

std::string FormatTwoDecimalsExact(long double value, char decimalSeparator, bool* roundsToZero)
{
    if (!std::isfinite(value))
        throw EngineError("Invalid floating point operation");

    // Scientific form with 18 significant digits: d.ddddddddddddddddde±x
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, 17);
    const std::string_view sci(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    const bool negative = !sci.empty() && sci[0] == '-';
    const size_t mantissaStart = negative ? 1 : 0;
    const size_t ePos = sci.find('e');
    std::string digits;
    for (size_t k = mantissaStart; k < ePos; ++k)
        if (IsAsciiDigit(sci[k]))
            digits += sci[k];
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

    // Digits before the decimal point in the 18-digit form.
    const long long intCount = static_cast<long long>(exponent) + 1;
    std::string intPart;
    std::string fracPart;
    if (intCount <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-intCount), '0') + digits;
    } else if (intCount >= static_cast<long long>(digits.size())) {
        intPart = digits + std::string(static_cast<size_t>(intCount) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<size_t>(intCount));
        fracPart = digits.substr(static_cast<size_t>(intCount));
    }
    if (fracPart.size() < 3)
        fracPart.append(3 - fracPart.size(), '0');

    std::string kept = intPart + fracPart.substr(0, 2);
    if (fracPart[2] >= '5') {
        // Half away from zero: add one unit in the last kept place to the magnitude.
        size_t k = kept.size();
        while (k > 0) {
            --k;
            if (kept[k] == '9') {
                kept[k] = '0';
            } else {
                ++kept[k];
                break;
            }
            if (k == 0)
                kept.insert(kept.begin(), '1');
        }
    }
    std::string integerDigits = kept.substr(0, kept.size() - 2);
    const size_t firstNonZero = integerDigits.find_first_not_of('0');
    integerDigits = firstNonZero == std::string::npos ? "0" : integerDigits.substr(firstNonZero);
    const bool isZero = kept.find_first_not_of('0') == std::string::npos;
    if (roundsToZero)
        *roundsToZero = isZero;

    std::string out;
    if (negative && !isZero)
        out += '-';
    out += integerDigits;
    out += decimalSeparator;
    out += kept.substr(kept.size() - 2);
    return out;
}

} // namespace detail

std::string FormatTwoDecimals(long double value, char decimalSeparator, bool* roundsToZero)
{
    // The usual magnitudes, away from a half cent: rounding the value's 18-digit form moves it by
    // far less than the margin, so rounding the value itself gives the same cents.
    const long double magnitude = std::fabs(value);
    if (magnitude < 1e9L) {
        const long double cents = magnitude * 100;
        const long double whole = std::floor(cents);
        const long double fraction = cents - whole;
        if (std::fabs(fraction - 0.5L) > 1e-5L) {
            const auto rounded = static_cast<uint64_t>(whole) + (fraction > 0.5L ? 1 : 0);
            char buffer[32];
            char* end = buffer + sizeof buffer;
            char* at = end;
            uint64_t rest = rounded;
            for (int place = 0; place <= 2 || rest > 0; ++place) {
                if (place == 2)
                    *--at = decimalSeparator;
                *--at = static_cast<char>('0' + rest % 10);
                rest /= 10;
            }
            if (value < 0 && rounded != 0)
                *--at = '-';
            if (roundsToZero)
                *roundsToZero = rounded == 0;
            return std::string(at, static_cast<size_t>(end - at));
        }
    }
    return detail::FormatTwoDecimalsExact(value, decimalSeparator, roundsToZero);
}

namespace {
CheckedValue Checked(long double result)
{
    if (std::isnan(result))
        return {0, "Invalid floating point operation"};
    if (std::isinf(result))
        return {0, "Floating point overflow"};
    return {result, nullptr};
}
} // namespace

CheckedValue TrySubtract(long double a, long double b)
{
    return Checked(a - b);
}

CheckedValue TryMultiply(long double a, long double b)
{
    return Checked(a * b);
}

CheckedValue TryDivide(long double a, long double b)
{
    if (b == 0)
        return {0, a == 0 ? "Invalid floating point operation" : "Floating point division by zero"};
    return Checked(a / b);
}

} // namespace varnex::engine
