// The second quote service: its request made from the code list, and its reply lines read into the
// same records, under the same history keys, as the first service's.

#include "engine/PriceHistory.h"
#include "engine/Text.h"
#include "engine/QuoteReader.h"
#include "engine/QuoteRefresh.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace varnex::engine;

namespace {

LineList Codes(std::initializer_list<std::string> codes)
{
    LineList list;
    for (const auto& code : codes)
        list.Append(code);
    return list;
}

TEST(SecondServiceRequest, EachCodeInItsFormAndAtMostSixtyARequest)
{
    const auto request =
        QuoteRequestFor(Codes({"sh600000", "", "SZ000001", "bj920118", "hk00700", "rt_hk00941", "hkHSI", "gb_aapl",
                               "gb_BRK.b", "xx123"}),
                        SecondService(), "http://qt.test/q=");
    ASSERT_EQ(request.urls.size(), 1u);
    EXPECT_EQ(request.urls[0], "http://qt.test/q=sh600000,sz000001,bj920118,r_hk00700,r_hk00941,r_hkHSI,usAAPL,usBRK.B");
    // Every code stays in the list, the one no service knows too: it shows as unanswered.
    EXPECT_EQ(request.codes.size(), 9u);
    EXPECT_EQ(request.codeLines, 10);

    LineList many;
    for (int i = 0; i < 125; ++i)
        many.Append("sh" + std::to_string(600000 + i));
    const auto split = QuoteRequestFor(many, SecondService(), "http://qt.test/q=");
    ASSERT_EQ(split.urls.size(), 3u);
    EXPECT_EQ(std::count(split.urls[0].begin(), split.urls[0].end(), ','), 59);
    EXPECT_EQ(std::count(split.urls[1].begin(), split.urls[1].end(), ','), 59);
    EXPECT_EQ(split.urls[2], "http://qt.test/q=sh600120,sh600121,sh600122,sh600123,sh600124");
    // The first service still takes the whole list in one request, as it always did.
    EXPECT_EQ(QuoteRequestFor(many, FirstService(), "http://hq.test/list=").urls.size(), 1u);
    EXPECT_EQ(QuoteRequestFor(Codes({"gb_AAPL", "hk00700"}), FirstService(), "http://hq.test/list=").url,
              "http://hq.test/list=gb_aapl,hk00700");
}

// A second-service line: the fields cut at '~', the name at 1, the price at 3, the previous close
// at 4, the open at 5, the date and time at 30, and more after it as the service writes them.
std::string TildeLine(const std::string& code, const std::string& name, const std::string& price,
                      const std::string& close, const std::string& stamp)
{
    std::string line = "v_" + code + "=\"1~" + name + "~600000~" + price + "~" + close + "~" + close;
    for (int field = 6; field < 30; ++field)
        line += "~" + std::to_string(field * 10);
    return line + "~" + stamp + "~0.08~0.77~10.52~10.31~\";";
}

struct TildeCase
{
    const char* name;
    std::string asked;   // as in the code list
    std::string line;
    std::string market;
    std::string key;     // the first service's key for the code
    std::string price;
    std::string tradeDate;
    std::string tradeTime;
    std::string text;
    friend void PrintTo(const TildeCase& c, std::ostream* os) { *os << c.name; }
};

class TildeLineTest : public testing::TestWithParam<TildeCase>
{
};

const std::string Pufa = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"; // GBK
const std::string Tencent = "\xCC\xDA\xD1\xB6\xBF\xD8\xB9\xC9";

TEST_P(TildeLineTest, ReadAsTheSameRecordUnderTheSameKey)
{
    const TildeCase& c = GetParam();
    PriceHistory history;
    const auto outcome = ApplyQuoteReply(history, c.line + "\n", '.', {c.asked}, SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.service, &SecondService());
    ASSERT_EQ(outcome.lines.size(), 1u);
    const QuoteLine& line = outcome.lines[0];
    EXPECT_EQ(line.code, c.asked);
    EXPECT_EQ(line.market->id, c.market);
    EXPECT_EQ(line.key, c.key);
    EXPECT_EQ(line.Text(Figure::Price), c.price);
    EXPECT_EQ(line.tradeDate, c.tradeDate);
    EXPECT_EQ(line.tradeTime, c.tradeTime);
    EXPECT_EQ(outcome.text, c.text);
    if (line.state == QuoteLine::State::Traded)
        EXPECT_EQ(history.Entries(), (std::vector<std::string>{c.price, c.key}));
    else
        EXPECT_TRUE(history.Entries().empty()); // no trade: nothing recorded
}

INSTANTIATE_TEST_SUITE_P(
    Markets, TildeLineTest,
    testing::Values(
        TildeCase{"Shanghai", "sh600000", TildeLine("sh600000", Pufa, "10.40", "10.00", "20261216101503"), "cn",
                  "hq_str_sh600000=\"" + Pufa, "10.40", "2026-12-16", "10:15:03", "4.00 | 10.40,\r\n"},
        // The real-time form answers a code asked as "hk00700" and as "rt_hk00700": each keeps its key.
        TildeCase{"HongKong", "hk00700", TildeLine("r_hk00700", Tencent, "402.400", "400.000", "2026/12/16 16:08:10"), "hk",
                  "hq_str_hk00700", "402.400", "2026-12-16", "16:08:10", "0.60 | 402.400,\r\n"},
        TildeCase{"HongKongRealTime", "rt_hk00700",
                  TildeLine("r_hk00700", Tencent, "402.400", "400.000", "2026/12/16 16:08:10"), "hk", "hq_str_rt_hk00700",
                  "402.400", "2026-12-16", "16:08:10", "0.60 | 402.400,\r\n"},
        TildeCase{"HongKongIndex", "hkHSI", TildeLine("r_hkHSI", "HSI", "19800.50", "20000.00", "2026/12/16 16:10:00"), "hk",
                  "hq_str_hkHSI", "19800.50", "2026-12-16", "16:10:00", "-1.00 | 19800.50,\r\n"},
        // New York's own date and time, a blank in the name.
        TildeCase{"UnitedStates", "gb_brk.b", TildeLine("usBRK.B", "\xB2\xAE\xBF\xCB B", "185.14", "187.41", "2026-07-15 16:00:01"),
                  "us", "hq_str_gb_brk.b", "185.14", "2026-07-15", "16:00:01", "-1.21 | 185.14,\r\n"},
        TildeCase{"ZeroPriceIsNoTrade", "sh600000", TildeLine("sh600000", Pufa, "0.00", "10.00", "20261216091003"), "cn",
                  "hq_str_sh600000=\"" + Pufa, "0.00", "2026-12-16", "09:10:03", "0.00 | 10.00,\r\n"},
        TildeCase{"BadDateGivesNoDate", "sh600000", TildeLine("sh600000", Pufa, "10.40", "10.00", "20261332101503"), "cn",
                  "hq_str_sh600000=\"" + Pufa, "10.40", "", "", "4.00 | 10.40,\r\n"},
        // Hong Kong dates come with dashes too, beside the slashed ones.
        TildeCase{"HongKongDateWithDashes", "hk00700",
                  TildeLine("r_hk00700", Tencent, "402.400", "400.000", "2026-12-16 16:08:10"), "hk", "hq_str_hk00700",
                  "402.400", "2026-12-16", "16:08:10", "0.60 | 402.400,\r\n"},
        TildeCase{"DateOfTheWrongFormGivesNoDate", "hk00700",
                  TildeLine("r_hk00700", Tencent, "402.400", "400.000", "16/12/2026 16:08:10"), "hk", "hq_str_hk00700",
                  "402.400", "", "", "0.60 | 402.400,\r\n"}),
    [](const testing::TestParamInfo<TildeCase>& info) { return info.param.name; });

TEST(SecondServiceReply, FaultsAreTheSameAsTheFirstServices)
{
    PriceHistory history;
    // A code the service does not know: it says so on a line of its own, naming no code. The code
    // left unanswered is that line's fault; the others are read.
    auto outcome = ApplyQuoteReply(history,
                                   TildeLine("sh600000", Pufa, "10.40", "10.00", "20261216101503") + "\nv_pv_none_match=\"1\";\n",
                                   '.', {"sh600000", "sh699999"}, SecondService());
    ASSERT_EQ(outcome.status, RefreshOutcome::Status::Updated);
    EXPECT_EQ(outcome.text, "4.00 | 10.40,\r\nsh699999 --\r\n");
    ASSERT_EQ(outcome.lines.size(), 2u);
    ASSERT_TRUE(outcome.lines[1].Faulty());
    EXPECT_EQ(outcome.lines[1].failure.kind, RefreshFailure::Kind::NoQuote);
    EXPECT_EQ(outcome.lines[1].failure.code, "sh699999");
    // Only that code asked: still the code's fault, not the service's.
    outcome = ApplyQuoteReply(history, "v_pv_none_match=\"1\";\n", '.', {"sh699999"}, SecondService());
    ASSERT_EQ(outcome.status, RefreshOutcome::Status::Updated);
    EXPECT_EQ(outcome.text, "sh699999 --\r\n");
    history = PriceHistory();
    // A short line, and an empty quote, are the line's faults; neither leaves a key behind, and a
    // reply of nothing else is rejected.
    outcome = ApplyQuoteReply(history, "v_sh600000=\"1~" + Pufa + "~600000~10.40\";\n", '.', {"sh600000"}, SecondService());
    EXPECT_EQ(outcome.status, RefreshOutcome::Status::ReplyRejected);
    EXPECT_EQ(outcome.failure.kind, RefreshFailure::Kind::TooFewFields);
    EXPECT_EQ(outcome.failure.line, 1);
    outcome = ApplyQuoteReply(history, "v_sz000001=\"\";\n", '.', {"sz000001"}, SecondService());
    ASSERT_EQ(outcome.status, RefreshOutcome::Status::Updated);
    ASSERT_TRUE(outcome.lines[0].Faulty());
    EXPECT_EQ(outcome.lines[0].failure.kind, RefreshFailure::Kind::NoQuote);
    EXPECT_EQ(outcome.lines[0].failure.code, "sz000001");
    EXPECT_TRUE(history.Entries().empty());
    // A reply of other text: no line of an asked code.
    outcome = ApplyQuoteReply(history, "<html>busy</html>\n", '.', {"sh600000"}, SecondService());
    EXPECT_EQ(outcome.failure.kind, RefreshFailure::Kind::NoAskedQuotes);
}

// Whichever service answers, a stock's prices go on in one group under one key, the first
// service's; one that words the name otherwise still finds the group it has.
TEST(SecondServiceReply, OneKeyPerStockAcrossTheServices)
{
    PriceHistory history;
    const std::string first = "var hq_str_sh600000=\"" + Pufa + ",10.10,10.00,10.20,10.30,10.00,10.19,10.20,100,1000.00,"
                              "100,10.19,100,10.18,100,10.17,100,10.16,100,10.15,100,10.20,100,10.21,100,10.22,100,10.23,"
                              "100,10.24,2026-12-16,10:15:03,00\";\n";
    ASSERT_TRUE(ApplyQuoteReply(history, first, '.', {"sh600000"}).Updated());
    auto outcome = ApplyQuoteReply(history, TildeLine("sh600000", Pufa, "10.40", "10.00", "20261216101603") + "\n", '.',
                                   {"sh600000"}, SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "4.00 | 10.40,10.20,\r\n");
    outcome = ApplyQuoteReply(history, TildeLine("sh600000", "XD" + Pufa, "10.50", "10.00", "20261216101703") + "\n", '.',
                              {"sh600000"}, SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "5.00 | 10.50,10.40,10.20,\r\n");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"10.20", "10.40", "10.50", "hq_str_sh600000=\"" + Pufa}));
    ASSERT_TRUE(ApplyQuoteReply(history, first, '.', {"sh600000"}).Updated());
    EXPECT_EQ(history.Entries().size(), 5u);
}

