#include "engine/DataFiles.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteReader.h"
#include "engine/QuoteRefresh.h"
#include "engine/QuoteService.h"
#include "engine/Text.h"
#include "net/HttpClient.h"
#include "quote-sim/QuoteSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>


using namespace varnex;

namespace {

// "<digits>.<decimals digits>", with a leading "-" when allowed.
bool IsFixed(std::string_view text, size_t decimals, bool signAllowed = false)
{
    if (signAllowed && !text.empty() && text[0] == '-')
        text.remove_prefix(1);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || text.size() - dot - 1 != decimals)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// "<percent> | <price>,<price>,...," with `prices` prices of three decimals.
bool IsTickerLine(const std::string& line, size_t prices)
{
    const auto bar = line.find(" | ");
    if (bar == std::string::npos || !IsFixed(std::string_view(line).substr(0, bar), 2, true))
        return false;
    std::string_view rest = std::string_view(line).substr(bar + 3);
    for (size_t i = 0; i < prices; ++i) {
        const auto comma = rest.find(',');
        if (comma == std::string_view::npos || !IsFixed(rest.substr(0, comma), 3))
            return false;
        rest.remove_prefix(comma + 1);
    }
    return rest.empty();
}

class QuoteSimTest : public testing::Test
{
protected:
    tools::QuoteSimulator simulator{42};
    tools::LoopbackServer server{[this](const tools::LoopbackRequest& r) { return simulator.Handle(r); }};
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server.Port()) + "/list="; }
};

TEST_F(QuoteSimTest, AnswersOneWellFormedLinePerCode)
{
    net::HttpClient client;
    const auto lines = engine::SplitLines(client.Get(Base() + "sh000001,sz399001,sh60000,xx123456"));
    ASSERT_EQ(lines.size(), 4u);
    const auto tokens = engine::SplitQuoteLine(lines[0]);
    ASSERT_GE(tokens.size(), 6u);
    EXPECT_EQ(tokens[0], "var");
    EXPECT_EQ(tokens[1], "quote_sh000001=\"\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD");
    EXPECT_EQ(tokens[3], "3304.700");
    EXPECT_TRUE(IsFixed(tokens[4], 3)) << tokens[4];
    EXPECT_EQ(engine::SplitQuoteLine(lines[1])[1], "quote_sz399001=\"\xC9\xEE\xD6\xA4\xB3\xC9\xD6\xB8");
    EXPECT_EQ(lines[2], "var quote_sh60000=\"\";");
    EXPECT_EQ(lines[3], "var quote_xx123456=\"\";");
}

TEST_F(QuoteSimTest, PricesMoveAndStayWithinTheDailyLimit)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const auto tokens = engine::SplitQuoteLine(simulator.QuoteLines("sh600000"));
        const double close = std::stod(tokens[3]);
        const double price = std::stod(tokens[4]);
        EXPECT_LE(std::abs(price - close), close * 0.1 + 0.01);
        seen.insert(tokens[4]);
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(QuoteSimTest, RefreshThroughTheRealClientFillsHistoryAndText)
{
    net::HttpClient client;
    engine::PriceHistory history;
    const std::string url = engine::QuoteRequestFor(engine::DefaultCodeList(), engine::FirstService(), Base()).url;
    std::string text;
    for (int i = 0; i < 3; ++i) {
        const auto outcome = engine::ApplyQuoteReply(history, client.Get(url), '.');
        ASSERT_TRUE(outcome.Updated()) << outcome.reason;
        text = outcome.text;
    }
    EXPECT_EQ(history.Count(), 8);
    const auto lines = engine::SplitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_TRUE(IsTickerLine(line, 3)) << line;
}

} // namespace

