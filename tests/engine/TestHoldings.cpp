// Holdings: the lines of "holding.txt", and each stock's profit and loss reckoned by hand.

#include "engine/Holdings.h"
#include "engine/QuoteRefresh.h"
#include "engine/PriceHistory.h"

#include <gtest/gtest.h>

using namespace varnex::engine;

namespace {

struct LotCase
{
    const char* name;
    const char* line;
    HoldingFault fault;
    std::string token;
    long long shares = 0;
    std::string cost = {};
    std::string bought = {};
    friend void PrintTo(const LotCase& c, std::ostream* os) { *os << c.name; }
};

class HoldingLineTest : public testing::TestWithParam<LotCase>
{
};

TEST_P(HoldingLineTest, ReadsOrNamesTheTokenAtFault)
{
    const LotCase& c = GetParam();
    const auto lines = ReadHoldingLines(c.line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].fault, c.fault);
    EXPECT_EQ(lines[0].token, c.token);
    ASSERT_EQ(lines[0].item.has_value(), c.fault == HoldingFault::None);
    if (lines[0].item) {
        EXPECT_EQ(lines[0].item->shares, c.shares);
        EXPECT_EQ(lines[0].item->cost, *Decimal::Read(c.cost));
        EXPECT_EQ(lines[0].item->bought, c.bought);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HoldingLineTest,
    testing::Values(LotCase{"Plain", "sh600000 1000 10.00", HoldingFault::None, "", 1000, "10.00", ""},
                    LotCase{"DatedAndBlanks", " \tSZ000001\t500  12.3456 2026-12-16 ", HoldingFault::None, "", 500, "12.3456", "2026-12-16"},
                    LotCase{"OtherMarkets", "gb_brk.b 3 401.5", HoldingFault::None, "", 3, "401.5", ""},
                    LotCase{"TinyCost", "sh600000 100000 0.007", HoldingFault::None, "", 100000, "0.007", ""},
                    // As a Chinese input method types it: full-width digits, signs and blanks.
                    LotCase{"FullWidth", "sz000001 \xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x90\xE3\x80\x80\xEF\xBC\x91\xEF\xBC\x91\xEF\xBC\x8E\xEF\xBC\x95\xEF\xBC\x90", HoldingFault::None, "", 500, "11.50", ""},
                    LotCase{"NoMarket", "sh60000 100 10", HoldingFault::Code, "sh60000"},
                    LotCase{"NoShares", "sh600000", HoldingFault::Shares, ""},
                    LotCase{"ZeroShares", "sh600000 0 10", HoldingFault::Shares, "0"},
                    LotCase{"FractionOfAShare", "sh600000 1.5 10", HoldingFault::Shares, "1.5"},
                    LotCase{"NegativeShares", "sh600000 -100 10", HoldingFault::Shares, "-100"},
                    LotCase{"TooManyShares", "sh600000 99999999999 10", HoldingFault::Shares, "99999999999"},
                    LotCase{"MostShares", "sh600000 9999999999 9999999999.9999", HoldingFault::None, "", 9999999999, "9999999999.9999", ""},
                    LotCase{"TooDearCost", "sh600000 100 99999999999", HoldingFault::Cost, "99999999999"},
                    LotCase{"NoCost", "sh600000 100", HoldingFault::Cost, ""},
                    LotCase{"ZeroCost", "sh600000 100 0.0000", HoldingFault::Cost, "0.0000"},
                    LotCase{"FiveDecimals", "sh600000 100 10.00001", HoldingFault::Cost, "10.00001"},
                    LotCase{"CommaCost", "sh600000 100 10,5", HoldingFault::Cost, "10,5"},
                    LotCase{"NotADate", "sh600000 100 10 2026-02-30", HoldingFault::Date, "2026-02-30"},
                    LotCase{"SlashedDate", "sh600000 100 10 2026/12/16", HoldingFault::Date, "2026/12/16"},
                    LotCase{"Extra", "sh600000 100 10 2026-12-16 sell soon", HoldingFault::Extra, "sell soon"}),
    [](const testing::TestParamInfo<LotCase>& info) { return info.param.name; });

TEST(HoldingFile, CommentsAndBlankLinesAreKeptAndIgnored)
{
    const auto lines = ReadHoldingLines("# long term\r\n\r\nsh600000 100 10\r\nnonsense\r\nsh600000 200 11\r\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].fault, HoldingFault::Code);
    EXPECT_EQ(lines[3].number, 4);
    const auto lots = LotsOf(lines);
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[1].shares, 200);
}

// The lines of one refresh, as the program reads them: "CODE CLOSE PRICE DATE".
std::vector<QuoteLine> Refreshed(const std::string& reply)
{
    PriceHistory history;
    const auto outcome = ApplyQuoteReply(history, reply, '.');
    EXPECT_TRUE(outcome.Updated()) << outcome.reason;
    return outcome.lines;
}

std::string Line(const std::string& code, const std::string& close, const std::string& price)
{
    return "var hq_str_" + code + "=\"N,1," + close + "," + price + ",1,1,1,1,1,1,2026-12-16,10:30:00,00\";\n";
}

struct ReckonCase
{
    const char* name;
    std::string holdings;
    std::string reply;
    // Per stock reckoned: code, market value, day P/L, day %, total P/L, total %.
    std::vector<std::array<std::string, 6>> expected;
    friend void PrintTo(const ReckonCase& c, std::ostream* os) { *os << c.name; }
};

class ReckonTest : public testing::TestWithParam<ReckonCase>
{
};

TEST_P(ReckonTest, MatchesTheArithmeticByHand)
{
    const ReckonCase& c = GetParam();
    const auto lots = LotsOf(ReadHoldingLines(c.holdings));
    const market::Instant now = market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16)) + std::chrono::hours(2);
    const auto reckoned = Reckon(lots, Refreshed(c.reply), now);
    ASSERT_EQ(reckoned.size(), c.expected.size());
    for (size_t i = 0; i < reckoned.size(); ++i) {
        const Reckoning& r = reckoned[i];
        const auto& e = c.expected[i];
        EXPECT_EQ(r.code, e[0]);
        EXPECT_EQ(r.marketValue.Format(2), e[1]) << r.code;
        EXPECT_EQ(SignedAmount(r.dayProfit), e[2]) << r.code;
        EXPECT_EQ(SignedAmount(r.DayPercent()), e[3]) << r.code;
        EXPECT_EQ(SignedAmount(r.totalProfit), e[4]) << r.code;
        EXPECT_EQ(SignedAmount(r.TotalPercent()), e[5]) << r.code;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holdings, ReckonTest,
    testing::Values(
        // 1000 x 0.30 = 300 of 10 200; 1000 x 0.50 = 500 of 10 000.
        ReckonCase{"Gain", "sh600000 1000 10.00", Line("sh600000", "10.20", "10.50"),
                   {{"sh600000", "10500.00", "+300.00", "+2.94", "+500.00", "+5.00"}}},
        // 500 x -0.15 = -75 of 5510; 500 x -1.475 = -737.50 of 6172.50.
        ReckonCase{"Loss", "sz000001 500 12.345", Line("sz000001", "11.02", "10.87"),
                   {{"sz000001", "5435.00", "-75.00", "-1.36", "-737.50", "-11.95"}}},
        // Today's 200 count from their cost: 1000 x 0.30 + 200 x 0.10 = 320 of 12 280.
        ReckonCase{"SameDayLot", "sh600000 1000 10.00 2026-12-15\nsh600000 200 10.40 2026-12-16\n",
                   Line("sh600000", "10.20", "10.50"), {{"sh600000", "12600.00", "+320.00", "+2.61", "+520.00", "+4.30"}}},
        ReckonCase{"TwoLotsAddUp", "sz000001 100 10\nsh600000 100 9\nsz000001 300 11\n",
                   Line("sh600000", "10.00", "10.00") + Line("sz000001", "10.00", "12.00"),
                   {{"sz000001", "4800.00", "+800.00", "+20.00", "+500.00", "+11.63"},
                    {"sh600000", "1000.00", "0.00", "0.00", "+100.00", "+11.11"}}},
        // 100 000 x 0.001 = 100 of 900; 100 000 x 0.003 = 300 of 700, no float left behind.
        ReckonCase{"TinyCost", "sh600000 100000 0.007", Line("sh600000", "0.009", "0.010"),
                   {{"sh600000", "1000.00", "+100.00", "+11.11", "+300.00", "+42.86"}}},
        ReckonCase{"OneShare", "sh600519 1 1688.00", Line("sh600519", "1700.00", "1688.00"),
                   {{"sh600519", "1688.00", "-12.00", "-0.71", "0.00", "0.00"}}},
        // Half a cent rounds away from zero, both ways.
        ReckonCase{"HalfACent", "sz000002 3 10.000\nsz000004 3 10.000\n",
                   Line("sz000002", "10.000", "10.005") + Line("sz000004", "10.000", "9.995"),
                   {{"sz000002", "30.02", "+0.02", "+0.05", "+0.02", "+0.05"},
                    {"sz000004", "29.99", "-0.02", "-0.05", "-0.02", "-0.05"}}},
        // 3.2206 of 190.0059 is +1.694999997 %: rounded once, as the ticker rounds it.
        ReckonCase{"PercentRoundedOnce", "sh600000 1 190.0059", Line("sh600000", "190.0059", "193.2265"),
                   {{"sh600000", "193.23", "+3.22", "+1.69", "+3.22", "+1.69"}}},
        // An exact half of a cent of a percent rounds away from zero: 0.01 of 8.00 is 0.125 %.
        ReckonCase{"PercentHalvesAwayFromZero", "sh600000 1 8.00\nsz000001 1 8.00\n",
                   Line("sh600000", "8.00", "8.01") + Line("sz000001", "8.00", "7.99"),
                   {{"sh600000", "8.01", "+0.01", "+0.13", "+0.01", "+0.13"},
                    {"sz000001", "7.99", "-0.01", "-0.13", "-0.01", "-0.13"}}},
        // A lot bought today: its day counts from what was paid, percent included (+5.00 %, not
        // the -12.50 % of the close).
        ReckonCase{"SameDayLotPercentOfItsCost", "sh600000 100 10.00 2026-12-16", Line("sh600000", "12.00", "10.50"),
                   {{"sh600000", "1050.00", "+50.00", "+5.00", "+50.00", "+5.00"}}},
        // A line with no trade date: today is the market's today at the time of the reckoning.
        ReckonCase{"SameDayLotOnALineWithoutADate", "sh600000 100 10.00 2026-12-16",
                   "var hq_str_sh600000=\"N,1,12.00,10.50,1\";\n",
                   {{"sh600000", "1050.00", "+50.00", "+5.00", "+50.00", "+5.00"}}},
        // A gain under half a cent shows as no gain: no "+".
        ReckonCase{"GainUnderHalfACent", "sh600000 1 10.000", Line("sh600000", "10.000", "10.004"),
                   {{"sh600000", "10.00", "0.00", "+0.04", "0.00", "+0.04"}}},
        // Before the opening the price is zero: nothing to reckon from.
        ReckonCase{"ZeroPriceBeforeTheOpen", "sh600000 1000 10.00", Line("sh600000", "10.20", "0.000"), {}},
        ReckonCase{"LeftTheCodeList", "sh600000 1000 10.00\nsz000001 100 10\n", Line("sz000001", "10.00", "10.10"),
                   {{"sz000001", "1010.00", "+10.00", "+1.00", "+10.00", "+1.00"}}}),
    [](const testing::TestParamInfo<ReckonCase>& info) { return info.param.name; });

