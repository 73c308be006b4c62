#include "engine/MarketClock.h"
#include "engine/Markets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace std::chrono;
using namespace varnex::engine::market;

namespace {

// An instant given in UTC: 2026-12-14 is a Monday; China is UTC+8.
Instant Utc(int year, unsigned month, unsigned day, int hour, int minute, int second = 0)
{
    return Instant(sys_days(std::chrono::year(year) / month / day)) + hours(hour) + minutes(minute) + seconds(second);
}

struct ClockCase
{
    const char* name;
    Instant at;           // the last refresh
    bool open;
    Instant nextRefresh;  // with an 8-second interval
    friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class MarketClockTest : public testing::TestWithParam<ClockCase>
{
};

// The same answers whatever the machine's time zone.
TEST_P(MarketClockTest, StateAndNextRefreshInEveryTimeZone)
{
    const ClockCase& c = GetParam();
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    for (const char* zone : {"UTC", "America/New_York", "Asia/Shanghai"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        EXPECT_EQ(IsOpen(c.at), c.open) << zone;
        EXPECT_EQ(NextTimerRefresh(c.at, seconds(8)), c.nextRefresh) << zone;
    }
    if (saved)
        ::setenv("TZ", before.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// China 09:15 is 01:15 UTC; 11:30 is 03:30; 13:00 is 05:00; 15:00 is 07:00.
INSTANTIATE_TEST_SUITE_P(
    Instants, MarketClockTest,
    testing::Values(
        ClockCase{"MondayBeforeOpen", Utc(2026, 12, 14, 1, 14, 59), false, Utc(2026, 12, 14, 1, 15)},
        ClockCase{"MondayOpening", Utc(2026, 12, 14, 1, 15), true, Utc(2026, 12, 14, 1, 15, 8)},
        ClockCase{"MorningTrading", Utc(2026, 12, 14, 2, 0), true, Utc(2026, 12, 14, 2, 0, 8)},
        ClockCase{"LastSecondsBeforeLunchCloseTheSession", Utc(2026, 12, 14, 3, 29, 55), true, Utc(2026, 12, 14, 3, 30)},
        ClockCase{"MorningCloseWaitsForTheAfternoon", Utc(2026, 12, 14, 3, 30), false, Utc(2026, 12, 14, 5, 0)},
        ClockCase{"Lunch", Utc(2026, 12, 14, 4, 0), false, Utc(2026, 12, 14, 5, 0)},
        ClockCase{"LastSecondOfLunch", Utc(2026, 12, 14, 4, 59, 59), false, Utc(2026, 12, 14, 5, 0)},
        ClockCase{"AfternoonOpening", Utc(2026, 12, 14, 5, 0), true, Utc(2026, 12, 14, 5, 0, 8)},
        ClockCase{"LastSecondOfTheDay", Utc(2026, 12, 14, 6, 59, 59), true, Utc(2026, 12, 14, 7, 0)},
        ClockCase{"DayCloseWaitsForTomorrow", Utc(2026, 12, 14, 7, 0), false, Utc(2026, 12, 15, 1, 15)},
        ClockCase{"EveningInNewYorkIsMorningInChina", Utc(2026, 12, 15, 2, 0), true, Utc(2026, 12, 15, 2, 0, 8)},
        ClockCase{"FridayEveningToMonday", Utc(2026, 12, 18, 7, 0), false, Utc(2026, 12, 21, 1, 15)},
        // Saturday 00:30 in China is still Friday 16:30 UTC.
        ClockCase{"SaturdayInChinaFridayInUtc", Utc(2026, 12, 18, 16, 30), false, Utc(2026, 12, 21, 1, 15)},
        ClockCase{"Sunday", Utc(2026, 12, 20, 3, 0), false, Utc(2026, 12, 21, 1, 15)},
        // Monday 01:00 in China is Sunday 17:00 UTC.
        ClockCase{"MondayNightInChinaSundayInUtc", Utc(2026, 12, 20, 17, 0), false, Utc(2026, 12, 21, 1, 15)}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(MarketClockTest, SessionsAndTheNextOne)
{
    const auto session = SessionAt(Utc(2026, 12, 16, 6, 0));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->open, Utc(2026, 12, 16, 5, 0));
    EXPECT_EQ(session->close, Utc(2026, 12, 16, 7, 0));
    // A session open at the instant is not the next one.
    EXPECT_EQ(NextSession(Utc(2026, 12, 16, 1, 15)).open, Utc(2026, 12, 16, 5, 0));
    EXPECT_EQ(NextSession(Utc(2026, 12, 16, 1, 14, 59)).open, Utc(2026, 12, 16, 1, 15));
}

// The holiday rule: a reply's trade dates against today in China.
struct HolidayCase
{
    const char* name;
    Instant replyAt;
    std::vector<std::string> dates; // of the lines that carry one
    bool closed;
};

class HolidayRuleTest : public testing::TestWithParam<HolidayCase>
{
};

TEST_P(HolidayRuleTest, ClosedTodayOnlyWhenEveryDateIsOld)
{
    EXPECT_EQ(ClosedToday(GetParam().replyAt, GetParam().dates), GetParam().closed);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, HolidayRuleTest,
    testing::Values(
        // Tuesday 2026-12-15, 10:00 in China is 02:00 UTC.
        HolidayCase{"Yesterday", Utc(2026, 12, 15, 2, 0), {"2026-12-14", "2026-12-14"}, true},
        HolidayCase{"Today", Utc(2026, 12, 15, 2, 0), {"2026-12-15"}, false},
        HolidayCase{"Tomorrow", Utc(2026, 12, 15, 2, 0), {"2026-12-16"}, false},
        HolidayCase{"LongAgo", Utc(2026, 12, 15, 2, 0), {"2025-10-01"}, true},
        HolidayCase{"MixedLines", Utc(2026, 12, 15, 2, 0), {"2026-12-14", "2026-12-15"}, false},
        HolidayCase{"NoDateField", Utc(2026, 12, 15, 2, 0), {}, false},
        // Before 09:30 a stock may not have traded yet today: nothing is learned.
        HolidayCase{"BeforeNineThirty", Utc(2026, 12, 15, 1, 29, 59), {"2026-12-14"}, false},
        HolidayCase{"AtNineThirty", Utc(2026, 12, 15, 1, 30), {"2026-12-14"}, true},
        HolidayCase{"Afternoon", Utc(2026, 12, 15, 6, 0), {"2026-12-14"}, true},
        HolidayCase{"Saturday", Utc(2026, 12, 19, 2, 0), {"2026-12-18"}, false},
        // 01:00 UTC on Wednesday 16th is 09:00 in China: before 09:30 there. 20:00 UTC on the 15th
        // is 04:00 on the 16th in China: a date of the 15th is yesterday's, but it is night there.
        HolidayCase{"OtherTimeZoneMorning", Utc(2026, 12, 16, 1, 0), {"2026-12-15"}, false},
        HolidayCase{"ChinaDayNotUtcDay", Utc(2026, 12, 16, 2, 0), {"2026-12-15"}, true}),
    [](const testing::TestParamInfo<HolidayCase>& info) { return info.param.name; });

TEST(MarketClockTest, DatesAndTheNextWeekdayInChina)
{
    EXPECT_EQ(ChinaDate(Utc(2026, 12, 15, 15, 59, 59)), "2026-12-15");
    EXPECT_EQ(ChinaDate(Utc(2026, 12, 15, 16, 0)), "2026-12-16");
    EXPECT_EQ(NextWeekdayOpening(Utc(2026, 12, 15, 2, 0)), Utc(2026, 12, 16, 1, 15));
    EXPECT_EQ(NextWeekdayOpening(Utc(2026, 12, 18, 2, 0)), Utc(2026, 12, 21, 1, 15)); // Friday to Monday
}

// Other markets, each on its own clock: Hong Kong's lunch, New York's daylight-saving switches
// (2026: from Sunday 8 March to Sunday 1 November).
struct MarketCase
{
    const char* name;
    const char* code;
    Instant at;
    bool open;
    Instant nextRefresh; // with an 8-second interval
    friend void PrintTo(const MarketCase& c, std::ostream* os) { *os << c.name; }
};

class OtherMarketClockTest : public testing::TestWithParam<MarketCase>
{
};

TEST_P(OtherMarketClockTest, SessionsOnItsOwnClock)
{
    const MarketCase& c = GetParam();
    const auto* market = varnex::engine::MarketOfCode(c.code);
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(IsOpen(*market, c.at), c.open);
    EXPECT_EQ(NextTimerRefresh(*market, c.at, seconds(8)), c.nextRefresh);
}

INSTANTIATE_TEST_SUITE_P(
    Markets, OtherMarketClockTest,
    testing::Values(
        MarketCase{"HongKongMorning", "hk00700", Utc(2026, 12, 15, 2, 0), true, Utc(2026, 12, 15, 2, 0, 8)},
        MarketCase{"HongKongBeforeLunch", "hk00700", Utc(2026, 12, 15, 3, 59, 55), true, Utc(2026, 12, 15, 4, 0)},
        MarketCase{"HongKongLunch", "hkHSI", Utc(2026, 12, 15, 4, 30), false, Utc(2026, 12, 15, 5, 0)},
        MarketCase{"HongKongAfterTheClose", "rt_hk00700", Utc(2026, 12, 15, 8, 0), false, Utc(2026, 12, 16, 1, 30)},
        MarketCase{"NewYorkWinterOpen", "gb_aapl", Utc(2026, 3, 6, 14, 30), true, Utc(2026, 3, 6, 14, 30, 8)},
        MarketCase{"NewYorkWinterClose", "gb_aapl", Utc(2026, 12, 15, 20, 59, 55), true, Utc(2026, 12, 15, 21, 0)},
        MarketCase{"NewYorkAcrossSpringForward", "gb_aapl", Utc(2026, 3, 6, 21, 0), false, Utc(2026, 3, 9, 13, 30)},
        // The week before and the week after the second Sunday of March, at hours the two rules
        // tell apart: 20:30 UTC is the last half hour of the session in winter (15:30), after the
        // close in summer (16:30).
        MarketCase{"NewYorkLastHourTheWeekBeforeTheSwitch", "gb_aapl", Utc(2026, 3, 2, 20, 30), true, Utc(2026, 3, 2, 20, 30, 8)},
        MarketCase{"NewYorkClosedTheWeekAfterTheSwitch", "gb_aapl", Utc(2026, 3, 10, 20, 30), false, Utc(2026, 3, 11, 13, 30)},
        MarketCase{"NewYorkSummerBeforeOpen", "gb_aapl", Utc(2026, 3, 9, 13, 29, 59), false, Utc(2026, 3, 9, 13, 30)},
        MarketCase{"NewYorkSummerClose", "gb_brk.b", Utc(2026, 7, 15, 19, 59, 55), true, Utc(2026, 7, 15, 20, 0)},
        MarketCase{"NewYorkAcrossFallBack", "gb_aapl", Utc(2026, 10, 30, 20, 0), false, Utc(2026, 11, 2, 14, 30)}),
    [](const testing::TestParamInfo<MarketCase>& info) { return info.param.name; });

TEST(OtherMarketClockTest, HolidaysOnEachMarketsOwnDate)
{
    const auto& us = *varnex::engine::MarketOfCode("gb_aapl");
    const auto& hk = *varnex::engine::MarketOfCode("hk00700");
    // 10:00 on Wednesday in New York: a line still dated Tuesday says New York is closed.
    EXPECT_TRUE(ClosedToday(us, Utc(2026, 12, 16, 15, 0), {"2026-12-15"}));
    // 09:00 there: too early to tell; and it is already Thursday in China, which says nothing.
    EXPECT_FALSE(ClosedToday(us, Utc(2026, 12, 16, 14, 0), {"2026-12-15"}));
    EXPECT_EQ(LocalDate(us, Utc(2026, 12, 16, 14, 0)), "2026-12-16");
    EXPECT_EQ(LocalTimeOfDay(us, Utc(2026, 7, 15, 13, 30)), "09:30");
    // The times shown around the switch of 8 March 2026: 20:30 UTC is 15:30 the week before, 16:30
    // the week after.
    EXPECT_EQ(LocalTimeOfDay(us, Utc(2026, 3, 2, 20, 30)), "15:30");
    EXPECT_EQ(LocalTimeOfDay(us, Utc(2026, 3, 10, 20, 30)), "16:30");
    EXPECT_EQ(LocalDate(us, Utc(2026, 3, 7, 4, 30)), "2026-03-06"); // 23:30 on the Friday before
    // Hong Kong's day has a price by 09:30 there.
    EXPECT_FALSE(ClosedToday(hk, Utc(2026, 12, 16, 1, 29), {"2026-12-15"}));
    EXPECT_TRUE(ClosedToday(hk, Utc(2026, 12, 16, 1, 30), {"2026-12-15"}));
    EXPECT_EQ(NextWeekdayOpening(us, Utc(2026, 12, 18, 22, 0)), Utc(2026, 12, 21, 14, 30)); // Friday to Monday
}

} // namespace


// The markets whose hours a list is polled through: only those of its codes. A list of Hong Kong
// and US codes is never polled through China's sessions; China stands in for no codes and for a
// code no market takes, as its line is read.
TEST(MarketsOfCodes, OnlyTheListsOwnMarkets)
{
    using varnex::engine::Market;
    using varnex::engine::MarketsOfCodes;
    const auto ids = [](const std::vector<std::string>& codes) {
        std::vector<std::string_view> found;
        for (const Market* market : MarketsOfCodes(codes))
            found.push_back(market->id);
        return found;
    };
    EXPECT_EQ(ids({"hk00700", "gb_aapl"}), (std::vector<std::string_view>{"hk", "us"}));
    EXPECT_EQ(ids({"gb_aapl", "rt_hkHSI", "gb_brk$b"}), (std::vector<std::string_view>{"hk", "us"}));
    EXPECT_EQ(ids({"gb_aapl", "sh600000"}), (std::vector<std::string_view>{"cn", "us"}));
    EXPECT_EQ(ids({}), (std::vector<std::string_view>{"cn"}));
    EXPECT_EQ(ids({"xx123"}), (std::vector<std::string_view>{"cn"}));
}
