#include "engine/RecentPrices.h"
#include "engine/PriceHistory.h"

#include <gtest/gtest.h>

using namespace varnex::engine;

namespace {

struct SeriesCase
{
    const char* name;
    const char* history; // lines
    const char* key;
    size_t most;
    std::vector<double> prices;
};

class ChartSeriesTest : public testing::TestWithParam<SeriesCase>
{
};

TEST_P(ChartSeriesTest, TheMostRecentRunOldestFirst)
{
    PriceHistory history;
    history.Load(GetParam().history);
    EXPECT_EQ(RecentPrices(history, GetParam().key, GetParam().most, '.'), GetParam().prices);
}

INSTANTIATE_TEST_SUITE_P(
    Histories, ChartSeriesTest,
    testing::Values(
        SeriesCase{"FewerThanTheCap", "9.5\r\n9.6\r\n9.7\r\nquote_sh600000=\"A\r\n", "quote_sh600000=\"A", 10, {9.5, 9.6, 9.7}},
        SeriesCase{"MoreThanTheCap", "9.5\r\n9.6\r\n9.7\r\n9.8\r\nquote_sh600000=\"A\r\n", "quote_sh600000=\"A", 2, {9.7, 9.8}},
        SeriesCase{"ANonNumberEndsTheRun", "9.5\r\nbroken\r\n9.7\r\n9.8\r\nquote_sh600000=\"A\r\n", "quote_sh600000=\"A", 10, {9.7, 9.8}},
        SeriesCase{"MinusOneEndsTheRun", "9.5\r\n-1\r\n9.8\r\nquote_sh600000=\"A\r\n", "quote_sh600000=\"A", 10, {9.8}},
        SeriesCase{"OtherStocksApart", "1\r\n2\r\nquote_sz000001=\"B\r\n9.5\r\nquote_sh600000=\"A\r\n", "quote_sz000001=\"B", 10, {1, 2}},
        SeriesCase{"KeyInAnotherCase", "9.5\r\n9.6\r\nquote_SH600000=\"A\r\n", "quote_sh600000=\"a", 10, {9.5, 9.6}},
        SeriesCase{"BeyondAnyPriceEndsTheRun", "9.5\r\n1e400\r\n9.8\r\nquote_sh600000=\"A\r\n", "quote_sh600000=\"A", 10, {9.8}},
        SeriesCase{"NeverSeen", "9.5\r\nquote_sh600000=\"A\r\n", "quote_sz000001=\"B", 10, {}},
        SeriesCase{"KeyWithoutPrices", "quote_sz000001=\"B\r\nquote_sh600000=\"A\r\n", "quote_sh600000=\"A", 10, {}}),
    [](const testing::TestParamInfo<SeriesCase>& info) { return info.param.name; });

TEST(ChartSeries, PricesAddedWhileRunningCount)
{
    PriceHistory history;
    history.Load("9.5\r\nquote_sh600000=\"A\r\n");
    const auto key = history.Find("quote_sh600000=\"A");
    history.InsertBefore(*key, "9.7");
    history.InsertBefore(*history.Find("quote_sh600000=\"A"), "9.9");
    EXPECT_EQ(RecentPrices(history, "quote_sh600000=\"A", 10, '.'), (std::vector<double>{9.5, 9.7, 9.9}));
}

TEST(ChartSeries, OneTradingDayOfRefreshes)
{
    EXPECT_EQ(TradingDayPoints(std::chrono::seconds(8)), 1800u);
    EXPECT_EQ(TradingDayPoints(std::chrono::seconds(30)), 480u);
}

} // namespace
