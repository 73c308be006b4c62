#include "engine/MarketClock.h"

#include <algorithm>
#include <array>
#include <cstdio>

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

std::string ChinaDate(Instant instant)
{
    const year_month_day date{ChinaDayOf(instant)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

Instant NextWeekdayOpening(Instant instant)
{
    sys_days day = ChinaDayOf(instant) + days(1);
    while (!IsWeekday(day))
        day += days(1);
    return SessionsOn(day).front().open;
}

bool ClosedToday(Instant replyAt, const std::vector<std::string>& tradeDates)
{
    constexpr seconds Settled = hours(9) + minutes(30); // the opening auction has given a price by then
    const sys_days day = ChinaDayOf(replyAt);
    if (!IsWeekday(day) || replyAt < Instant(day) - ChinaOffset + Settled || tradeDates.empty())
        return false;
    const std::string today = ChinaDate(replyAt);
    return std::all_of(tradeDates.begin(), tradeDates.end(), [&](const std::string& date) { return date < today; });
}

} // namespace varnex::engine::market
