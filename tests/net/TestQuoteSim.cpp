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
    const std::string url = engine::QuoteRequestFor(engine::DefaultCodeList(), Base()).url;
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
    const std::vector<std::string> codes{"sh600000", "hk00700", "gb_aapl", "sz123"};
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
    // A code of no market: the service says it knows no such code.
    const auto unknown = engine::ApplyQuoteReply(second, client.Get("http://127.0.0.1:" + port + "/q=sh600000,sz123"), '.',
                                                 codes, engine::SecondService());
    EXPECT_EQ(unknown.failure.kind, engine::RefreshFailure::Kind::NoQuote);

    simulator.SetFailure("/q=", tools::QuoteSimulator::Failure::Forbidden);
    EXPECT_THROW(client.Get("http://127.0.0.1:" + port + "/q=sh600000"), net::HttpError);
    EXPECT_NO_THROW(client.Get("http://127.0.0.1:" + port + "/list=sh600000"));
    simulator.SetFailure("/list=", tools::QuoteSimulator::Failure::Garbage);
    EXPECT_EQ(engine::ApplyQuoteReply(first, client.Get("http://127.0.0.1:" + port + "/list=sh600000"), '.', {"sh600000"})
                  .failure.kind,
              engine::RefreshFailure::Kind::NoAskedQuotes);
}