// Both ways: a stock first priced by the second service, later named otherwise by the first
// ("平安银行" and then "平安银行A"), keeps one trail, and so does a renamed stock.
TEST(SecondServiceReply, OneTrailWhicheverServiceNamedItFirst)
{
    PriceHistory history;
    const std::string pingan = "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0";
    ASSERT_TRUE(ApplyQuoteReply(history, TildeLine("sz000001", pingan, "11.00", "10.90", "20261216101603") + "\n", '.',
                                {"sz000001"}, SecondService())
                    .Updated());
    const auto outcome = ApplyQuoteReply(
        history, "var hq_str_sz000001=\"" + pingan + "A,11.0,10.90,11.10,11.2,10.8,0,0,0,0\";\n", '.', {"sz000001"});
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "1.83 | 11.10,11.00,\r\n");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"11.00", "11.10", "hq_str_sz000001=\"" + pingan}));
    // Another stock's key is never taken: the code is the whole variable.
    ASSERT_TRUE(ApplyQuoteReply(history, "var hq_str_sz000002=\"" + pingan + ",1,10.00,10.10,1\";\n", '.', {"sz000002"})
                    .Updated());
    EXPECT_EQ(history.Entries().size(), 5u);
}

TEST(SecondServiceReply, TradeDatesOfARejectedReply)
{
    const std::string body = TildeLine("hk00700", Tencent, "402.400", "400.000", "2026/12/16 16:08:10") + "\n"
        + TildeLine("sh600000", Pufa, "10.40", "10.00", "20261215150003") + "\n";
    EXPECT_EQ(TradeDatesIn(body, SecondService()),
              (std::vector<MarketDate>{{"2026-12-16", MarketOfCode("hk00700")}, {"2026-12-15", &ChinaMarket()}}));
}