namespace {

TEST_F(QuoteSimTest, ReplaysAScriptedPathPerCode)
{
    simulator.ReplayPaths("# a path\nsh600000 10.00 10.40 10.52\n\nsz000001 10 9.6\n");
    std::vector<std::string> prices;
    for (int i = 0; i < 4; ++i) {
        const auto line = simulator.QuoteLines("sh600000");
        const auto tokens = engine::SplitQuoteLine(line);
        EXPECT_EQ(tokens[3], "10.00");
        prices.push_back(tokens[4]);
    }
    EXPECT_EQ(prices, (std::vector<std::string>{"10.40", "10.52", "10.52", "10.52"}));
    const auto both = engine::SplitLines(simulator.QuoteLines("sz000001,sh600519"));
    EXPECT_EQ(engine::SplitQuoteLine(both[0])[4], "9.60");
    EXPECT_NE(engine::SplitQuoteLine(both[1])[3], "10.00"); // no path: the walk from its own close
}

// As the real service: the Referer it demands, its 33-field lines, no price before the auction
// ends or for a suspended stock.
TEST_F(QuoteSimTest, StrictModeAnswersAsTheService)
{
    simulator.SetStrict(true);
    simulator.Suspend("sz000001");
    std::time_t now = 1797387000; // 2026-12-16 10:10 China time
    simulator.SetClock([&now] { return now; });
    const std::string url = Base() + "sh600000,sz000001,xx1";
    try {
        net::HttpClient().Get(url);
        ADD_FAILURE() << "a request without the Referer was answered";
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.Status(), 403);
    }
    EXPECT_EQ(server.Requests().size(), 1u);

    std::vector<net::HostHeader> headers;
    for (const auto& header : engine::QuoteServiceHeaders)
        headers.push_back({"127.0.0.1", std::string(header.line)});
    net::HttpClient client({}, headers);
    const auto lines = engine::SplitLines(client.Get(url));
    ASSERT_EQ(lines.size(), 3u);
    const auto tokens = engine::SplitQuoteLine(lines[0]);
    ASSERT_EQ(tokens.size(), 34u); // "var", then the key with field 0, then fields 1 to 32
    EXPECT_EQ(tokens[1], "hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0");
    EXPECT_EQ(tokens[3], "7.83");
    EXPECT_NE(tokens[4], "0.000");
    EXPECT_EQ(tokens[31], "2026-12-16");
    EXPECT_EQ(tokens[32], "10:10:00");
    EXPECT_EQ(tokens[33], "00\";");
    EXPECT_EQ(lines[2], "var hq_str_xx1=\"\";");

    // The suspended stock: price, open, high, low and bids zero; the ticker records nothing for it.
    const auto suspended = engine::SplitQuoteLine(lines[1]);
    ASSERT_EQ(suspended.size(), 34u);
    for (size_t field : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 12u})
        EXPECT_EQ(std::stod(suspended[field + 1]), 0) << field;
    engine::PriceHistory history;
    const auto outcome = engine::ApplyQuoteReply(history, lines[1], '.');
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    EXPECT_EQ(outcome.text, "0.00 | 11.02,\r\n");
    EXPECT_EQ(history.Count(), 0);

    // 09:24 China time: the auction has not ended, and no stock has a price.
    now = 1797387000 - 46 * 60;
    const auto early = engine::SplitQuoteLine(engine::SplitLines(client.Get(Base() + "sh600000"))[0]);
    EXPECT_EQ(early[5], "0.000");
    EXPECT_EQ(early[32], "09:24:00");
}

TEST_F(QuoteSimTest, APathLineThatDoesNotReadIsNamed)
{
    for (const char* bad : {"sh600000", "sh600000 10", "sh600000 10 x", "sh60000 10 11", "sh600000 -1 2"})
        EXPECT_THROW(simulator.ReplayPaths(std::string("# fine\n") + bad), std::invalid_argument) << bad;
}

} // namespace

