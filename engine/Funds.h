#pragma once

// Open-end funds: how their NAVs are kept in the history, one a NAV date, and which figure a
// fund's line stands for at a given time (the day's estimate, or the newest NAV).

#include "engine/Decimal.h"
#include "engine/MarketClock.h"
#include "engine/QuoteRecord.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

// A fund's NAV as the history keeps it: "1.333@2026-09-18", one entry per NAV date. It reads as
// no number, so a build that knows no funds ends its walk there, as at a key.
std::string FundEntry(std::string_view nav, std::string_view date);

struct FundEntryParts
{
    std::string_view nav;
    std::string_view date; // "YYYY-MM-DD"
};
// An entry of that form, or nothing.
std::optional<FundEntryParts> ReadFundEntry(std::string_view entry);

// The day's estimate a fund's line carries, while it stands in for the NAV: dated today in China,
// above zero, and the day's NAV not out yet (the newest NAV older than it).
struct FundEstimate
{
    std::string price; // as the service wrote it
    std::string percent; // against the last NAV, two places, as the ticker shows percents
    int direction = 0;
    std::string time; // "HH:MM:SS", China's clock
    std::string date;
};
std::optional<FundEstimate> FundEstimateOf(const QuoteLine& line, market::Instant now);

// The NAV date a fund should have by now: the last weekday in China before today (a day's NAV
// comes out that evening).
std::string ExpectedNavDate(market::Instant now);
// A fund's newest NAV is older than that, or than the date of its last estimate where that is
// earlier (a holiday): funds investing abroad publish a day or two late.
bool NavIsLate(const QuoteLine& line, market::Instant now);

// When to ask for the day's NAVs next, after a refresh at `last`: a day's NAVs come out between
// 18:00 and 23:00 in China. While some listed fund still lacks the day's NAV (awaiting), every
// NavLookInterval in that window of a weekday, from its start; once all have it, or after 23:00,
// or on a weekend, at 18:00 of the next weekday.
inline constexpr std::chrono::minutes NavLookInterval {5};
market::Instant NextNavLook(market::Instant last, bool awaiting);

// Whether a refresh's lines leave a listed fund without the day's NAV at now: a NAV fund (not a
// money-market one, nor a faulty line) whose newest NAV is older than China's today.
bool AwaitingNavs(const std::vector<QuoteLine>& lines, market::Instant now);

} // namespace varnex::engine
