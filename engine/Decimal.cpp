#include "engine/Decimal.h"
#include "engine/Text.h"

#include <cstdint>
#include <limits>

#include "engine/Errors.h"

#include <algorithm>
#include <iterator>

namespace varnex::engine {

namespace {

using Units = __int128;

constexpr Units Pow10(int n)
{
    Units value = 1;
    while (n-- > 0)
        value *= 10;
    return value;
}

constexpr Units Scale = Pow10(Decimal::Places);

// a / b, rounded half away from zero.
Units DivideRounded(Units a, Units b)
{
    // Operands within 64 bits, as most are, divide in one instruction instead of a call.
    if (a >= INT64_MIN && a <= INT64_MAX && b >= INT64_MIN && b <= INT64_MAX) {
        const auto magnitude = [](Units v) {
            const auto value = static_cast<long long>(v);
            return value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        };
        const unsigned long long x = magnitude(a);
        const unsigned long long y = magnitude(b);
        unsigned long long quotient = x / y;
        if ((x % y) * 2 >= y) // y is at most 2^63: the doubled remainder stays within 64 bits
            ++quotient;
        return (a < 0) != (b < 0) ? -Units(quotient) : Units(quotient);
    }
    const bool negative = (a < 0) != (b < 0);
    const Units x = a < 0 ? -a : a;
    const Units y = b < 0 ? -b : b;
    Units quotient = x / y;
    if ((x % y) * 2 >= y)
        ++quotient;
    return negative ? -quotient : quotient;
}

} // namespace

void Decimal::Overflow()
{
    throw EngineError("Decimal overflow");
}

namespace {

} // namespace

Decimal Decimal::FromInteger(long long whole)
{
    return Decimal(Units(whole) * Scale);
}

std::optional<Decimal> Decimal::Read(std::string_view text, char separator)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits, at most one separator; every digit counted as it comes.
    constexpr unsigned long long Powers[] = {1ULL, 10ULL, 100ULL, 1'000ULL, 10'000ULL, 100'000ULL, 1'000'000ULL,
                                             10'000'000ULL, 100'000'000ULL};
    unsigned long long quick = 0; // the first 18 digits
    Units wide = 0;               // all of them, once there are more
    size_t wholeDigits = 0;
    size_t fractionDigits = 0;
    bool point = false;
    for (const char c : text) {
        if (c == separator && !point) {
            point = true;
            continue;
        }
        if (!IsAsciiDigit(c))
            return std::nullopt;
        if (point ? ++fractionDigits > size_t(Places) : ++wholeDigits > 20)
            return std::nullopt;
        if (wholeDigits + fractionDigits <= 18)
            quick = quick * 10 + static_cast<unsigned long long>(c - '0');
        else
            wide = (wholeDigits + fractionDigits == 19 ? Units(quick) : wide) * 10 + (c - '0');
    }
    if (wholeDigits + fractionDigits == 0)
        return std::nullopt;
    const Units digits = wholeDigits + fractionDigits <= 18 ? Units(quick) : wide;
    const Units units = digits * Units(Powers[size_t(Places) - fractionDigits]);
    return Decimal(negative ? -units : units);
}

Decimal Decimal::operator*(Decimal other) const
{
    Units product = 0;
    if (!__builtin_mul_overflow(m_units, other.m_units, &product))
        return Decimal(DivideRounded(product, Scale));
    // The product of the counts is too wide, the result may not be: the whole part of one factor
    // times the other is exact, and only the fraction's share is rounded.
    const Units whole = m_units / Scale;
    const Units fraction = m_units % Scale;
    Units wholePart = 0;
    Units fractionPart = 0;
    if (__builtin_mul_overflow(whole, other.m_units, &wholePart) || __builtin_mul_overflow(fraction, other.m_units, &fractionPart))
        Overflow();
    Units sum = 0;
    if (__builtin_add_overflow(wholePart, DivideRounded(fractionPart, Scale), &sum))
        Overflow();
    return Decimal(sum);
}

Decimal Decimal::operator/(Decimal other) const
{
    if (other.m_units == 0)
        throw EngineError("Division by zero");
    Units scaled = 0;
    if (!__builtin_mul_overflow(m_units, Scale, &scaled))
        return Decimal(DivideRounded(scaled, other.m_units));
    // A dividend too wide to scale: the whole quotient first, then the remainder's share.
    const Units quotient = m_units / other.m_units;
    const Units remainder = m_units % other.m_units;
    Units wholePart = 0;
    Units remainderScaled = 0;
    if (__builtin_mul_overflow(quotient, Scale, &wholePart) || __builtin_mul_overflow(remainder, Scale, &remainderScaled))
        Overflow();
    Units sum = 0;
    if (__builtin_add_overflow(wholePart, DivideRounded(remainderScaled, other.m_units), &sum))
        Overflow();
    return Decimal(sum);
}

Decimal Decimal::operator/(long long whole) const
{
    if (whole == 0)
        throw EngineError("Division by zero");
    // The scale of a whole divisor cancels out: its quotient is already in counts.
    return Decimal(DivideRounded(m_units, Units(whole)));
}

Decimal Decimal::Percent(Decimal part, Decimal base)
{
    if (base.m_units == 0)
        throw EngineError("Division by zero");
    // In hundredths of a percent: part x 10000 / base, the scale cancelling out, rounded once.
    constexpr Units FastLimit = Units(900'000'000'000'000LL); // x 10000 stays within 64 bits
    Units hundredths = 0;
    if (part.m_units < FastLimit && part.m_units > -FastLimit && base.m_units < (Units(1) << 62) && base.m_units > -(Units(1) << 62)) {
        const long long a = static_cast<long long>(part.m_units) * 10000;
        const long long b = static_cast<long long>(base.m_units);
        const bool negative = (a < 0) != (b < 0);
        const unsigned long long x = a < 0 ? 0ULL - static_cast<unsigned long long>(a) : static_cast<unsigned long long>(a);
        const unsigned long long y = b < 0 ? 0ULL - static_cast<unsigned long long>(b) : static_cast<unsigned long long>(b);
        unsigned long long q = x / y;
        if ((x % y) * 2 >= y)
            ++q;
        hundredths = negative ? -Units(q) : Units(q);
    } else {
        Units scaled = 0;
        if (__builtin_mul_overflow(part.m_units, Units(10000), &scaled))
            Overflow();
        hundredths = DivideRounded(scaled, base.m_units);
    }
    Units units = 0;
    if (__builtin_mul_overflow(hundredths, Pow10(Places - 2), &units))
        Overflow();
    return Decimal(units);
}

Decimal Decimal::PercentChange(Decimal price, Decimal close)
{
    return Percent(price - close, close);
}

Decimal Decimal::Rounded(int places) const
{
    static constexpr Units Steps[]
        = {Pow10(8), Pow10(7), Pow10(6), Pow10(5), Pow10(4), Pow10(3), Pow10(2), Pow10(1), Pow10(0)};
    static_assert(std::size(Steps) == Places + 1);
    const Units step = Steps[std::clamp(places, 0, Places)];
    return Decimal(DivideRounded(m_units, step) * step);
}

std::string Decimal::Format(int places, char separator) const
{
    places = std::clamp(places, 0, Places);
    const Units rounded = Rounded(places).m_units;
    Units magnitude = (rounded < 0 ? -rounded : rounded) / Pow10(Places - places);
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (digits.size() <= size_t(places))
        digits.insert(0, size_t(places) + 1 - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.end() - places, separator);
    return (rounded < 0 ? "-" : "") + digits;
}

} // namespace varnex::engine
