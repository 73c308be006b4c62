#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

class PriceHistory;

// How many refreshes one trading day holds at this interval: four hours of them.
size_t TradingDayPoints(std::chrono::seconds interval);

// The most recent run of a stock's recorded prices, oldest first: the entries right above its
// key (found in any letter case), upwards, at most `most` of them, ending at the first entry that
// is not a price, as the digits' own run of prices does. Reads only the entries it returns. With
// texts, also each price as it was received, the way the digits show it.
std::vector<double> RecentPrices(const PriceHistory& history, std::string_view key, size_t most, char decimalSeparator,
                                 std::vector<std::string>* texts = nullptr);

} // namespace varnex::engine
