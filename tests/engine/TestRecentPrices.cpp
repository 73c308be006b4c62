#include "engine/RecentPrices.h"
#include "engine/PriceHistory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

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

// Every recorded price that reads as a plain decimal comes out as the double the C library reads,
// to the last bit: short ones, ones of 15 and 16 digits, long fractions and leading zeros.
TEST(ChartSeries, PricesAreTheDoublesTheTextsRead)
{
    std::mt19937_64 random(20261216);
    const auto digits = [&](size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += static_cast<char>('0' + random() % 10);
        return text;
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i) {
        const size_t whole = 1 + random() % 17;
        const size_t fraction = random() % 3 == 0 ? 0 : 1 + random() % 12;
        texts.push_back(digits(whole) + (fraction ? "." + digits(fraction) : std::string()));
    }
    for (const char* text : {"9007199254740993", "900719925474099.3", "999999999999999.9", "0.1", "0.000000000000001",
                             "000000000000000012.5", "3.0000000000000004"})
        texts.emplace_back(text);
    std::string history;
    for (const std::string& text : texts)
        history += text + "\r\n";
    PriceHistory loaded;
    loaded.Load(history + "quote_sh600000=\"A\r\n");
    const auto prices = RecentPrices(loaded, "quote_sh600000=\"A", texts.size(), '.');
    ASSERT_EQ(prices.size(), texts.size());
    for (size_t i = 0; i < prices.size(); ++i)
        ASSERT_EQ(prices[i], std::strtod(texts[i].c_str(), nullptr)) << texts[i];
}

TEST(ChartSeries, OneTradingDayOfRefreshes)
{
    EXPECT_EQ(TradingDayPoints(std::chrono::seconds(8)), 1800u);
    EXPECT_EQ(TradingDayPoints(std::chrono::seconds(30)), 480u);
}

} // namespace
