// Open-end funds: their NAVs kept one a date, the estimate taking the NAV's place for the trading
// day, a late NAV, a money-market fund, both services' forms in one list with stocks.

#include "engine/DataFiles.h"
#include "engine/Funds.h"
#include "engine/Numbers.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "engine/QuoteService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace varnex::engine;

namespace {

using namespace std::chrono;

// An instant given on China's clock.
market::Instant China(int y, unsigned m, unsigned d, int hour, int minute = 0)
{
    return market::Instant(sys_days(year(y) / month(m) / day(d))) + hours(hour - 8) + minutes(minute);
}

std::string NavLine(const std::string& digits, const std::string& nav, const std::string& previous,
                    const std::string& date)
{
    return "var hq_str_f_" + digits + "=\"Fund " + digits + "," + nav + ",3.000," + previous + "," + date
        + ",24.0598\";\n";
}

std::string EstimateLine(const std::string& digits, const std::string& time, const std::string& estimate,
                         const std::string& last, const std::string& percent, const std::string& date)
{
    return "var hq_str_fu_" + digits + "=\"Fund " + digits + "," + time + "," + estimate + "," + last + ",3.000,0,"
        + percent + "," + date + "," + estimate + "," + percent + "\";\n";
}

RefreshOutcome Refresh(PriceHistory& history, const std::string& body, const std::vector<std::string>& codes,
                       const QuoteService& service = FirstService())
{
    return ApplyQuoteReply(history, body, '.', codes, service);
}

TEST(FundRequest, AsksEachServiceInItsFormAmongStocks)
{
    const LineList codes({"sh600000", "of110022", "OF000198"});
    EXPECT_EQ(QuoteRequestFor(codes, FirstService(), "http://h/list=").url,
              "http://h/list=sh600000,f_110022,fu_110022,f_000198,fu_000198");
    EXPECT_EQ(QuoteRequestFor(codes, SecondService(), "http://q/q=").url, "http://q/q=sh600000,jj110022,jj000198");
    EXPECT_EQ(MarketOfCode("of110022"), &FundMarket());
    EXPECT_EQ(MarketOfCode("of11002"), nullptr);
}

// Refreshes in a row, each with its NAV line: the history holds one entry per NAV date, whatever the
// number of refreshes, and an older date (a service that lags) adds nothing.
struct TrailStep
{
    const char* nav;
    const char* previous;
    const char* date;
    std::vector<std::string> entries; // the fund's group after the refresh, key last
    const char* text;
};

class FundTrail : public testing::TestWithParam<std::vector<TrailStep>>
{
};

TEST_P(FundTrail, OneEntryPerNavDate)
{
    PriceHistory history;
    for (const TrailStep& step : GetParam()) {
        const RefreshOutcome outcome = Refresh(history,
                                               NavLine("000001", step.nav, step.previous, step.date)
                                                   + EstimateLine("000001", "15:00:00", "0", "0", "0", "2026-09-18"),
                                               {"of000001"});
        ASSERT_TRUE(outcome.Updated()) << outcome.reason;
        EXPECT_EQ(history.Entries(), step.entries) << step.date;
        EXPECT_EQ(outcome.text, std::string(step.text) + "\r\n") << step.date;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, FundTrail,
    testing::Values(
        // The same NAV all evening, then the next day's.
        std::vector<TrailStep> {
            {"1.298", "1.290", "2026-09-17", {"1.298@2026-09-17", "hq_str_of000001"}, "0.62 | 1.298,"},
            {"1.298", "1.290", "2026-09-17", {"1.298@2026-09-17", "hq_str_of000001"}, "0.62 | 1.298,"},
            {"1.333",
             "1.298",
             "2026-09-18",
             {"1.298@2026-09-17", "1.333@2026-09-18", "hq_str_of000001"},
             "2.70 | 1.333,1.298,"},
            {"1.333",
             "1.298",
             "2026-09-18",
             {"1.298@2026-09-17", "1.333@2026-09-18", "hq_str_of000001"},
             "2.70 | 1.333,1.298,"}},
        // A NAV that does not change from one day to the next is a new entry all the same.
        std::vector<TrailStep> {
            {"1.000", "1.000", "2026-09-17", {"1.000@2026-09-17", "hq_str_of000001"}, "0.00 | 1.000,"},
            {"1.000",
             "1.000",
             "2026-09-18",
             {"1.000@2026-09-17", "1.000@2026-09-18", "hq_str_of000001"},
             "0.00 | 1.000,1.000,"}},
        // A reply with an older NAV date than the one recorded.
        std::vector<TrailStep> {
            {"1.333", "1.298", "2026-09-18", {"1.333@2026-09-18", "hq_str_of000001"}, "2.70 | 1.333,"},
            {"1.298", "1.290", "2026-09-17", {"1.333@2026-09-18", "hq_str_of000001"}, "1.333,"}}));

TEST(FundTrail, BothServicesKeepOneTrail)
{
    PriceHistory history;
    history.Load("12.50\r\nhq_str_sh600000=\"PF\r\n");
    ASSERT_TRUE(Refresh(history, NavLine("005827", "1.4164", "1.4009", "2026-11-05"), {"of005827"}).Updated());
    // The second service, the same date and then the next.
    const std::string second = "v_jj005827=\"005827~Fund~0.0000~0.0000~~1.4164~1.4164~1.1065~2026-11-05~\";\n";
    RefreshOutcome outcome = Refresh(history, second, {"of005827"}, SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "1.11 | 1.4164,\r\n");
    outcome = Refresh(history, "v_jj005827=\"005827~Fund~0.0000~0.0000~~1.4985~1.4985~-0.0734~2026-11-06~\";\n",
                      {"of005827"}, SecondService());
    EXPECT_EQ(outcome.text, "-0.07 | 1.4985,1.4164,\r\n");
    EXPECT_EQ(outcome.lines.front().direction, -1);
    EXPECT_EQ(history.Entries(),
              (std::vector<std::string> {"12.50", "hq_str_sh600000=\"PF", "1.4164@2026-11-05", "1.4985@2026-11-06",
                                         "hq_str_of005827"}));
    // Before the first reply of a run: the NAVs recorded.
    std::string text;
    const auto recorded = RecordedLines(history, {"of005827", "sh600000"}, '.', &text);
    EXPECT_EQ(text, "1.4985,1.4164,\r\n12.50,\r\n");
    EXPECT_EQ(recorded.front().Exact(Figure::Price), Decimal::Read("1.4985"));
}

// The entry's form reads as no number, so a walk over prices ends there as at a key, and a build
// that knows no funds shows nothing of it.
TEST(FundTrail, EntriesAreNoPrices)
{
    EXPECT_FALSE(ReadNumber("1.333@2026-09-18", '.'));
    ASSERT_TRUE(ReadFundEntry("1.333@2026-09-18"));
    EXPECT_EQ(ReadFundEntry("1.333@2026-09-18")->nav, "1.333");
    for (const char* notOne :
         {"1.333", "1.333@", "@2026-09-18", "1.333@2026-13-18", "1.333@2026-09-18x", "hq_str_of000001"})
        EXPECT_FALSE(ReadFundEntry(notOne)) << notOne;
}

// Which figure a fund's line stands for: the estimate while it is dated today in China and the
// day's NAV is not out, else the NAV; never an estimate in the history.
struct TurnCase
{
    const char* name;
    const char* navDate;
    const char* estimateDate;
    const char* estimate;
    market::Instant now;
    bool showsEstimate;
};

class FundTurns : public testing::TestWithParam<TurnCase>
{
};

TEST_P(FundTurns, EstimateUntilTheDaysNav)
{
    const TurnCase& turn = GetParam();
    PriceHistory history;
    const RefreshOutcome outcome
        = Refresh(history,
                  NavLine("161725", "0.5582", "0.532", turn.navDate)
                      + EstimateLine("161725", "14:50:00", turn.estimate, "0.5582", "-1.7198", turn.estimateDate),
                  {"of161725"});
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    const QuoteLine& line = outcome.lines.front();
    const auto estimate = FundEstimateOf(line, turn.now);
    EXPECT_EQ(estimate.has_value(), turn.showsEstimate);
    if (estimate) {
        EXPECT_EQ(estimate->price, turn.estimate);
        EXPECT_EQ(estimate->percent, "-1.72");
        EXPECT_EQ(estimate->direction, -1);
        EXPECT_EQ(estimate->time, "14:50:00");
    }
    EXPECT_EQ(history.Entries(), (std::vector<std::string> {std::string("0.5582@") + turn.navDate, "hq_str_of161725"}));
    EXPECT_EQ(LineText(line), "4.92 | 0.5582,");
}

INSTANTIATE_TEST_SUITE_P(
    Times, FundTurns,
    testing::Values(
        TurnCase {"DuringTheDay", "2026-07-20", "2026-07-21", "0.5486", China(2026, 7, 21, 14, 50), true},
        TurnCase {"EveningBeforeTheNav", "2026-07-20", "2026-07-21", "0.5486", China(2026, 7, 21, 20), true},
        TurnCase {"TheDaysNavIsOut", "2026-07-21", "2026-07-21", "0.5486", China(2026, 7, 21, 21), false},
        TurnCase {"NextMorningBeforeANewEstimate", "2026-07-20", "2026-07-21", "0.5486", China(2026, 7, 22, 9), false},
        TurnCase {"NoEstimate", "2026-07-20", "2026-07-21", "0", China(2026, 7, 21, 14), false}),
    [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

struct LateCase
{
    const char* navDate;
    market::Instant now;
    bool late;
    const char* estimateDate = "";
};

class FundLateness : public testing::TestWithParam<LateCase>
{
};

TEST_P(FundLateness, OlderThanTheLastTradingDay)
{
    QuoteLine line;
    line.market = &FundMarket();
    line.fund.emplace().navDate = GetParam().navDate;
    line.fund->estimateDate = GetParam().estimateDate;
    EXPECT_EQ(NavIsLate(line, GetParam().now), GetParam().late) << GetParam().navDate;
}

INSTANTIATE_TEST_SUITE_P(Dates, FundLateness,
                         testing::Values(
                             // Tuesday 2026-09-22: Monday's NAV is due.
                             LateCase {"2026-09-21", China(2026, 9, 22, 10), false},
                             LateCase {"2026-09-18", China(2026, 9, 22, 10), true},
                             // Monday: Friday's is due, the weekend has none.
                             LateCase {"2026-09-18", China(2026, 9, 21, 10), false},
                             LateCase {"2026-09-17", China(2026, 9, 21, 10), true},
                             // Just after midnight in China, late on the UTC day before.
                             LateCase {"2026-09-21", China(2026, 9, 23, 0, 30), true},
                             LateCase {"2026-09-22", China(2026, 9, 23, 0, 30), false},
                             // A holiday, 2026-10-02: the last estimate is of 09-30, whose NAV is the last due.
                             LateCase {"2026-09-30", China(2026, 10, 2, 10), false, "2026-09-30"},
                             LateCase {"2026-09-29", China(2026, 10, 2, 10), true, "2026-09-30"},
                             LateCase {"2026-09-30", China(2026, 10, 2, 10), true}));

TEST(MoneyMarketFund, ShowsYieldAndIncomeAndRecordsNothing)
{
    PriceHistory history;
    const RefreshOutcome outcome = Refresh(
        history, "var hq_str_f_000198=\"Money,0.2229,0.824,,2026-09-19,6799.46\";\nvar hq_str_fu_000198=\"\";\n",
        {"of000198"});
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    const QuoteLine& line = outcome.lines.front();
    ASSERT_TRUE(line.fund);
    EXPECT_TRUE(line.fund->moneyMarket);
    EXPECT_EQ(line.fund->yield.exact, Decimal::Read("0.824"));
    EXPECT_EQ(line.fund->income.exact, Decimal::Read("0.2229"));
    EXPECT_FALSE(line.Exact(Figure::Price)); // nothing an alert or a holding takes for a NAV
    EXPECT_EQ(LineText(line), "");
    EXPECT_TRUE(history.Entries().empty());
    EXPECT_FALSE(FundEstimateOf(line, China(2026, 9, 19, 10)));
}

// An unknown fund is its own line's fault; the stock beside it is read.
TEST(UnknownFund, StaysOnItsLine)
{
    PriceHistory history;
    const RefreshOutcome outcome = Refresh(history,
                                           "var hq_str_f_999999=\"\";\nvar hq_str_fu_999999=\"\";\n"
                                               + NavLine("000001", "1.333", "1.298", "2026-09-18"),
                                           {"of999999", "of000001"});
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    ASSERT_EQ(outcome.lines.size(), 2u);
    EXPECT_TRUE(outcome.lines[0].Faulty());
    EXPECT_EQ(outcome.lines[0].failure.kind, RefreshFailure::Kind::NoQuote);
    EXPECT_EQ(outcome.text, "of999999 --\r\n2.70 | 1.333,\r\n");
}

// The evening's looks for the day's NAV: every few minutes from 18:00 to 23:00 on a weekday while
// one is missing; else not before the next weekday's 18:00.
struct LookCase
{
    const char* name;
    market::Instant last;
    bool awaiting;
    market::Instant next;
};

class NavLooks : public testing::TestWithParam<LookCase>
{
};

TEST_P(NavLooks, OnlyInTheEveningWhileANavIsMissing)
{
    EXPECT_EQ(NextNavLook(GetParam().last, GetParam().awaiting), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Evenings, NavLooks,
    testing::Values(
        // Tuesday 2026-09-22.
        LookCase {"AfternoonWaitsForSix", China(2026, 9, 22, 15, 1), true, China(2026, 9, 22, 18)},
        LookCase {"EveningEveryFiveMinutes", China(2026, 9, 22, 19, 3), true, China(2026, 9, 22, 19, 8)},
        LookCase {"AllInTillTomorrow", China(2026, 9, 22, 19, 3), false, China(2026, 9, 23, 18)},
        LookCase {"NotAfterEleven", China(2026, 9, 22, 22, 58), true, China(2026, 9, 23, 18)},
        LookCase {"NightWaitsForTheEvening", China(2026, 9, 23, 1, 0), true, China(2026, 9, 23, 18)},
        // Friday evening, all in: Monday's.
        LookCase {"Weekend", China(2026, 9, 25, 21, 0), false, China(2026, 9, 28, 18)},
        LookCase {"SaturdayAwaitingStillMonday", China(2026, 9, 26, 19, 0), true, China(2026, 9, 28, 18)}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST(NavLooks, AwaitingWhileANavFundLacksTodaysNav)
{
    QuoteLine nav;
    nav.fund.emplace().navDate = "2026-09-21";
    QuoteLine money;
    money.fund.emplace().moneyMarket = true;
    QuoteLine stock;
    const auto evening = China(2026, 9, 22, 19);
    EXPECT_TRUE(AwaitingNavs({stock, money, nav}, evening));
    nav.fund->navDate = "2026-09-22";
    EXPECT_FALSE(AwaitingNavs({stock, money, nav}, evening));
    EXPECT_FALSE(AwaitingNavs({stock}, evening));
}

} // namespace