// Both layouts through the real client: the same stocks at the same prices, read by the engine
// into records under the same keys; and either path made to fail on purpose.
TEST_F(QuoteSimTest, BothServicesGiveTheSamePricesAndFailOnPurpose)
{
    simulator.SetStrict(true);
    simulator.ReplayPaths("sh600000 10.00 10.40\nhk00700 400 402.4\ngb_aapl 190 191.5\n");
    simulator.SetClock([] { return std::time_t(1797388200); }); // a Wednesday, 10:30 in China
    net::HttpClient client({}, {{"127.0.0.1", std::string(engine::QuoteServiceHeaders[0].line)}});
    const std::string port = std::to_string(server.Port());
    engine::PriceHistory first;
    engine::PriceHistory second;
    const auto listed = engine::ApplyQuoteReply(first, client.Get("http://127.0.0.1:" + port + "/list=sh600000,hk00700,gb_aapl"),
                                                '.', {"sh600000", "hk00700", "gb_aapl"});
    ASSERT_TRUE(listed.Updated()) << listed.reason;
    simulator.ReplayPaths("sh600000 10.00 10.40\nhk00700 400 402.4\ngb_aapl 190 191.5\n");
    const auto tilde = engine::ApplyQuoteReply(
        second, client.Get("http://127.0.0.1:" + port + "/q=sh600000,r_hk00700,usAAPL"), '.',
        {"sh600000", "hk00700", "gb_aapl"}, engine::SecondService());
    ASSERT_TRUE(tilde.Updated()) << tilde.reason;
    EXPECT_EQ(tilde.text, listed.text);
    EXPECT_EQ(second.Entries(), first.Entries());
    // A code of no market: the service says it knows no such code, and that code's line alone
    // shows it.
    const auto unknown = engine::ApplyQuoteReply(second, client.Get("http://127.0.0.1:" + port + "/q=sh600000,sz123"), '.',
                                                 {"sh600000", "sz123"}, engine::SecondService());
    ASSERT_TRUE(unknown.Updated()) << unknown.reason;
    ASSERT_EQ(unknown.lines.size(), 2u);
    EXPECT_FALSE(unknown.lines[0].Faulty());
    ASSERT_TRUE(unknown.lines[1].Faulty());
    EXPECT_EQ(unknown.lines[1].failure.kind, engine::RefreshFailure::Kind::NoQuote);
    EXPECT_EQ(unknown.lines[1].failure.code, "sz123");

    simulator.SetFailure("/q=", tools::QuoteSimulator::Failure::Forbidden);
    EXPECT_THROW(client.Get("http://127.0.0.1:" + port + "/q=sh600000"), net::HttpError);
    EXPECT_NO_THROW(client.Get("http://127.0.0.1:" + port + "/list=sh600000"));
    simulator.SetFailure("/list=", tools::QuoteSimulator::Failure::Garbage);
    EXPECT_EQ(engine::ApplyQuoteReply(first, client.Get("http://127.0.0.1:" + port + "/list=sh600000"), '.', {"sh600000"})
                  .failure.kind,
              engine::RefreshFailure::Kind::NoAskedQuotes);
}

namespace {

// A Wednesday in China, 10:30 (the evening before in New York, 21:30 EST); the same day at 17:00
// (04:00 in New York, as its early trading opens); a Wednesday in July, 10:30 (22:30 EDT before).
constexpr std::time_t WinterMorning = 1797388200; // 2026-12-16 02:30 UTC
constexpr std::time_t WinterEvening = 1797411600; // 2026-12-16 09:00 UTC
constexpr std::time_t SummerMorning = 1784082600; // 2026-07-15 02:30 UTC

// The fields of a reply line's quoted value, cut at the separator alone; none for an empty value.
std::vector<std::string> ValueFields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    const size_t open = line.find("=\"");
    const size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open + 2)
        return fields;
    const std::string value = line.substr(open + 2, close - open - 2);
    for (size_t start = 0;;) {
        const size_t cut = value.find(separator, start);
        fields.push_back(value.substr(start, cut - start));
        if (cut == std::string::npos)
            return fields;
        start = cut + 1;
    }
}

// One line of the first service: the code as the list holds it and as it is asked, the clock, the
// fields the line must have, and the date and time on the market's clock the ticker reads from it.
struct ListedCase
{
    const char* name;
    const char* listCode;
    const char* asked;
    std::time_t clock;
    size_t fieldCount;
    std::vector<std::pair<size_t, std::string>> fields;
    std::string tradeDate;
    std::string tradeTime;
};

} // namespace

