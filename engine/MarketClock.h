#pragma once

#include <chrono>
#include <optional>

namespace varnex::engine {

// The Shanghai and Shenzhen trading sessions: Monday to Friday, 09:15-11:30 and 13:00-15:00
// China Standard Time (UTC+8 all year), whatever the machine's own time zone. Holidays are not
// known: a weekday holiday looks like a trading day.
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

} // namespace market
} // namespace varnex::engine
