#include "engine/Decimal.h"

#include "engine/Errors.h"

#include <algorithm>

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
    const bool negative = (a < 0) != (b < 0);
    const Units x = a < 0 ? -a : a;
    const Units y = b < 0 ? -b : b;
    Units quotient = x / y;
    if ((x % y) * 2 >= y)
        ++quotient;
    return negative ? -quotient : quotient;
}

[[noreturn]] void Overflow()
{
    throw EngineError("Decimal overflow");
}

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
    const size_t point = text.find(separator);
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if ((whole.empty() && fraction.empty()) || whole.size() > 20 || fraction.size() > Places || !digits(whole)
        || !digits(fraction))
        return std::nullopt;
    Units units = 0;
    for (const char c : whole)
        units = units * 10 + (c - '0');
    for (size_t i = 0; i < size_t(Places); ++i)
        units = units * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return Decimal(negative ? -units : units);
}

Decimal Decimal::operator+(Decimal other) const
{
    Units sum = 0;
    if (__builtin_add_overflow(m_units, other.m_units, &sum))
        Overflow();
    return Decimal(sum);
}

Decimal Decimal::operator-(Decimal other) const
{
    return *this + -other;
}

Decimal Decimal::operator-() const
{
    return Decimal(-m_units);
}

Decimal Decimal::operator*(Decimal other) const
{
    Units product = 0;
    if (__builtin_mul_overflow(m_units, other.m_units, &product))
        Overflow();
    return Decimal(DivideRounded(product, Scale));
}

Decimal Decimal::operator/(Decimal other) const
{
    if (other.m_units == 0)
        throw EngineError("Division by zero");
    Units scaled = 0;
    if (__builtin_mul_overflow(m_units, Scale, &scaled))
        Overflow();
    return Decimal(DivideRounded(scaled, other.m_units));
}

Decimal Decimal::Rounded(int places) const
{
    const Units step = Pow10(Places - std::clamp(places, 0, Places));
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