// Every market's line as the service writes it, and the ticker reading from it the trade's date
// and time on that market's own clock.
TEST_F(QuoteSimTest, ListedLinesHaveEachMarketsLayout)
{
    const std::vector<ListedCase> cases = {
        {"ShanghaiInTheSession", "sh600000", "sh600000", WinterMorning, 33,
         {{0, "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"}, {2, "7.83"}, {30, "2026-12-16"}, {31, "10:30:00"}, {32, "00"}},
         "2026-12-16", "10:30:00"},
        // After 15:00 one field more, empty.
        {"BeijingAfterTheClose", "bj920118", "bj920118", WinterEvening, 34,
         {{2, "12.34"}, {30, "2026-12-16"}, {31, "17:00:00"}, {32, "00"}, {33, ""}}, "2026-12-16", "17:00:00"},
        {"HongKong", "hk00941", "hk00941", WinterMorning, 19,
         {{0, "CHINA MOBILE"}, {1, "\xD6\xD0\xB9\xFA\xD2\xC6\xB6\xAF"}, {3, "80.000"}, {17, "2026/12/16"}, {18, "10:30"}},
         "2026-12-16", "10:30:00"},
        // The real-time form: dashes, and seconds; its last trade before its close at 16:00.
        {"HongKongRealTimeAfterItsClose", "rt_hk00700", "rt_hk00700", WinterEvening, 19,
         {{0, "TENCENT"}, {3, "400.000"}, {17, "2026-12-16"}, {18, "15:59:59"}}, "2026-12-16", "15:59:59"},
        {"HongKongIndexRealTime", "rt_hkHSI", "rt_hkHSI", WinterMorning, 19,
         {{0, "HSI"}, {1, "\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD"}, {3, "20000.000"}, {17, "2026-12-16"}, {18, "10:30:00"}},
         "2026-12-16", "10:30:00"},
        // Dated in China; the session's close and the evening's last trade worded in New York's.
        {"UnitedStatesInWinter", "gb_aapl", "gb_aapl", WinterMorning, 36,
         {{0, "\xC6\xBB\xB9\xFB"}, {3, "2026-12-16 04:59:59"}, {24, "Dec 15 07:59PM EST"}, {25, "Dec 15 04:00PM EST"},
          {26, "190.0000"}},
         "2026-12-15", "15:59:59"},
        {"UnitedStatesAsItsMorningOpens", "gb_aapl", "gb_aapl", WinterEvening, 36,
         {{3, "2026-12-16 04:59:59"}, {24, "Dec 16 04:00AM EST"}, {25, "Dec 15 04:00PM EST"}}, "2026-12-15", "15:59:59"},
        {"ClassLetterInSummer", "gb_brk.b", "gb_brk$b", SummerMorning, 36,
         {{3, "2026-07-15 03:59:59"}, {24, "Jul 14 07:59PM EDT"}, {25, "Jul 14 04:00PM EDT"}, {26, "400.0000"}},
         "2026-07-14", "15:59:59"},
    };
    // The same fields either way; only the variable's name tells the modes apart.
    for (const bool strict : {true, false}) {
        for (const ListedCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (strict ? ", strict" : ""));
            simulator.SetStrict(strict);
            simulator.SetClock([&c] { return c.clock; });
            const std::string body = simulator.QuoteLines(c.asked);
            const auto lines = engine::SplitLines(body);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].substr(0, lines[0].find('=')), (strict ? "var hq_str_" : "var quote_") + std::string(c.asked));
            const auto fields = ValueFields(lines[0], ',');
            ASSERT_EQ(fields.size(), c.fieldCount) << lines[0];
            for (const auto& [index, text] : c.fields)
                EXPECT_EQ(fields[index], text) << "field " << index;

            engine::PriceHistory history;
            const auto outcome = engine::ApplyQuoteReply(history, body, '.', {c.listCode});
            ASSERT_TRUE(outcome.Updated()) << outcome.reason;
            ASSERT_EQ(outcome.lines.size(), 1u);
            EXPECT_TRUE(outcome.lines[0].Traded());
            EXPECT_EQ(outcome.lines[0].tradeDate, c.tradeDate);
            EXPECT_EQ(outcome.lines[0].tradeTime, c.tradeTime);
        }
    }
}