// A code written in capitals is asked of the second service in its form, and its line is read
// as the code listed.
TEST(SecondServiceReply, ACodeInCapitalsIsAskedInTheServicesForm)
{
    const QuoteRequest request = QuoteRequestFor(Codes({"RT_HK00700", "GB_AAPL"}), SecondService(), "http://q.test/q=");
    EXPECT_EQ(request.url, "http://q.test/q=r_hk00700,usAAPL");
    PriceHistory history;
    const auto outcome = ApplyQuoteReply(
        history, TildeLine("r_hk00700", Tencent, "402.400", "400.000", "2026/12/16 16:08:10") + "\n", '.', {"RT_HK00700"},
        SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "0.60 | 402.400,\r\n");
}

// A name with a blank: the first service's key ends at the blank, and so does the key the second
// service's line is kept under, so one trail goes on whichever answers; the name shows whole.
TEST(SecondServiceReply, ANameWithABlankKeepsOneTrail)
{
    const std::string vanke = "\xCD\xF2 \xBF\xC6\xA3\xC1";
    PriceHistory history;
    auto outcome = ApplyQuoteReply(history, TildeLine("sz000002", vanke, "8.10", "8.00", "20261216101603") + "\n", '.',
                                   {"sz000002"}, SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    // (The blank shifts the first service's tokens by one, as it always has: 8.00 is read as the price.)
    outcome = ApplyQuoteReply(history, "var hq_str_sz000002=\"" + vanke + ",8.0,8.00,8.20,8.3,7.9,0,0\";\n", '.', {"sz000002"});
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "0.00 | 8.00,8.10,\r\n");
    EXPECT_EQ(history.Count(), 3);
    EXPECT_EQ(outcome.lines[0].name, vanke); // blanks and all
}

