#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnex::engine {

// An exact decimal number: a whole count of 10^-8, so prices, costs, shares and percents add,
// subtract, multiply and compare without the rounding of binary floating point. Division and
// multiplication round their result to 8 places, half away from zero; a result too large for the
// count throws EngineError (an operand too large to scale does not, when the result fits).
class Decimal
{
public:
    static constexpr int Places = 8;

    constexpr Decimal() = default;
    static Decimal FromInteger(long long whole);
    // Optional blanks, an optional sign, digits with an optional separator and up to eight more
    // digits; at most 20 digits before it. Nothing else reads.
    static std::optional<Decimal> Read(std::string_view text, char separator = '.');

    // Inline: holdings add and subtract a few per lot on every refresh.
    Decimal operator+(Decimal other) const
    {
        Units sum = 0;
        if (__builtin_add_overflow(m_units, other.m_units, &sum))
            Overflow();
        return Decimal(sum);
    }
    Decimal operator-(Decimal other) const
    {
        Units difference = 0;
        if (__builtin_sub_overflow(m_units, other.m_units, &difference))
            Overflow();
        return Decimal(difference);
    }
    Decimal operator-() const { return Decimal(-m_units); }
    Decimal operator*(Decimal other) const;
    // Times a whole number: exact, with no rounding (shares x price).
    Decimal operator*(long long whole) const
    {
        // Two factors of 64 bits cannot overflow 128: the quick way for every price and share count.
        if (m_units >= static_cast<Units>(INT64_MIN) && m_units <= static_cast<Units>(INT64_MAX))
            return Decimal(static_cast<Units>(static_cast<long long>(m_units)) * whole);
        Units product = 0;
        if (__builtin_mul_overflow(m_units, static_cast<Units>(whole), &product))
            Overflow();
        return Decimal(product);
    }
    // Throws EngineError on a zero divisor.
    Decimal operator/(Decimal other) const;
    // Divided by a whole number: the same as by FromInteger(whole), without scaling first (the
    // average cost of a stock's shares). Throws EngineError on zero.
    Decimal operator/(long long whole) const;
    bool operator==(const Decimal& other) const { return m_units == other.m_units; }
    bool operator!=(const Decimal& other) const { return m_units != other.m_units; }
    bool operator<(const Decimal& other) const { return m_units < other.m_units; }
    bool operator<=(const Decimal& other) const { return m_units <= other.m_units; }
    bool operator>(const Decimal& other) const { return m_units > other.m_units; }
    bool operator>=(const Decimal& other) const { return m_units >= other.m_units; }

    bool IsZero() const { return m_units == 0; }
    int Sign() const { return m_units > 0 ? 1 : m_units < 0 ? -1 : 0; }
    Decimal Abs() const { return m_units < 0 ? -*this : *this; }
    // Rounded to this many places (0 to 8), half away from zero.
    Decimal Rounded(int places) const;
    // part / base x 100, rounded once to two places half away from zero. Throws EngineError on a
    // zero base.
    static Decimal Percent(Decimal part, Decimal base);
    // (price - close) / close x 100, rounded to two places half away from zero: a percent change as
    // a ticker shows it, exactly. Throws EngineError on a zero close.
    static Decimal PercentChange(Decimal price, Decimal close);
    // For hashing: equal values give equal numbers.
    size_t Hash() const
    {
        const auto bits = static_cast<unsigned __int128>(m_units);
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(bits) ^ static_cast<unsigned long long>(bits >> 64) * 0x9E3779B97F4A7C15ULL);
    }

    // "-1234.50": rounded to `places`, at least one integer digit, no grouping, "-" only for a
    // value that does not round to zero.
    std::string Format(int places, char separator = '.') const;
    // Near enough to place on a drawing; never for reckoning.
    double Approximate() const { return static_cast<double>(m_units) / 1e8; }

private:
    using Units = __int128;
    [[noreturn]] static void Overflow();
    explicit constexpr Decimal(Units units)
        : m_units(units)
    {
    }
    Units m_units = 0;
};

} // namespace varnex::engine
