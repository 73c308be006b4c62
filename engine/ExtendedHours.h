#pragma once

// The latest trade outside a market's regular session, as a line of the service that gives one
// carries it: pre-market before the opening, after hours after the close.

#include "engine/Decimal.h"
#include "engine/MarketClock.h"
#include "engine/QuoteRecord.h"

#include <optional>
#include <string>

namespace varnex::engine {

struct ExtendedTrade
{
    enum class Session { PreMarket, AfterHours };
    Session session = Session::AfterHours;
    std::string price;   // as the service wrote it
    Decimal percent;     // against the regular close the line gives, two places
    std::string time;    // "HH:MM" on the market's own clock
};

// The trade outside the regular session that a traded line carries, while its market's regular
// session is not open at now; nothing when the line carries none (its time is empty, as in the
// session, or its price is not above zero), or when its time is not one outside the session.
std::optional<ExtendedTrade> ExtendedTradeOf(const QuoteLine& line, market::Instant now);

// "Aug 28 07:59PM EDT" (the day may have one digit) as minutes after midnight on the market's
// clock; nothing for any other text.
std::optional<int> ExtendedMinutes(std::string_view text);

} // namespace varnex::engine
