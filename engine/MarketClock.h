#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace varnex::engine {

// The Shanghai and Shenzhen trading sessions: Monday to Friday, 09:15-11:30 and 13:00-15:00
// China Standard Time (UTC+8 all year), whatever the machine's own time zone. No holiday table:
// a weekday holiday is learned from the quotes' own trade dates (ClosedToday).
namespace market {

using Clock = std::chrono::system_clock;
using Instant = std::chrono::sys_seconds;

struct Session
{
    Instant open;  // first second of trading
    Instant close; // first second after it
};

// The session that holds the instant, if any.
std::optional<Session> SessionAt(Instant instant);
bool IsOpen(Instant instant);
// The first session that opens after the instant (a session open at the instant does not count).
Session NextSession(Instant instant);

// With "refresh only while the market trades" on: when the timer's next refresh is due, given the
// last refresh. Within a session every interval, but the session's close brings one more refresh
// to record the closing price; outside the sessions, at the next opening.
Instant NextTimerRefresh(Instant lastRefresh, std::chrono::seconds interval);

// The China calendar date of the instant, "YYYY-MM-DD".
std::string ChinaDate(Instant instant);

// The first opening on a weekday after the instant's China day.
Instant NextWeekdayOpening(Instant instant);

// Weekday holidays, learned from the exchange's own clock: a reply that comes after 09:30 China
// time on a weekday, whose lines that carry a trade date all carry one before today in China,
// says the market is closed today. Lines without a date say nothing; no dates at all: not closed.
bool ClosedToday(Instant replyAt, const std::vector<std::string>& tradeDates);

} // namespace market
} // namespace varnex::engine