// A code the service has no stock for: an empty quote, or for a US symbol the placeholder row,
// which the ticker takes for an unknown code and records nothing of.
TEST_F(QuoteSimTest, CodesTheServiceDoesNotKnow)
{
    simulator.SetStrict(true);
    simulator.SetClock([] { return WinterMorning; });
    const std::vector<std::pair<std::string, std::string>> answers = {
        {"sz000000", "var hq_str_sz000000=\"\";"},
        {"hk00000", "var hq_str_hk00000=\"\";"},
        {"hkhsi", "var hq_str_hkhsi=\"\";"},           // an index name is in capitals
        {"gb_brk.b", "var hq_str_gb_brk.b=\"\";"},     // a class letter goes after '$'
        {"gb_zzzz", "var hq_str_gb_zzzz=\"ZZZZ,1.0000,0.00,2026-05-30 09:30:13,0.0000,0.0000,0.0000,0.0000,0.0000,"
                    "0.0000,0,0,0,0.00,--,0.00,0.00,0.00,0.00,0,0,0.0000,0.00,0.00,,May 30 09:30AM EDT,0.0000,0,0,"
                    "2026,0,0.0000,0.0000,0.0000,0.0000,0.0000\";"},
    };
    for (const auto& [code, line] : answers)
        EXPECT_EQ(engine::SplitLines(simulator.QuoteLines(code)), std::vector<std::string>{line}) << code;
    const auto other = ValueFields(simulator.QuoteLines("gb_zzab"), ',');
    ASSERT_EQ(other.size(), 36u);
    EXPECT_EQ(other[0], "ZZAB");
    EXPECT_EQ(other[26], "0.0000");

    engine::PriceHistory history;
    const auto outcome = engine::ApplyQuoteReply(history, simulator.QuoteLines("sh600000,gb_zzab,sz000000"), '.',
                                                 {"sh600000", "gb_zzab", "sz000000"});
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    ASSERT_EQ(outcome.lines.size(), 3u);
    EXPECT_TRUE(outcome.lines[0].Traded());
    for (size_t i : {1u, 2u}) {
        ASSERT_TRUE(outcome.lines[i].Faulty()) << i;
        EXPECT_EQ(outcome.lines[i].failure.kind, engine::RefreshFailure::Kind::NoQuote) << i;
    }
    EXPECT_EQ(history.Count(), 2); // sh600000's key and price
}

namespace {

// One line of the second service, asked in its form, and what the ticker makes of it.
struct TildeCase
{
    const char* name;
    const char* listCode;
    const char* asked;
    std::time_t clock;
    size_t fieldCount;
    std::vector<std::pair<size_t, std::string>> fields;
    std::string tradeDate;
    engine::QuoteLine::State state = engine::QuoteLine::State::Traded;
};

} // namespace

TEST_F(QuoteSimTest, TildeLinesHaveEachMarketsLayoutAndStatus)
{
    using State = engine::QuoteLine::State;
    const std::vector<TildeCase> cases = {
        {"Shanghai", "sh600000", "sh600000", WinterMorning, 88,
         {{1, "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"}, {2, "600000"}, {4, "7.83"}, {30, "20261216103000"}, {40, ""}},
         "2026-12-16"},
        {"HongKong", "hk00700", "r_hk00700", WinterMorning, 78, {{2, "00700"}, {4, "400.000"}, {30, "2026/12/16 10:30:00"}, {40, ""}},
         "2026-12-16"},
        {"HongKongIndexAfterItsClose", "hkHSI", "r_hkHSI", WinterEvening, 78,
         {{1, "\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD"}, {30, "2026/12/16 15:59:59"}}, "2026-12-16"},
        // On New York's clock, unlike the first service's lines.
        {"UnitedStates", "gb_aapl", "usAAPL", WinterMorning, 73, {{1, "\xC6\xBB\xB9\xFB"}, {30, "2026-12-15 15:59:59"}},
         "2026-12-15"},
        {"ClassLetterInSummer", "gb_brk.b", "usBRK.B", SummerMorning, 73, {{4, "400.0000"}, {30, "2026-07-14 15:59:59"}},
         "2026-07-14"},
        // At its previous close, nothing traded.
        {"Suspended", "sz000001", "sz000001", WinterMorning, 88, {{3, "11.02"}, {4, "11.02"}, {6, "0"}, {40, "S"}}, "2026-12-16",
         State::Suspended},
        {"Delisted", "sh601299", "sh601299", WinterMorning, 88, {{3, "6.28"}, {6, "0"}, {40, "D"}}, "2026-12-16",
         State::Delisted},
    };
    simulator.SetStrict(true);
    simulator.Suspend("sz000001");
    for (const TildeCase& c : cases) {
        SCOPED_TRACE(c.name);
        simulator.SetClock([&c] { return c.clock; });
        const std::string body = simulator.TildeLines(c.asked);
        const auto lines = engine::SplitLines(body);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, lines[0].find('=')), std::string("v_") + c.asked);
        const auto fields = ValueFields(lines[0], '~');
        ASSERT_EQ(fields.size(), c.fieldCount) << lines[0];
        for (const auto& [index, text] : c.fields)
            EXPECT_EQ(fields[index], text) << "field " << index;

        engine::PriceHistory history;
        const auto outcome = engine::ApplyQuoteReply(history, body, '.', {c.listCode}, engine::SecondService());
        ASSERT_TRUE(outcome.Updated()) << outcome.reason;
        ASSERT_EQ(outcome.lines.size(), 1u);
        EXPECT_EQ(outcome.lines[0].tradeDate, c.tradeDate);
        EXPECT_EQ(outcome.lines[0].state, c.state);
        // A stock that does not trade records nothing.
        EXPECT_EQ(outcome.lines[0].Traded(), c.state == State::Traded);
        EXPECT_EQ(history.Count() > 0, c.state == State::Traded);
    }
    // Codes it does not know; Hong Kong's index names in their own case only.
    for (const char* unknown : {"r_hkhsi", "usZZZZ", "sz000000", "xx1"})
        EXPECT_EQ(simulator.TildeLines(unknown), "v_pv_none_match=\"1\";\n") << unknown;
}