// A Hong Kong or US stock new to a history of others, priced by the second service: a key of its
// own, and only its own prices.
TEST(SecondServiceReply, ANewStockOfAnotherMarketGetsItsOwnKey)
{
    PriceHistory history;
    for (const char* entry : {"10.10", "10.20", "hq_str_sh600000=\"X"})
        history.Append(entry);
    const auto outcome = ApplyQuoteReply(
        history,
        TildeLine("r_hk00700", Tencent, "402.400", "400.000", "2026/12/16 16:08:10") + "\n"
            + TildeLine("usAAPL", "Apple", "201.50", "200.00", "2026-12-16 16:00:00") + "\n",
        '.', {"hk00700", "gb_aapl"}, SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "0.60 | 402.400,\r\n0.75 | 201.50,\r\n");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"10.10", "10.20", "hq_str_sh600000=\"X", "402.400",
                                                           "hq_str_hk00700", "201.50", "hq_str_gb_aapl"}));
}

// A US class letter listed after '$': the recorded prices are found under the stock's key, with
// '.', as the refreshes keep it.
TEST(RecordedLines, AClassLetterListedWithADollarFindsItsTrail)
{
    PriceHistory history;
    for (const char* entry : {"401.50", "402.00", "hq_str_gb_brk.b"})
        history.Append(entry);
    const auto lines = RecordedLines(history, {"gb_brk$b", "GB_BRK.B"}, '.');
    ASSERT_EQ(lines.size(), 2u);
    for (const QuoteLine& line : lines)
        EXPECT_EQ(line.shown, (std::vector<std::string>{"402.00", "401.50"})) << line.code;
}

} // namespace