TEST(Reckon, AFigureTooLargeIsMarkedNotThrown)
{
    // Lots at the bounds against a price of 20 digits: the market value passes what a decimal holds.
    const auto lots = LotsOf(ReadHoldingLines("sh600000 9999999999 9999999999\nsh600000 9999999999 1\n"
                                              "sh600000 9999999999 1\nsz000001 100 10\n"));
    const market::Instant now = market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16));
    std::vector<Reckoning> reckoned;
    ASSERT_NO_THROW(reckoned = Reckon(lots, Refreshed(Line("sh600000", "10", "99999999999999999999") + Line("sz000001", "10", "11")), now));
    ASSERT_EQ(reckoned.size(), 2u);
    EXPECT_TRUE(reckoned[0].overflow);
    EXPECT_FALSE(reckoned[1].overflow);
    EXPECT_EQ(SignedAmount(reckoned[1].totalProfit), "+100.00");
    // Sums that are formed, and a percent of them that cannot be: marked the same, never +0.00%.
    const auto one = LotsOf(ReadHoldingLines("sh600000 9999999999 1\n"));
    ASSERT_NO_THROW(reckoned = Reckon(one, Refreshed(Line("sh600000", "10", "99999999999999999999")), now));
    ASSERT_EQ(reckoned.size(), 1u);
    EXPECT_TRUE(reckoned[0].overflow);
}

} // namespace
