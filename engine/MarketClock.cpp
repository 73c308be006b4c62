#include "engine/MarketClock.h"

#include <algorithm>
#include <cstdio>

namespace varnex::engine::market {

namespace {

using namespace std::chrono;

bool IsWeekday(sys_days localDay)
{
    const weekday day{localDay};
    return day != Saturday && day != Sunday;
}

// The n-th given weekday of a month, as a day.
sys_days NthWeekday(year y, month m, weekday wd, unsigned n)
{
    return sys_days(year_month_weekday(y, m, wd[n]));
}

// Whether daylight-saving time is in force at an instant given in the zone's standard time.
bool DaylightAt(const ZoneRule& zone, sys_seconds standardLocal)
{
    if (zone.daylight != DaylightRule::UnitedStates)
        return false;
    const year y = year_month_day(floor<days>(standardLocal)).year();
    // From 02:00 standard time in March to 02:00 daylight time (01:00 standard) in November.
    const sys_seconds begins = NthWeekday(y, March, Sunday, 2) + hours(2);
    const sys_seconds ends = NthWeekday(y, November, Sunday, 1) + hours(1);
    return standardLocal >= begins && standardLocal < ends;
}

sys_days LocalDayOf(const Market& market, Instant instant)
{
    return floor<days>(instant + OffsetAt(market, instant));
}

std::vector<Session> SessionsOn(const Market& market, sys_days localDay)
{
    std::vector<Session> sessions;
    for (const SessionHours& hours : market.sessions)
        if (hours.close > hours.open)
            sessions.push_back({FromLocal(market, localDay, hours.open), FromLocal(market, localDay, hours.close)});
    return sessions;
}

std::string DateText(sys_days day)
{
    const year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

} // namespace

minutes OffsetAt(const Market& market, Instant instant)
{
    const minutes standard = market.zone.standardOffset;
    return DaylightAt(market.zone, instant + standard) ? standard + hours(1) : standard;
}

Instant FromLocal(const Market& market, sys_days localDay, seconds timeOfDay)
{
    const sys_seconds local = localDay + timeOfDay;
    const minutes standard = market.zone.standardOffset;
    // Sessions never sit in the hour a switch skips or repeats, so the standard reading decides.
    return local - (DaylightAt(market.zone, local) ? standard + hours(1) : standard);
}

std::string LocalDate(const Market& market, Instant instant)
{
    return DateText(LocalDayOf(market, instant));
}

std::string LocalTimeOfDay(const Market& market, Instant instant)
{
    const auto local = instant + OffsetAt(market, instant);
    const auto minutesOfDay = duration_cast<minutes>(local - floor<days>(local)).count();
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutesOfDay / 60), static_cast<int>(minutesOfDay % 60));
    return text;
}

std::optional<Session> SessionAt(const Market& market, Instant instant)
{
    const sys_days day = LocalDayOf(market, instant);
    if (!IsWeekday(day))
        return std::nullopt;
    for (const Session& session : SessionsOn(market, day))
        if (instant >= session.open && instant < session.close)
            return session;
    return std::nullopt;
}

bool IsOpen(const Market& market, Instant instant)
{
    return SessionAt(market, instant).has_value();
}

Session NextSession(const Market& market, Instant instant)
{
    for (sys_days day = LocalDayOf(market, instant);; day += days(1)) {
        if (!IsWeekday(day))
            continue;
        for (const Session& session : SessionsOn(market, day))
            if (session.open > instant)
                return session;
    }
}

Instant NextTimerRefresh(const Market& market, Instant lastRefresh, seconds interval)
{
    if (const auto session = SessionAt(market, lastRefresh))
        return std::min(lastRefresh + interval, session->close);
    return NextSession(market, lastRefresh).open;
}

Instant NextWeekdayOpening(const Market& market, Instant instant)
{
    sys_days day = LocalDayOf(market, instant) + days(1);
    while (!IsWeekday(day))
        day += days(1);
    return SessionsOn(market, day).front().open;
}

Instant NextWeekdayPriced(const Market& market, Instant instant)
{
    sys_days day = LocalDayOf(market, instant) + days(1);
    while (!IsWeekday(day))
        day += days(1);
    return FromLocal(market, day, market.pricedBy);
}

bool ClosedToday(const Market& market, Instant replyAt, const std::vector<std::string>& tradeDates)
{
    const sys_days day = LocalDayOf(market, replyAt);
    if (!IsWeekday(day) || replyAt < FromLocal(market, day, market.pricedBy) || tradeDates.empty())
        return false;
    const std::string today = DateText(day);
    return std::all_of(tradeDates.begin(), tradeDates.end(), [&](const std::string& date) { return date < today; });
}

} // namespace varnex::engine::market
