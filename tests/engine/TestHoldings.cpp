// Holdings: the lines of "holding.txt", and each stock's profit and loss reckoned by hand.

#include "engine/Holdings.h"
#include "engine/Markets.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"

#include "PlainHoldings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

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
                    LotCase{"Extra", "sh600000 100 10 2026-12-16 sell soon", HoldingFault::Extra, "sell soon"},
                    // A fund's shares have two decimals: held in hundredths, the cost a hundredth's.
                    LotCase{"FundShares", "of110022 1000.50 1.2345", HoldingFault::None, "", 100050, "0.012345", ""},
                    LotCase{"FundWholeShares", "OF110022 1000 1.2345 2026-09-18", HoldingFault::None, "", 100000, "0.012345", "2026-09-18"},
                    LotCase{"FundOneDecimal", "of110022 0.5 1", HoldingFault::None, "", 50, "0.01", ""},
                    LotCase{"FundThreeDecimals", "of110022 1000.505 1", HoldingFault::FundShares, "1000.505"},
                    LotCase{"FundPointOnly", "of110022 1000. 1", HoldingFault::FundShares, "1000."},
                    LotCase{"FundTooManyShares", "of110022 100000000 1", HoldingFault::FundShares, "100000000"},
                    LotCase{"FundZeroShares", "of110022 0.00 1", HoldingFault::FundShares, "0.00"}),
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

// Every field of a reckoning, the figures to eight places, overflow included.
std::vector<std::string> Figures(const Reckoning& of)
{
    return {of.code,
            of.tradeDate,
            of.tradeTime,
            std::to_string(of.shares),
            of.paid.Format(8),
            of.marketValue.Format(8),
            of.dayBase.Format(8),
            of.dayProfit.Format(8),
            of.totalProfit.Format(8),
            of.dayPercent.Format(8),
            of.totalPercent.Format(8),
            of.averageCost.Format(8),
            std::to_string(of.codeNumber),
            std::string(of.market->id),
            of.recorded ? "recorded" : "",
            of.overflow ? "overflow" : ""};
}

// Lots that no file holds (a cost below zero, shares below zero) with sums at the edge of what a
// decimal holds: marked as the plain reckoning marks them, never thrown.
TEST(Reckon, LotsNoFileHoldsAreMarkedAsThePlainReckoningMarksThem)
{
    const market::Instant now = market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16));
    QuoteLine line;
    line.code = "sh600000";
    line[Figure::Price].exact = *Decimal::Read("10000000000");
    line[Figure::PreviousClose].exact = *Decimal::Read("1");
    line.tradeDate = "2026-12-16";
    const auto lot = [](long long shares, const char* cost, const char* bought = "") {
        Lot made;
        made.code = "sh600000";
        made.codeNumber = CodeNumber(made.code);
        made.shares = shares;
        made.cost = *Decimal::Read(cost);
        made.bought = bought;
        return made;
    };
    constexpr long long Most = 9'000'000'000'000'000'000;
    const std::vector<std::vector<Lot>> holdings = {
        // What was paid stays within reach, the total P/L passes it.
        {lot(10'000'000'000, "-99999999999999999999.99999999"), lot(10'000'000'000, "-70141183459469231731.68730372")},
        {lot(30'000'000'000, "0.00000001"), lot(-17'014'118'346, "99999999999999999999.99999999")},
        // The shares counted from the close pass what a whole number holds, all shares do not.
        {lot(Most, "0.00000001"), lot(-Most, "-0.00000001", "2026-12-16"), lot(Most, "0.00000001")},
    };
    for (const std::vector<Lot>& lots : holdings) {
        std::vector<Reckoning> reckoned;
        ASSERT_NO_THROW(reckoned = Reckon(lots, {line}, now));
        const auto expected = varnex::oracle::PlainReckon(lots, {line}, now);
        ASSERT_EQ(reckoned.size(), 1u);
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(Figures(reckoned[0]), Figures(expected[0]));
    }
}

