#pragma once

#include "engine/Decimal.h"
#include "engine/MarketClock.h"
#include "engine/QuoteRecord.h"
#include "engine/Text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

// One lot of a holding: "CODE SHARES COST [YYYY-MM-DD]", SHARES a whole number above zero of at
// most MostShareDigits digits (a fund's shares, 份额, with up to two decimals and at most
// MostShareDigits - 2 digits before the point), COST the price paid per share, above zero with at most
// MostCostDigits digits before the point and 4 after it, the date the day it was bought. The bounds
// keep every sum of a file of millions of lots within exact reach.
constexpr size_t MostShareDigits = 10;
constexpr size_t MostCostDigits = 10;
struct Lot
{
    std::string code; // as written, lower case
    // In units: a stock's shares, or a fund's shares in hundredths (units is then 100), so that
    // every sum stays one of whole units; cost is then per unit too (a hundredth of the cost as
    // written).
    long long shares = 0;
    Decimal cost;
    int units = 1; // units a share
    std::string bought; // "YYYY-MM-DD", or empty
    uint64_t codeNumber = 0; // CodeNumber(code)
};

// What is wrong with a line of "holding.txt" that does not read.
// FundShares: a fund's shares that are not above zero with at most two decimals.
enum class HoldingFault { None, Code, Shares, Cost, Date, Extra, FundShares };

// One line of "holding.txt": a lot, or nothing (blank, a comment starting with '#', or a fault).
using HoldingLine = ItemLine<Lot, HoldingFault>;

std::vector<HoldingLine> ReadHoldingLines(std::string_view text);
// Calls each(line) for every line, as ReadHoldingLines reads it, keeping none of them.
void ForEachHoldingLine(std::string_view text, const std::function<void(HoldingLine&&)>& each);
std::vector<Lot> LotsOf(const std::vector<HoldingLine>& lines);

// A stock's lots reckoned against one refreshed line, in exact decimals:
//   market value = shares x price
//   day P/L      = shares x (price - previous close), a lot bought on the line's trade date
//                  counted from its cost instead
//   total P/L    = shares x (price - cost), its percent of shares x cost.
struct Reckoning
{
    // Provided, so that a reckoning made in place is not first cleared whole: each member has its own
    // default below.
    Reckoning() { }

    std::string code;
    uint64_t codeNumber = 0;
    const Market* market = &ChinaMarket();
    long long shares = 0; // in units, as the lots count them
    int units = 1;        // units a share: 100 for a fund, whose shares have two decimals
    Decimal paid;        // shares x cost, summed over the lots
    Decimal marketValue;
    Decimal dayProfit;
    Decimal dayBase;     // what the day's change is counted from
    Decimal totalProfit;
    // Of the line it was reckoned from, on its market's clock; a fund's: the date of the NAV it was
    // reckoned from (never an estimate).
    std::string tradeDate;
    std::string tradeTime;
    // Percents of their bases, rounded once to two places half away from zero; 0 for a zero base.
    Decimal dayPercent;
    Decimal totalPercent;
    Decimal averageCost; // per share, to 4 places
    // Reckoned from a price the history recorded (before any reply): it has no previous close,
    // so there are no day figures, and the figures are those of that price.
    bool recorded = false;
    // True when a figure is too large to be formed exactly (a price of 10^20 on a large lot): the
    // figures above are then not to be shown.
    bool overflow = false;

    Decimal DayPercent() const { return dayPercent; }
    Decimal TotalPercent() const { return totalPercent; }
    Decimal AverageCost() const { return averageCost; }
    // The shares as written: "1000", a fund's "1000.50".
    std::string SharesText() const;
};

// True for a line a stock can be reckoned from: its price an exact decimal above zero, and either
// refreshed with a trade and an exact previous close, or recorded (no day figures then).
bool CanReckonFrom(const QuoteLine& line);

// The reckoning of every held stock whose line this refresh showed with a trade, in the order the
// stocks first appear among the lots. A stock whose line did not come, or came without a trade
// (a zero price), is left out: it is never reckoned from a stale or zero price. `now` gives the
// market's today for a line that carries no trade date. Never throws for the size of a figure: such
// a stock comes back with overflow set.
std::vector<Reckoning> Reckon(const std::vector<Lot>& lots, const std::vector<QuoteLine>& lines, market::Instant now);

// An amount as shown: two places, half away from zero, "+" for a gain and "-" for a loss.
std::string SignedAmount(Decimal amount);

} // namespace varnex::engine
