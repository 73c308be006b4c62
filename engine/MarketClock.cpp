#include "engine/MarketClock.h"

#include <algorithm>
#include <array>

namespace varnex::engine::market {

namespace {

using namespace std::chrono;

constexpr hours ChinaOffset{8};
constexpr seconds MorningOpen = hours(9) + minutes(15);
constexpr seconds MorningClose = hours(11) + minutes(30);
constexpr seconds AfternoonOpen = hours(13);
constexpr seconds AfternoonClose = hours(15);

bool IsWeekday(sys_days chinaDay)
{
    const weekday day{chinaDay};
    return day != Saturday && day != Sunday;
}

// The two sessions of the China calendar day, as UTC instants.
std::array<Session, 2> SessionsOn(sys_days chinaDay)
{
    const Instant midnight = Instant(chinaDay) - ChinaOffset; // China's midnight, in UTC
    return {Session{midnight + MorningOpen, midnight + MorningClose},
            Session{midnight + AfternoonOpen, midnight + AfternoonClose}};
}

sys_days ChinaDayOf(Instant instant)
{
    return floor<days>(instant + ChinaOffset);
}

} // namespace

std::optional<Session> SessionAt(Instant instant)
{
    const sys_days day = ChinaDayOf(instant);
    if (!IsWeekday(day))
        return std::nullopt;
    for (const Session& session : SessionsOn(day))
        if (instant >= session.open && instant < session.close)
            return session;
    return std::nullopt;
}

bool IsOpen(Instant instant)
{
    return SessionAt(instant).has_value();
}

Session NextSession(Instant instant)
{
    for (sys_days day = ChinaDayOf(instant);; day += days(1)) {
        if (!IsWeekday(day))
            continue;
        for (const Session& session : SessionsOn(day))
            if (session.open > instant)
                return session;
    }
}

Instant NextTimerRefresh(Instant lastRefresh, std::chrono::seconds interval)
{
    if (const auto session = SessionAt(lastRefresh))
        return std::min(lastRefresh + interval, session->close);
    return NextSession(lastRefresh).open;
}

} // namespace varnex::engine::market