// Seeded random lots and lines against the plain reckoning: figures of every size, from a few cents
// to those that pass what a decimal holds, lots bought today and before, lines recorded, without a
// trade date, without a trade, or naming one code twice.
TEST(Reckon, MatchesThePlainReckoningFigureForFigure)
{
    const char* const codes[] = {"sh600000", "sz000001", "hk00700", "gb_aapl", "bj920001", "sh600519"};
    const char* const dates[] = {"", "2026-12-15", "2026-12-16", "2026-12-17"};
    const market::Instant now
        = market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16)) + std::chrono::hours(2);
    std::mt19937_64 random(20261216);
    const auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
    // A decimal of 1 to `digits` whole digits and `places` places.
    const auto amount = [&](int digits, int places) {
        std::string text = "1";
        for (int i = 0, whole = static_cast<int>(random() % static_cast<unsigned>(digits)); i < whole; ++i)
            text += static_cast<char>('0' + random() % 10);
        text += '.';
        for (int i = 0; i < places; ++i)
            text += static_cast<char>('0' + random() % 10);
        return *Decimal::Read(text);
    };
    const auto size = [&]() { return random() % 4 == 0 ? 20 : random() % 3 == 0 ? 10 : 3; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<QuoteLine> lines(random() % 8);
        for (QuoteLine& line : lines) {
            line.code = pick(codes);
            line.market = MarketOfCode(line.code) ? MarketOfCode(line.code) : &ChinaMarket();
            line[Figure::Price].exact = random() % 10 == 0 ? Decimal() : amount(static_cast<int>(size()), 3);
            if (random() % 8 != 0)
                line[Figure::PreviousClose].exact = random() % 10 == 0 ? -amount(3, 2) : amount(static_cast<int>(size()), 3);
            line.state = random() % 6 == 0 ? QuoteLine::State::Recorded
                : random() % 6 != 0        ? QuoteLine::State::Traded
                                           : QuoteLine::State::NoTrade;
            line.tradeDate = pick(dates);
            line.tradeTime = line.tradeDate.empty() ? "" : "10:30:00";
        }
        std::vector<Lot> lots(random() % 12);
        for (Lot& lot : lots) {
            lot.code = WrittenCode(random() % 12 == 0 ? "sz000002" : pick(codes));
            lot.codeNumber = CodeNumber(lot.code);
            lot.shares = random() % 12 == 0 ? -100
                : random() % 12 == 0        ? 9999999999
                                            : static_cast<long long>(1 + random() % 10000);
            lot.cost = random() % 12 == 0 ? -amount(2, 2) : amount(random() % 6 == 0 ? 20 : 10, 4);
            lot.bought = pick(dates);
        }
        const auto expected = varnex::oracle::PlainReckon(lots, lines, now);
        const auto reckoned = Reckon(lots, lines, now);
        ASSERT_EQ(reckoned.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < reckoned.size(); ++i) {
            const Reckoning& r = reckoned[i];
            const Reckoning& e = expected[i];
            ASSERT_EQ(r.overflow, e.overflow) << "round " << round << ", " << e.code;
            ASSERT_EQ(Figures(r), Figures(e)) << "round " << round;
        }
    }
}

// A fund's lots reckoned from its NAV, never from the day's estimate: the day's P/L from the newest
// NAV against the previous one, as of the NAV's date; a money-market fund has no NAV to reckon from.
TEST(Reckon, AFundFromItsNavAsOfItsDate)
{
    PriceHistory history;
    const auto outcome = ApplyQuoteReply(history,
                                         "var hq_str_f_000001=\"Fund,1.333,3.906,1.298,2026-09-18,24.0598\";\n"
                                         "var hq_str_fu_000001=\"Fund,14:50:00,1.4000,1.333,3.906,0,5.0262,2026-09-21\";\n"
                                         "var hq_str_f_000198=\"Money,0.2229,0.824,,2026-09-19,6799.46\";\n",
                                         '.', {"of000001", "of000198"}, FirstService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    const auto lots = LotsOf(ReadHoldingLines("of000001 1000.50 1.2000\nof000001 0.25 1.3000 2026-09-18\nof000198 100 1\n"));
    const auto reckoned = Reckon(lots, outcome.lines, market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 9 / 21)));
    ASSERT_EQ(reckoned.size(), 1u);
    const Reckoning& fund = reckoned.front();
    EXPECT_EQ(fund.SharesText(), "1000.75");
    EXPECT_EQ(fund.tradeDate, "2026-09-18");
    EXPECT_FALSE(fund.recorded);
    // 1000.50 x 1.333 + 0.25 x 1.333
    EXPECT_EQ(fund.marketValue, *Decimal::Read("1333.99975"));
    // 1000.50 x (1.333 - 1.298), and the lot of the NAV's own date from its cost: 0.25 x (1.333 - 1.3)
    EXPECT_EQ(fund.dayProfit, *Decimal::Read("35.02575"));
    // 1000.50 x 0.133 + 0.25 x 0.033
    EXPECT_EQ(fund.totalProfit, *Decimal::Read("133.07475"));
    EXPECT_EQ(fund.AverageCost(), *Decimal::Read("1.2000"));
}

} // namespace
