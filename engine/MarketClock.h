#pragma once

#include "engine/Markets.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace varnex::engine {

// Each market's trading days and sessions, on its own clock whatever the machine's time zone:
// Monday to Friday, the row's sessions in the row's time. No holiday table: a weekday holiday is
// learned from the quotes' own trade dates (ClosedToday). The functions without a market are
// those of Shanghai and Shenzhen.
namespace market {

using Clock = std::chrono::system_clock;
using Instant = std::chrono::sys_seconds;

struct Session
{
    Instant open;  // first second of trading
    Instant close; // first second after it
};

// The market's offset from UTC at the instant.
std::chrono::minutes OffsetAt(const Market& market, Instant instant);
// The instant's date and time of day in the market's time: "YYYY-MM-DD" and "HH:MM".
std::string LocalDate(const Market& market, Instant instant);
std::string LocalTimeOfDay(const Market& market, Instant instant);
// The instant a local date and time of day of the market is.
Instant FromLocal(const Market& market, std::chrono::sys_days localDay, std::chrono::seconds timeOfDay);

// The session that holds the instant, if any.
std::optional<Session> SessionAt(const Market& market, Instant instant);
bool IsOpen(const Market& market, Instant instant);
// The first session that opens after the instant (a session open at the instant does not count).
Session NextSession(const Market& market, Instant instant);
// The first opening on a weekday after the instant's day in the market.
Instant NextWeekdayOpening(const Market& market, Instant instant);
// When that weekday has a price (the row's pricedBy).
Instant NextWeekdayPriced(const Market& market, Instant instant);

// With "refresh only while the market trades" on: when the timer's next refresh is due for one
// market, given the last refresh. Within a session every interval, but the session's close brings
// one more refresh to record the closing price; outside the sessions, at the next opening.
Instant NextTimerRefresh(const Market& market, Instant lastRefresh, std::chrono::seconds interval);

// Weekday holidays, learned from the exchange's own clock: a reply that comes after the day's
// pricedBy on a weekday in the market, whose lines of the market that carry a trade date all carry
// one before the market's today, says the market is closed today. Lines without a date say
// nothing; no dates at all: not closed.
bool ClosedToday(const Market& market, Instant replyAt, const std::vector<std::string>& tradeDates);

inline std::optional<Session> SessionAt(Instant instant) { return SessionAt(ChinaMarket(), instant); }
inline bool IsOpen(Instant instant) { return IsOpen(ChinaMarket(), instant); }
inline Session NextSession(Instant instant) { return NextSession(ChinaMarket(), instant); }
inline Instant NextTimerRefresh(Instant lastRefresh, std::chrono::seconds interval)
{
    return NextTimerRefresh(ChinaMarket(), lastRefresh, interval);
}
inline std::string ChinaDate(Instant instant) { return LocalDate(ChinaMarket(), instant); }
inline Instant NextWeekdayOpening(Instant instant) { return NextWeekdayOpening(ChinaMarket(), instant); }
inline bool ClosedToday(Instant replyAt, const std::vector<std::string>& tradeDates)
{
    return ClosedToday(ChinaMarket(), replyAt, tradeDates);
}

} // namespace market
} // namespace varnex::engine
