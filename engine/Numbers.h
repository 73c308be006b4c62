#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnex::engine {

// Reads a number text: optional blanks (0x20), optional sign, digits with an optional
// decimal-separator part (at least one digit or the separator), an optional exponent,
// optional trailing blanks, and nothing else. No thousands separators. Independent of the C locale.
std::optional<long double> ReadNumber(std::string_view text, char decimalSeparator);

// Same as ReadNumber(text).value_or(-1) != -1, the test that ends a run of shown prices, faster.
bool IsPriceOtherThanMinusOne(std::string_view text, char decimalSeparator);

// The pattern "0.00": rounded half away from zero on the value's 18-significant-digit
// decimal form, never grouped, no sign on a value that rounds to zero (told in roundsToZero).
std::string FormatTwoDecimals(long double value, char decimalSeparator, bool* roundsToZero = nullptr);

namespace detail {
// FormatTwoDecimals the long way, through the 18-digit decimal form, for every value (tests).
std::string FormatTwoDecimalsExact(long double value, char decimalSeparator, bool* roundsToZero = nullptr);
} // namespace detail

// Extended-precision arithmetic that gives no infinity or NaN: fault names what went wrong (the
// reply's failure message), or is null when the value is good.
struct CheckedValue
{
    long double value = 0;
    const char* fault = nullptr;
};
CheckedValue TrySubtract(long double a, long double b);
CheckedValue TryMultiply(long double a, long double b);
CheckedValue TryDivide(long double a, long double b);

} // namespace varnex::engine
