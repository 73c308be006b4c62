#include "engine/RecentPrices.h"
#include "engine/Text.h"

#include "engine/Numbers.h"
#include "engine/PriceHistory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace varnex::engine {

namespace {

// Digits, and a fraction after a '.': the form nearly every recorded price has.
bool IsPlainDecimal(std::string_view text)
{
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (IsAsciiDigit(c))
            digits = true;
        else if (c == '.' && !point && digits)
            point = true;
        else
            return false;
    }
    return digits && text.back() != '.';
}

// Powers of ten up to 10^15, each exact as a double.
constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A plain decimal with a '.' as a double, or nothing for any other text. Up to 15 digits, the
// usual case, in one pass: the digits as a whole number and the power of ten are both exact, so the
// one rounding of the division gives the correctly rounded value, the one from_chars gives. A chart
// reads 1800 of them at every drawing.
std::optional<double> PlainPrice(std::string_view text)
{
    const size_t size = text.size();
    if (size == 0 || text.back() == '.')
        return std::nullopt;
    if (size <= 16) {
        uint64_t digits = 0;
        size_t point = 0; // where the fraction starts; 0 for none
        for (size_t i = 0; i < size; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
            if (digit < 10)
                digits = digits * 10 + digit;
            else if (text[i] == '.' && point == 0 && i > 0)
                point = i + 1;
            else
                return std::nullopt;
        }
        if (point > 0 || size < 16)
            return static_cast<double>(digits) / PowersOfTen[point > 0 ? size - point : 0];
    }
    double value = 0;
    if (!IsPlainDecimal(text) || std::from_chars(text.data(), text.data() + size, value).ec != std::errc())
        return std::nullopt;
    return value;
}

// Any other price as the digits read it; nothing for an entry that ends the run: one that is not a
// price, -1 (a price that was not known) or one beyond any a chart can draw ("1e400").
std::optional<double> OtherPrice(std::string_view text, char decimalSeparator)
{
    const auto price = ReadNumber(text, decimalSeparator);
    if (!price || *price == -1.0L || !std::isfinite(static_cast<double>(*price)))
        return std::nullopt;
    return static_cast<double>(*price);
}

} // namespace

size_t TradingDayPoints(std::chrono::seconds interval)
{
    constexpr std::chrono::seconds TradingDay = std::chrono::hours(4);
    return static_cast<size_t>(TradingDay / std::max(interval, std::chrono::seconds(1)));
}

std::vector<double> RecentPrices(const PriceHistory& history, std::string_view key, size_t most, char decimalSeparator,
                                 std::vector<std::string>* texts)
{
    if (texts)
        texts->clear();
    std::vector<double> prices;
    const auto keyPos = history.Find(key);
    if (!keyPos || most == 0)
        return prices;
    const auto newest = history.Prev(*keyPos);
    if (!newest)
        return prices;
    prices.reserve(std::min<size_t>(most, 4096));
    history.WalkUp(*newest, [&](std::string_view entry) {
        // Plain decimals the quick way; anything else as the digits read it.
        std::optional<double> price = decimalSeparator == '.' ? PlainPrice(entry) : std::nullopt;
        if (!price && !(price = OtherPrice(entry, decimalSeparator)))
            return false;
        prices.push_back(*price);
        if (texts)
            texts->emplace_back(entry);
        return prices.size() < most;
    });
    std::reverse(prices.begin(), prices.end());
    if (texts)
        std::reverse(texts->begin(), texts->end());
    return prices;
}

} // namespace varnex::engine