// Strict, the second service refuses a request of more than 60 codes.
TEST_F(QuoteSimTest, TheSecondServiceTakesSixtyCodesARequest)
{
    simulator.SetStrict(true);
    const auto request = [this](int count) {
        std::string codes;
        for (int i = 0; i < count; ++i)
            codes += (i ? "," : "") + std::string("sh6001") + (i < 10 ? "0" : "") + std::to_string(i);
        return net::HttpClient().Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/q=" + codes);
    };
    EXPECT_EQ(engine::SplitLines(request(60)).size(), 60u);
    try {
        request(61);
        ADD_FAILURE() << "61 codes were answered";
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.Status(), 400);
    }
}

namespace {

// The simulator's funds through the program's own request and readers, at three times of the week:
// the NAV of the last weekday and the day's estimate in the morning, the day's NAV in the evening,
// Friday's NAV and no estimate on Saturday; a money-market fund and an unknown one beside them.
struct FundTime
{
    const char* name;
    std::time_t clock;
    const char* navDate;
    const char* estimateDate; // empty: none
};

class SimulatedFunds : public testing::TestWithParam<FundTime>
{
};

TEST_P(SimulatedFunds, BothServicesServeTheFundForms)
{
    tools::QuoteSimulator simulator(7);
    const FundTime& c = GetParam();
    simulator.SetClock([&c] { return c.clock; });
    const engine::LineList list({"of110022", "of000198", "of000000"});
    for (const engine::QuoteService* service : {&engine::FirstService(), &engine::SecondService()}) {
        const engine::QuoteRequest request = engine::QuoteRequestFor(list, *service, "http://sim/x=");
        const std::string asked = request.url.substr(std::string("http://sim/x=").size());
        const std::string body = service == &engine::FirstService() ? simulator.QuoteLines(asked) : simulator.TildeLines(asked);
        engine::PriceHistory history;
        const auto outcome = engine::ApplyQuoteReply(history, body, '.', request.codes, *service);
        ASSERT_TRUE(outcome.Updated()) << service->id << ": " << outcome.reason;
        ASSERT_EQ(outcome.lines.size(), 3u) << service->id;
        const engine::QuoteLine& fund = outcome.lines[0];
        ASSERT_TRUE(fund.fund) << service->id;
        EXPECT_EQ(fund.fund->navDate, c.navDate) << service->id;
        EXPECT_FALSE(fund.percent.empty()) << service->id;
        EXPECT_EQ(fund.shown.size(), 1u) << service->id;
        EXPECT_EQ(history.Entries().size(), 2u) << service->id; // one NAV, its key
        if (service == &engine::FirstService()) {
            EXPECT_EQ(fund.fund->estimateDate, c.estimateDate);
            ASSERT_TRUE(outcome.lines[1].fund);
            EXPECT_TRUE(outcome.lines[1].fund->moneyMarket);
            EXPECT_TRUE(outcome.lines[1].fund->yield.exact);
        }
        EXPECT_TRUE(outcome.lines[2].Faulty()) << service->id;
        EXPECT_EQ(outcome.lines[2].failure.kind, engine::RefreshFailure::Kind::NoQuote) << service->id;
    }
}

INSTANTIATE_TEST_SUITE_P(Week, SimulatedFunds,
                         testing::Values(FundTime{"WednesdayMorning", 1797388200, "2026-12-15", "2026-12-16"},
                                         FundTime{"WednesdayEvening", 1797426000, "2026-12-16", ""},
                                         FundTime{"Saturday", 1797647400, "2026-12-18", ""}),
                         [](const testing::TestParamInfo<FundTime>& info) { return std::string(info.param.name); });

} // namespace
