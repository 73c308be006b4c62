/*
 * Turns lots and quote lines into one result per code number, in the order in which codes first
 * appear among the lots that have a usable line. The first pass picks a line for each lot, finds
 * or opens the stock's entry and adds to its sums; the second derives percentages and average cost
 * from the finished sums. A failure in either pass marks that stock alone.
 */
#pragma once
// The reckoning of lots written plainly: each lot added to its stock's five sums in turn, every sum
// checked, its line found by a walk over all the lines. Kept as the oracle that Reckon must match,
// figure for figure, overflow included.

#include "engine/Errors.h"
#include "engine/Holdings.h"
#include "engine/MarketClock.h"
#include "engine/Markets.h"

#include <string>
#include <vector>

namespace varnex::oracle {

inline std::vector<engine::Reckoning> PlainReckon(const std::vector<engine::Lot>& lots,
                                                  const std::vector<engine::QuoteLine>& lines,
                                                  engine::market::Instant now)
{
    using engine::Decimal;
    using engine::Reckoning;
    std::vector<Reckoning> reckonings;
    for (const engine::Lot& lot : lots) {
        if (lot.codeNumber == 0)
            continue;
        // The last line of the code that a stock can be reckoned from.
        const engine::QuoteLine* line = nullptr;
        for (const engine::QuoteLine& each : lines)
            if (engine::CanReckonFrom(each) && engine::CodeNumber(each.code) == lot.codeNumber)
                line = &each;
        if (!line)
            continue;
        // Looked up afresh for each lot, since a later emplace_back may move the entries and leave
        // an old pointer dangling.
        Reckoning* reckoning = nullptr;
        for (Reckoning& each : reckonings)
            if (each.codeNumber == lot.codeNumber)
                reckoning = &each;
        if (!reckoning) {
            reckoning = &reckonings.emplace_back();
            reckoning->code = lot.code;
            reckoning->codeNumber = lot.codeNumber;
            reckoning->market = line->market;
            reckoning->tradeDate = line->tradeDate;
            reckoning->tradeTime = line->tradeTime;
            reckoning->recorded = line->state == engine::QuoteLine::State::Recorded;
        }
        // Once marked, a stock stays marked: its sums may be half updated, so no later lot is
        // added.
        if (reckoning->overflow)
            continue;
        const std::string today
            = line->tradeDate.empty() ? engine::market::LocalDate(*line->market, now) : line->tradeDate;
        const Decimal price = *line->Exact(engine::Figure::Price);
        // With price 11, previous close 10 and 100 shares costing 10.5, the day's profit is 0 if
        // recorded, 50 if bought today, else 100.
        const Decimal base = reckoning->recorded         ? price
            : !lot.bought.empty() && lot.bought == today ? lot.cost
                                                         : *line->Exact(engine::Figure::PreviousClose);
        try {
            // Share overflow is thrown so that it ends in the same catch as a Decimal failure.
            if (__builtin_add_overflow(reckoning->shares, lot.shares, &reckoning->shares))
                throw engine::EngineError("Decimal overflow");
            reckoning->paid = reckoning->paid + lot.cost * lot.shares;
            reckoning->marketValue = reckoning->marketValue + price * lot.shares;
            reckoning->dayBase = reckoning->dayBase + base * lot.shares;
            reckoning->dayProfit = reckoning->dayProfit + (price - base) * lot.shares;
            reckoning->totalProfit = reckoning->totalProfit + (price - lot.cost) * lot.shares;
        } catch (const engine::EngineError&) {
            reckoning->overflow = true;
        }
    }
    for (Reckoning& reckoning : reckonings) {
        if (reckoning.overflow)
            continue;
        try {
            // A zero base has no percentage, so the field keeps its initial value.
            if (!reckoning.dayBase.IsZero())
                reckoning.dayPercent = Decimal::Percent(reckoning.dayProfit, reckoning.dayBase);
            if (!reckoning.paid.IsZero())
                reckoning.totalPercent = Decimal::Percent(reckoning.totalProfit, reckoning.paid);
            // Weighted by shares: 100 at 10 and 200 at 11 give 3200 / 300, so 10.6667.
            if (reckoning.shares > 0)
                reckoning.averageCost = (reckoning.paid / Decimal::FromInteger(reckoning.shares)).Rounded(4);
        } catch (const engine::EngineError&) {
            reckoning.overflow = true;
        }
    }
    return reckonings;
}

} // namespace varnex::oracle
