#include "engine/RecentPrices.h"
#include "engine/Text.h"

#include "engine/Numbers.h"
#include "engine/PriceHistory.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace varnex::engine {

namespace {

// Digits, and a fraction after the separator: the form nearly every recorded price has.
bool IsPlainDecimal(std::string_view text, char separator)
{
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (IsAsciiDigit(c))
            digits = true;
        else if (c == separator && !point && digits)
            point = true;
        else
            return false;
    }
    return digits && text.back() != separator;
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
        double quick = 0;
        if (IsPlainDecimal(entry, decimalSeparator) && decimalSeparator == '.'
            && std::from_chars(entry.data(), entry.data() + entry.size(), quick).ec == std::errc()) {
            prices.push_back(quick);
            if (texts)
                texts->emplace_back(entry);
            return prices.size() < most;
        }
        const auto price = ReadNumber(entry, decimalSeparator);
        if (!price || *price == -1.0L) // -1: a price that was not known, as the digits read it
            return false;
        if (!std::isfinite(static_cast<double>(*price)))
            return false; // beyond any price a chart can draw ("1e400"): the run ends there too
        prices.push_back(static_cast<double>(*price));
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
