#include "engine/ChartSeries.h"

#include "engine/Numbers.h"
#include "engine/PriceHistory.h"

#include <algorithm>

namespace varnex::engine {

size_t TradingDayPoints(std::chrono::seconds interval)
{
    constexpr std::chrono::seconds TradingDay = std::chrono::hours(4);
    return static_cast<size_t>(TradingDay / std::max(interval, std::chrono::seconds(1)));
}

std::vector<double> RecentPrices(const PriceHistory& history, std::string_view key, size_t most, char decimalSeparator)
{
    std::vector<double> prices;
    const auto keyPos = history.Find(key);
    if (!keyPos || most == 0)
        return prices;
    const auto newest = history.Prev(*keyPos);
    if (!newest)
        return prices;
    history.WalkUp(*newest, [&](std::string_view entry) {
        const auto price = ReadNumber(entry, decimalSeparator);
        if (!price || *price == -1.0L) // -1: a price that was not known, as the digits read it
            return false;
        prices.push_back(static_cast<double>(*price));
        return prices.size() < most;
    });
    std::reverse(prices.begin(), prices.end());
    return prices;
}

} // namespace varnex::engine
