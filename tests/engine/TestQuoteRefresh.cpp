#include "TempDir.h"

#include "engine/DataFiles.h"
#include "engine/Errors.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteReader.h"
#include "engine/QuoteRefresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>


using namespace varnex::engine;
using varnex::testing::TempDir;

namespace {

constexpr std::string_view BaseUrl = "http://quotes.test/list=";

// One refresh as the program makes it: the request for the code list, the GET, the reply applied.
struct RefreshResult
{
    QuoteRequest request;
    RefreshOutcome outcome;
};

RefreshResult RefreshOnce(PriceHistory& history, const LineList& codes,
                          const std::function<std::string(const std::string&)>& get)
{
    RefreshResult result{QuoteRequestFor(codes, FirstService(), BaseUrl), {}};
    if (result.request.url.empty())
        return result;
    std::string body;
    try {
        body = get(result.request.url);
    } catch (const std::exception& e) {
        result.outcome = RefreshOutcome::RequestFailed(e.what());
        return result;
    }
    result.outcome = ApplyQuoteReply(history, body, '.');
    return result;
}

// What a window would show after each refresh, applied from the refresh's result.
struct ShownTicker
{
    void Take(const RefreshResult& result)
    {
        codeLines = result.request.codeLines;
        outcome = result.outcome;
        if (outcome.Updated()) {
            text = outcome.text;
            ++shows;
        }
    }

    long long codeLines = -1; // sizes the window
    std::string text = "OLD";
    int shows = 0;
    RefreshOutcome outcome;
};

// One quote line in the service's shape: var quote_<code>="<name>,<open>,<close>,<price>,<high>,<low>";
std::string Quote(const std::string& code, const std::string& close, const std::string& price,
                  const std::string& name = "\xC9\xCF\xD6\xA4")
{
    return "var quote_" + code + "=\"" + name + ",1.000," + close + "," + price + ",1.100,0.900,0,0\";\n";
}

std::string Key(const std::string& code, const std::string& name = "\xC9\xCF\xD6\xA4")
{
    return "quote_" + code + "=\"" + name;
}

class RefreshFixture : public testing::Test
{
protected:
    void Refresh(std::string body)
    {
        replies.push_back(std::move(body));
        Run();
    }
    void Run()
    {
        const auto get = [this](const std::string& url) -> std::string {
            urls.push_back(url);
            if (replies.empty())
                throw std::runtime_error("connection refused");
            std::string body = replies.front();
            replies.erase(replies.begin());
            return body;
        };
        window.Take(RefreshOnce(history, files.LoadCodeList(), get));
    }
    std::vector<std::string> HistoryLines() const { return history.Entries(); }

    TempDir dir;
    DataFiles files{dir.Path()};
    PriceHistory history;
    ShownTicker window;
    std::vector<std::string> replies;
    std::vector<std::string> urls;
};

TEST_F(RefreshFixture, CodeListDecidesHeightAndRequest)
{
    Run();  // no code.txt: the two default codes
    EXPECT_EQ(urls, (std::vector<std::string>{"http://quotes.test/list=sh000001,sz399001"}));
    EXPECT_EQ(window.codeLines, 2);

    dir.Write("code.txt", "");
    Run();
    EXPECT_EQ(window.codeLines, 0);
    EXPECT_EQ(urls.size(), 1u);  // nothing to ask for: no request
    EXPECT_EQ(window.outcome.status, RefreshOutcome::Status::NoCodes);
    EXPECT_EQ(window.text, "OLD");

    dir.Write("code.txt", " \tsh600000 \r\n\r\n");
    Run();
    EXPECT_EQ(window.codeLines, 2);
    EXPECT_EQ(urls.back(), "http://quotes.test/list=sh600000");

    dir.Write("code.txt", "sh600000\n\nsz000001\n  \nsh601299");
    Run();
    EXPECT_EQ(urls.back(), "http://quotes.test/list=sh600000,sz000001,sh601299");
    EXPECT_EQ(window.codeLines, 5);

    // A list written with a Chinese input method: the codes its full-width forms stand for.
    dir.Write("code.txt", "\xEF\xBD\x93\xEF\xBD\x88\xEF\xBC\x96\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x93\xEF\xBC\x91\xEF\xBC\x98\n\xE3\x80\x80\xEF\xBD\x87\xEF\xBD\x82\xEF\xBC\xBF\xEF\xBC\xA1\xEF\xBC\xA1\xEF\xBC\xB0\xEF\xBC\xAC\xE3\x80\x80");
    Run();
    EXPECT_EQ(urls.back(), "http://quotes.test/list=sh601318,gb_aapl");
}

TEST_F(RefreshFixture, NewStockShowsPercentAndOnePrice)
{
    Refresh(Quote("sh600000", "10.400", "10.530"));
    EXPECT_EQ(window.text, "1.25 | 10.530,\r\n");
    EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"10.530", Key("sh600000")}));
}

// One record per line of text, for whoever must not read the text back (colours, alerts, charts).
TEST(QuoteLines, EachLineOfTextHasItsRecord)
{
    PriceHistory history;
    history.Append("9.90");
    history.Append("not a price");
    history.Append("10.000");
    history.Append(Key("sh600000"));
    const auto outcome = ApplyQuoteReply(history,
                                         Quote("sh600000", "10.400", "10.530") + "\n" + Quote("sz000001", "3.000", "3.0001"),
                                         '.');
    ASSERT_TRUE(outcome.Updated());
    EXPECT_EQ(outcome.text, "1.25 | 10.530,10.000,\r\n0.00 | 3.0001,\r\n");
    ASSERT_EQ(outcome.lines.size(), 2u);
    const QuoteLine& up = outcome.lines[0];
    EXPECT_EQ(up.key, Key("sh600000"));
    EXPECT_EQ(up.Text(Figure::PreviousClose), "10.400");
    EXPECT_EQ(up.Text(Figure::Price), "10.530");
    EXPECT_EQ(up.percent, "1.25");
    EXPECT_EQ(up.direction, 1);
    EXPECT_EQ(up.shown, (std::vector<std::string>{"10.530", "10.000"})); // a non-price ends the run
    // A change that rounds to 0.00 has no direction, as shown.
    EXPECT_EQ(outcome.lines[1].percent, "0.00");
    EXPECT_EQ(outcome.lines[1].direction, 0);

    const auto down = ApplyQuoteReply(history, Quote("sh600000", "10.400", "10.000"), '.');
    ASSERT_EQ(down.lines.size(), 1u);
    EXPECT_EQ(down.lines[0].direction, -1);
    // A change shown as 0.09 has a direction: a 9 is a digit that is not zero.
    const auto small = ApplyQuoteReply(history, Quote("sh600000", "10.000", "10.009"), '.');
    ASSERT_EQ(small.lines.size(), 1u);
    EXPECT_EQ(small.lines[0].percent, "0.09");
    EXPECT_EQ(small.lines[0].direction, 1);
    // The trade date, the first field of that form; none in a line without one.
    const auto dated = ApplyQuoteReply(history,
                                       "var quote_sh600000=\"N,1,10.00,10.10,-1,2026-12-1,x-2026-12-11,2026-12-13x,2026-12-15,09:30:01,00\";\n"
                                       "var quote_sz000001=\"N,1,10.00,10.10,1\";\n",
                                       '.');
    ASSERT_EQ(dated.lines.size(), 2u);
    EXPECT_EQ(dated.lines[0].tradeDate, "2026-12-15");
    EXPECT_EQ(dated.lines[0].tradeTime, "09:30:01");
    EXPECT_EQ(dated.lines[1].tradeDate, "");
    EXPECT_EQ(dated.tradeDates, std::vector<MarketDate>{"2026-12-15"});
    // A mistyped code is its own line's fault: the other lines are read, with their dates.
    const auto mistyped = ApplyQuoteReply(history,
                                          "var quote_sh600000=\"N,1,10.00,10.10,2026-12-14,15:00:00\";\n"
                                          "var quote_sh60000=\"\";\n"
                                          "var quote_sz000001=\"N,1,10.00,10.10,2026-12-14,15:00:00\";\n",
                                          '.');
    EXPECT_EQ(mistyped.status, RefreshOutcome::Status::Updated);
    ASSERT_EQ(mistyped.lines.size(), 3u);
    ASSERT_TRUE(mistyped.lines[1].Faulty());
    EXPECT_EQ(mistyped.lines[1].failure.kind, RefreshFailure::Kind::NoQuote);
    EXPECT_EQ(mistyped.lines[1].failure.code, "sh60000");
    EXPECT_FALSE(mistyped.lines[1].Traded());
    EXPECT_EQ(mistyped.tradeDates, (std::vector<MarketDate>{"2026-12-14", "2026-12-14"}));
    // A rejected reply has no lines.
    EXPECT_TRUE(ApplyQuoteReply(history, Quote("sh600000", "0", "1") , '.').lines.empty());
}

TEST_F(RefreshFixture, SeventhRefreshShowsTheNewestSix)
{
    for (int i = 1; i <= 7; ++i)
        Refresh(Quote("sh000001", "3304.700", "3300.00" + std::to_string(i)));
    EXPECT_EQ(window.text, "-0.14 | 3300.007,3300.006,3300.005,3300.004,3300.003,3300.002,\r\n");
    EXPECT_EQ(history.Count(), 8);
    EXPECT_EQ(history.Entries()[7], Key("sh000001"));
}

TEST_F(RefreshFixture, WalksStopAtTheGroupBeforeAndLinesFollowTheReply)
{
    Refresh(Quote("sh000001", "3304.700", "3328.512") + Quote("sz399001", "10000", "10100"));
    Refresh(Quote("sz399001", "10000", "9900") + Quote("sh000001", "3304.700", "3330.118"));
    EXPECT_EQ(window.text, "-1.00 | 9900,10100,\r\n0.77 | 3330.118,3328.512,\r\n");
    EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"3328.512", "3330.118", Key("sh000001"), "10100", "9900",
                                                        Key("sz399001")}));
}

TEST_F(RefreshFixture, SameKeyTwiceInOneReplyGetsTwoEntries)
{
    Refresh(Quote("sh600000", "10", "10.1") + Quote("SH600000", "10", "10.2"));
    EXPECT_EQ(window.text, "1.00 | 10.1,\r\n2.00 | 10.2,10.1,\r\n");
    EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"10.1", "10.2", Key("sh600000")}));
}

// A line's own fault stays on its line: it records nothing and shows "CODE --"; the other lines
// are read and recorded. Only a reply none of whose lines reads is rejected, and it records nothing.
struct LineFaultCase
{
    const char* name;
    std::string body;
    std::string text; // the new text; "OLD": the reply is rejected
    std::vector<std::string> historyAfter;  // starting from one stored group "9.000", key(sh000001)
    RefreshFailure::Kind kind; // the faulty line's, or the rejected reply's
    friend void PrintTo(const LineFaultCase& c, std::ostream* os) { *os << c.name; }
};

class LineFaultTest : public RefreshFixture, public testing::WithParamInterface<LineFaultCase>
{
};

TEST_P(LineFaultTest, AFaultyLineStaysOnItsLine)
{
    history.Append("9.000");
    history.Append(Key("sh000001"));
    Refresh(GetParam().body);
    EXPECT_EQ(window.text, GetParam().text);
    EXPECT_EQ(window.codeLines, 2);
    EXPECT_EQ(HistoryLines(), GetParam().historyAfter);
    if (GetParam().text == "OLD") {
        EXPECT_EQ(window.outcome.status, RefreshOutcome::Status::ReplyRejected);
        EXPECT_FALSE(window.outcome.reason.empty());
        EXPECT_EQ(window.outcome.failure.kind, GetParam().kind);
        EXPECT_TRUE(window.outcome.changes.empty());
        return;
    }
    ASSERT_EQ(window.outcome.status, RefreshOutcome::Status::Updated);
    const auto faulty = std::find_if(window.outcome.lines.begin(), window.outcome.lines.end(),
                                     [](const QuoteLine& line) { return line.Faulty(); });
    ASSERT_NE(faulty, window.outcome.lines.end());
    EXPECT_EQ(faulty->failure.kind, GetParam().kind);
    EXPECT_FALSE(faulty->failure.code.empty());
    EXPECT_EQ(faulty->failure.code, faulty->code);
    EXPECT_FALSE(faulty->Traded());
    EXPECT_FALSE(faulty->Exact(Figure::Price));
    EXPECT_EQ(std::count_if(window.outcome.lines.begin(), window.outcome.lines.end(),
                            [](const QuoteLine& line) { return line.Faulty(); }),
              1);
}

const std::string Good = Quote("sh000001", "10", "9.5");
const std::vector<std::string> GoodRecorded = {"9.000", "9.5", Key("sh000001")};
const std::vector<std::string> Untouched = {"9.000", Key("sh000001")};
using Kind = RefreshFailure::Kind;

INSTANTIATE_TEST_SUITE_P(
    Replies, LineFaultTest,
    testing::Values(
        LineFaultCase{"UnknownCodeWithEmptyValue", Good + "var quote_sh999999=\"\";\n",
                      "-5.00 | 9.5,9.000,\r\nsh999999 --\r\n", GoodRecorded, Kind::NoQuote},
        LineFaultCase{"UnknownCodeFirst", "var quote_sh999999=\"\";\n" + Good,
                      "sh999999 --\r\n-5.00 | 9.5,9.000,\r\n", GoodRecorded, Kind::NoQuote},
        LineFaultCase{"UnknownHongKongCode", Good + "var quote_hk99999=\"\";\n",
                      "-5.00 | 9.5,9.000,\r\nhk99999 --\r\n", GoodRecorded, Kind::NoQuote},
        // The first service's placeholder row for a US symbol it does not know: a previous close of zero.
        LineFaultCase{"UnknownUnitedStatesSymbol",
                      Good + "var hq_str_gb_zzzz=\"ZZZZ,1.0000,0.00,2026-05-28 09:30:13,0.0000,0.0000,0.0000,0.0000,"
                             "0.0000,0.0000,0,0,0,0.00,--,0.00,0.00,0.00,0.00,0,0,0.0000,0.00,0.00,,May 28 09:30AM EDT,"
                             "0.0000,0,0,2026,0,0.0000,0.0000,0.0000,0.0000,0.0000\";\n",
                      "-5.00 | 9.5,9.000,\r\ngb_zzzz --\r\n", GoodRecorded, Kind::NoQuote},
        // Every code unknown: nothing to show but the codes, and nothing is the service's fault.
        LineFaultCase{"OnlyUnknownCodes", "var quote_sh999999=\"\";\n", "sh999999 --\r\n", Untouched, Kind::NoQuote},
        LineFaultCase{"PreviousCloseZeroBesideAGoodLine", Quote("sz000002", "0", "9.5") + Good,
                      "sz000002 --\r\n-5.00 | 9.5,9.000,\r\n", GoodRecorded, Kind::PreviousCloseInvalid},
        LineFaultCase{"PriceNotANumberBesideAGoodLine", Good + Quote("sz000002", "10", "x"),
                      "-5.00 | 9.5,9.000,\r\nsz000002 --\r\n", GoodRecorded, Kind::PriceInvalid},
        LineFaultCase{"ShortLineBesideAGoodLine", Good + "var quote_gb_aapl=\"A B,185.14,-1.21\";\n",
                      "-5.00 | 9.5,9.000,\r\ngb_aapl --\r\n", GoodRecorded, Kind::TooFewFields},
        // No line that reads: the reply is rejected and records nothing.
        LineFaultCase{"PreviousCloseZero", Quote("sh000001", "0", "9.5"), "OLD", Untouched, Kind::PreviousCloseInvalid},
        LineFaultCase{"PreviousCloseNotANumber", Quote("sh000001", "n/a", "9.5"), "OLD", Untouched,
                      Kind::PreviousCloseInvalid},
        LineFaultCase{"OneTokenOnly", "garbage\n", "OLD", Untouched, Kind::TooFewFields},
        LineFaultCase{"ShortUnitedStatesLine", "var quote_gb_aapl=\"A B,185.14,-1.21\";\n", "OLD", Untouched,
                      Kind::TooFewFields},
        LineFaultCase{"ShortLineWithAnEmptyKey", ";0\",\n", "OLD", Untouched, Kind::TooFewFields},
        LineFaultCase{"UnknownCodeAndAShortLine", "var quote_sh999999=\"\";\ngarbage\n", "OLD", Untouched,
                      Kind::TooFewFields}),
    [](const testing::TestParamInfo<LineFaultCase>& info) { return info.param.name; });

TEST_F(RefreshFixture, FailedRequestChangesNothing)
{
    Refresh(Quote("sh000001", "10", "10"));
    const auto before = HistoryLines();
    Run();  // no reply queued: the GET throws
    EXPECT_EQ(window.outcome.status, RefreshOutcome::Status::RequestFailed);
    EXPECT_EQ(window.outcome.reason, "connection refused");
    EXPECT_EQ(window.text, "0.00 | 10,\r\n");
    EXPECT_EQ(window.codeLines, 2);
    EXPECT_EQ(HistoryLines(), before);
}

TEST_F(RefreshFixture, NonNumberEntriesEndThePriceRun)
{
    // A price that is not a number, or one longer than any price, is the reply's fault: nothing of
    // it is recorded, and the digits stay, with the reason.
    for (const std::string& price : std::vector<std::string>{"", "inf", "nan", "x", std::string(4000, '7'), "123456789012345678901"}) {
        Refresh("var quote_sh600000=\"\xC6\xD6\xB7\xA2,1,10.000," + price + ",1,1\";\r\n");
        EXPECT_EQ(window.text, "OLD") << price;
        EXPECT_EQ(window.outcome.failure.kind, RefreshFailure::Kind::PriceInvalid) << price;
        EXPECT_TRUE(HistoryLines().empty()) << price;
    }
    Refresh("var quote_sh600000=\"\xC6\xD6\xB7\xA2,1,10.000,001234567890123456789.0,1,1\";\r\n");
    EXPECT_EQ(window.outcome.status, RefreshOutcome::Status::Updated); // 20 digits after the leading zeros
    history = PriceHistory();
    Refresh(Quote("sh600000", "10.000", "10.100", "\xC6\xD6\xB7\xA2"));
    EXPECT_EQ(window.text, "1.00 | 10.100,\r\n");

    // A stored -1 stops the walk like a key line does.
    history = PriceHistory();
    history.Append("5");
    history.Append("-1");
    history.Append(Key("sh600001"));
    Refresh(Quote("sh600001", "4", "4.4"));
    EXPECT_EQ(window.text, "10.00 | 4.4,\r\n");

    // A current price of -1 adds nothing but the line break.
    Refresh(Quote("sh600001", "4", "-1"));
    EXPECT_EQ(window.text, "\r\n");
}

TEST_F(RefreshFixture, KeyMatchIgnoresAsciiCaseButNotGbkTrailBytes)
{
    // A code of no market: its key is all there is to match (an A-share's code alone finds its
    // group, whatever the name).
    dir.Write("code.txt", "zz600000");
    history.Append("1.00");
    history.Append("QUOTE_ZZ600000=\"\x81\x61");
    // Same stock, other letter case: joins the stored group.
    Refresh("var quote_zz600000=\"\x81\x61,1,1.00,1.01,1,1\";\n");
    EXPECT_EQ(window.text, "1.00 | 1.01,1.00,\r\n");
    // Name differs only in a trail byte that looks like a letter: a new group.
    Refresh("var quote_zz600000=\"\x81\x41,1,1.00,1.02,1,1\";\n");
    EXPECT_EQ(window.text, "2.00 | 1.02,\r\n");
    EXPECT_EQ(history.Count(), 5);
    // 0xFE is the last lead byte: its trail byte is never folded either.
    history.Append("quote_sz000001=\"\xFE\x61");
    EXPECT_FALSE(history.Find("quote_sz000001=\"\xFE\x41"));
    EXPECT_TRUE(history.Find("QUOTE_SZ000001=\"\xFE\x61"));
}

TEST_F(RefreshFixture, BlankLinesInTheReplyAddNothing)
{
    Refresh("\r\n  \r\n" + Quote("sh600000", "10.400", "10.530") + "\n\n");
    EXPECT_EQ(window.text, "1.25 | 10.530,\r\n");
    Refresh("\r\n");
    EXPECT_EQ(window.text, "");
    EXPECT_EQ(window.shows, 2);
}

// A price of zero is no trade: before the opening auction ends, or a suspended stock. The line
// records nothing and shows 0.00 with the prices recorded before (or the previous close).
struct NoTradeCase
{
    const char* name;
    std::string body;
    std::string text;         // empty: the reply is rejected
    std::string tradeTime;
    bool notTradedYet = false;
    friend void PrintTo(const NoTradeCase& c, std::ostream* os) { *os << c.name; }
};

// A line of the service's 33 fields: the price at 3, zero high, low and bids, the date at 30.
std::string ServiceLine(const std::string& code, const std::string& close, const std::string& time)
{
    std::string line = "var hq_str_" + code + "=\"\xC6\xD6\xB7\xA2,0.000," + close + ",0.000,0.000,0.000,0.000,0.000,0,0.000";
    for (int field = 10; field < 30; ++field)
        line += field % 2 == 0 ? ",0" : ",0.000";
    return line + ",2026-12-16," + time + ",00\";\n";
}

class NoTradeTest : public testing::TestWithParam<NoTradeCase>
{
};

TEST_P(NoTradeTest, RecordsNothingAndNeverShowsMinusHundred)
{
    const std::string key = "hq_str_sh600000=\"\xC6\xD6\xB7\xA2";
    PriceHistory history;
    for (const char* entry : {"9.000", "9.050", "9.100"})
        history.Append(entry);
    history.Append(key);
    const auto before = history.Entries();
    const NoTradeCase& c = GetParam();
    const auto outcome = ApplyQuoteReply(history, c.body, '.');
    EXPECT_EQ(history.Entries(), before);
    EXPECT_TRUE(outcome.changes.empty());
    if (c.text.empty()) {
        EXPECT_EQ(outcome.status, RefreshOutcome::Status::ReplyRejected);
        EXPECT_EQ(outcome.failure.kind, RefreshFailure::Kind::PreviousCloseInvalid);
        return;
    }
    ASSERT_TRUE(outcome.Updated());
    EXPECT_EQ(outcome.text, c.text);
    ASSERT_EQ(outcome.lines.size(), 1u);
    const QuoteLine& line = outcome.lines[0];
    EXPECT_EQ(line.state, QuoteLine::State::NoTrade);
    EXPECT_EQ(line.percent, "0.00");
    EXPECT_EQ(line.direction, 0);
    EXPECT_FALSE(line.Exact(Figure::Price)); // what alerts, holdings and the chart read: nothing to act on
    EXPECT_FALSE(line.Traded());
    EXPECT_EQ(line.tradeTime, c.tradeTime);
    // A machine clock of 14:00 in China: the line's own time decides when it has one.
    const auto twoPmInChina = market::Instant(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16)) + std::chrono::hours(6);
    EXPECT_EQ(NotTradedYet(line, twoPmInChina), c.notTradedYet);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NoTradeTest,
    testing::Values(
        NoTradeCase{"BeforeTheOpen", ServiceLine("sh600000", "9.100", "09:15:03"), "0.00 | 9.100,9.050,9.000,\r\n",
                    "09:15:03", true},
        NoTradeCase{"SuspendedAllDay", ServiceLine("sh600000", "9.100", "10:31:00"), "0.00 | 9.100,9.050,9.000,\r\n",
                    "10:31:00", false},
        NoTradeCase{"NeverSeenShowsTheClose", ServiceLine("sz000001", "11.020", "09:20:00"), "0.00 | 11.020,\r\n",
                    "09:20:00", true},
        // Named otherwise: the stock's code finds its trail all the same.
        NoTradeCase{"PlainZeroWithoutTime", "var hq_str_sh600000=\"N,0,9.100,0,0,0\";\n", "0.00 | 9.100,9.050,9.000,\r\n",
                    "", false},
        // A halted stock: no price and no close, nothing to work a percent from.
        NoTradeCase{"HaltedWithAZeroClose", ServiceLine("sh600000", "0.000", "11:45:01"), "0.00 | 9.100,9.050,9.000,\r\n",
                    "11:45:01", false},
        NoTradeCase{"PreviousCloseNotANumber", ServiceLine("sh600000", "n/a", "09:15:00"), "", "", false}),
    [](const testing::TestParamInfo<NoTradeCase>& info) { return info.param.name; });

struct SplitCase
{
    std::string line;
    std::vector<std::string> tokens;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << testing::PrintToString(c.line); }
};

class SplitQuoteLineTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitQuoteLineTest, Tokens)
{
    EXPECT_EQ(SplitQuoteLine(GetParam().line), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitQuoteLineTest,
    testing::Values(
        SplitCase{"var quote_sh000001=\"\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD,3316.360,3304.700,3330.118,3331.2,3300.1\";",
                  {"var", "quote_sh000001=\"\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD", "3316.360", "3304.700", "3330.118",
                   "3331.2", "3300.1\";"}},
        SplitCase{"var x=\"A B,1,2,3\";", {"var", "x=\"A", "B", "1", "2", "3\";"}},  // blank in the name
        SplitCase{"", {}},
        SplitCase{"  \t ", {}},
        SplitCase{"a,", {"a", ""}},
        SplitCase{",a", {"", "a"}},
        SplitCase{"a,,b", {"a", "", "b"}},
        SplitCase{",,", {"", "", ""}},
        SplitCase{"a , b", {"a", "b"}},
        SplitCase{"a, ", {"a"}},
        SplitCase{"\"q,1\",2", {"q,1", "2"}},
        SplitCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        SplitCase{"\"ab\"cd", {"ab", "cd"}},
        SplitCase{"\"open", {"open"}},
        SplitCase{"a\"b,c", {"a\"b", "c"}},
        SplitCase{"\x81\x20\x81,x", {"\x81", "\x81", "x"}},
        SplitCase{"\xA1\xA1\xA1\xA1", {"\xA1\xA1\xA1\xA1"}}));

} // namespace

namespace {

// Each market's line, in the service's own layout, and what its record holds.
struct MarketLineCase
{
    const char* name;
    std::string line;
    std::string market;
    std::string code;
    std::string key;
    std::string nameBytes;
    std::string previousClose;
    std::string price;
    std::string tradeDate; // on the market's own clock
    std::string tradeTime;
    std::string text;
    friend void PrintTo(const MarketLineCase& c, std::ostream* os) { *os << c.name; }
};

class MarketLineTest : public testing::TestWithParam<MarketLineCase>
{
};

TEST_P(MarketLineTest, ReadByItsRow)
{
    const MarketLineCase& c = GetParam();
    ASSERT_NE(MarketOfCode(c.code), nullptr);
    EXPECT_EQ(MarketOfCode(c.code)->currency, c.market == "cn" ? "CNY" : c.market == "hk" ? "HKD" : "USD");
    PriceHistory history;
    const auto outcome = ApplyQuoteReply(history, c.line + "\n", '.');
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    ASSERT_EQ(outcome.lines.size(), 1u);
    const QuoteLine& line = outcome.lines[0];
    EXPECT_EQ(line.market->id, c.market);
    EXPECT_EQ(line.code, c.code);
    EXPECT_EQ(line.key, c.key);
    EXPECT_EQ(line.name, c.nameBytes);
    EXPECT_EQ(line.Text(Figure::PreviousClose), c.previousClose);
    EXPECT_EQ(line.Text(Figure::Price), c.price);
    EXPECT_EQ(line.tradeDate, c.tradeDate);
    EXPECT_EQ(line.tradeTime, c.tradeTime);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.tradeDates, (std::vector<MarketDate>{{c.tradeDate, line.market}}));
    // The price goes under the line's own key, the same one refresh after refresh.
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{c.price, c.key}));
    ApplyQuoteReply(history, c.line + "\n", '.');
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{c.price, c.price, c.key}));
}

// The US line: name, price, percent, China's date and time, ... the previous close at 26.
std::string UsLine(const std::string& variable, const std::string& name, const std::string& chinaTime)
{
    return "var " + variable + "=\"" + name + ",185.1400,-1.21," + chinaTime
        + ",-2.2700,187.1500,187.2599,182.4100,199.6200,164.0800,66224373,53018421,2880000000000,6.13,30.200000,0.00,0.00,"
          "0.96,0.51,15550000000,63,185.2500,0.06,0.11,Jan 05 07:59PM EST,Jan 05 04:00PM EST,187.4100,1006244,1,2024,"
          "13025869271.0000,0.0000,0.0000,0.0000,0.0000,187.4100\";";
}

INSTANTIATE_TEST_SUITE_P(
    Markets, MarketLineTest,
    testing::Values(
        MarketLineCase{"Shanghai",
                       "var hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0,7.850,7.830,7.910,7.950,7.820,7.900,7.910,1024300,"
                       "8620031.00,100,7.900,100,7.890,100,7.880,100,7.870,100,7.860,100,7.910,100,7.920,100,7.930,100,7.940,"
                       "100,7.950,2026-12-16,10:15:03,00\";",
                       "cn", "sh600000", "hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0",
                       "7.830", "7.910", "2026-12-16", "10:15:03", "1.02 | 7.910,\r\n"},
        MarketLineCase{"Beijing", "var hq_str_bj920118=\"\xB1\xB1\xBD\xBB,12.300,12.340,12.100,12.400,12.000,12.090,12.100,"
                       "5000,60500.00,2026-12-16,14:59:58,00\";",
                       "cn", "bj920118", "hq_str_bj920118=\"\xB1\xB1\xBD\xBB", "\xB1\xB1\xBD\xBB", "12.340", "12.100",
                       "2026-12-16", "14:59:58", "-1.94 | 12.100,\r\n"},
        MarketLineCase{"HongKong",
                       "var hq_str_hk00941=\"CHINA MOBILE,\xD6\xD0\xB9\xFA\xD2\xC6\xB6\xAF,80.100,80.000,81.000,79.800,80.550,0.550,"
                       "0.688,80.500,80.550,1577437824,19581550,10.551,6.610,85.000,60.100,2026/12/16,16:08\";",
                       "hk", "hk00941", "hq_str_hk00941", "\xD6\xD0\xB9\xFA\xD2\xC6\xB6\xAF", "80.000", "80.550", "2026-12-16",
                       "16:08:00", "0.69 | 80.550,\r\n"},
        MarketLineCase{"HongKongRealTime",
                       "var hq_str_rt_hk00700=\"TENCENT,\xCC\xDA\xD1\xB6\xBF\xD8\xB9\xC9,401.000,400.000,405.000,398.000,402.400,2.400,"
                       "0.600,402.200,402.400,9000000000,22000000,15.300,0.850,420.000,300.000,2026/12/16,11:59:59,30,40,50\";",
                       "hk", "rt_hk00700", "hq_str_rt_hk00700", "\xCC\xDA\xD1\xB6\xBF\xD8\xB9\xC9", "400.000", "402.400",
                       "2026-12-16", "11:59:59", "0.60 | 402.400,\r\n"},
        MarketLineCase{"HongKongIndex",
                       "var hq_str_hkHSI=\"Hang Seng Main Index,\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD,20100.10,20000.00,20200.00,19900.00,"
                       "19800.50,-199.50,-0.998,0,0,0,0,0,0,23000,16000,2026/12/16,16:10\";",
                       "hk", "hkHSI", "hq_str_hkHSI", "\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD", "20000.00", "19800.50", "2026-12-16",
                       "16:10:00", "-1.00 | 19800.50,\r\n"},
        // Index names of four to eight capitals are Hong Kong's too: its layout, clock and currency.
        MarketLineCase{"HongKongIndexOfFiveLetters",
                       "var hq_str_hkHSCEI=\"HS China Enterprises Index,\xB9\xFA\xC6\xF3\xD6\xB8\xCA\xFD,7100.10,7000.00,"
                       "7200.00,6900.00,7070.00,70.00,1.000,0,0,0,0,0,0,8000,6000,2026/12/16,16:10\";",
                       "hk", "hkHSCEI", "hq_str_hkHSCEI", "\xB9\xFA\xC6\xF3\xD6\xB8\xCA\xFD", "7000.00", "7070.00",
                       "2026-12-16", "16:10:00", "1.00 | 7070.00,\r\n"},
        MarketLineCase{"HongKongIndexOfEightLetters",
                       "var hq_str_hkHSTECH=\"HS TECH Index,\xBF\xC6\xBC\xBC\xD6\xB8\xCA\xFD,4100.10,4000.00,4200.00,3900.00,"
                       "3960.00,-40.00,-1.000,0,0,0,0,0,0,5000,3000,2026/12/16,12:01\";",
                       "hk", "hkHSTECH", "hq_str_hkHSTECH", "\xBF\xC6\xBC\xBC\xD6\xB8\xCA\xFD", "4000.00", "3960.00",
                       "2026-12-16", "12:01:00", "-1.00 | 3960.00,\r\n"},
        // 08:59:32 on the 6th in China is 19:59:32 on the 5th in New York, in winter (UTC-5)...
        MarketLineCase{"UnitedStatesWinter", UsLine("hq_str_gb_aapl", "\xC6\xBB\xB9\xFB", "2024-01-06 08:59:32"), "us",
                       "gb_aapl", "hq_str_gb_aapl", "\xC6\xBB\xB9\xFB", "187.4100", "185.1400", "2024-01-05", "19:59:32",
                       "-1.21 | 185.1400,\r\n"},
        // ... and 07:59:32 on a summer morning in China is 19:59:32 the evening before (UTC-4).
        MarketLineCase{"UnitedStatesSummerWithBlanksInTheName",
                       UsLine("hq_str_gb_brk.b", "\xB2\xAE\xBF\xCB B", "2026-07-16 07:59:32"), "us", "gb_brk.b",
                       "hq_str_gb_brk.b", "\xB2\xAE\xBF\xCB B", "187.4100", "185.1400", "2026-07-15", "19:59:32",
                       "-1.21 | 185.1400,\r\n"}),
    [](const testing::TestParamInfo<MarketLineCase>& info) { return info.param.name; });

// Before any reply (offline), each code shows what the history recorded under the key its
// refreshes use: the last prices, newest first, the name from the key; nothing recorded: dashes.
TEST(RecordedLines, TheLastPricesUnderEachCodesKey)
{
    PriceHistory history;
    for (const char* entry : {"7.80", "hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "400.2", "402.4", "hq_str_hk00700",
                              "185.14", "hq_str_gb_aapl", "9", "hq_str_sh600001=\"X"})
        history.Append(entry);
    history.InsertBefore(*history.Find("hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"), "7.90");
    std::string text;
    const auto lines = RecordedLines(history, {"SH600000", "hk00700", "gb_AAPL", "sz000001", "sh60000"}, '.', &text);
    EXPECT_EQ(text, "7.90,7.80,\r\n402.4,400.2,\r\n185.14,\r\nsz000001 --\r\nsh60000 --\r\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].state, QuoteLine::State::Recorded);
    EXPECT_EQ(lines[0].name, "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0");
    EXPECT_EQ(lines[0].key, "hq_str_sh600000=\"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0");
    EXPECT_EQ(lines[1].market->id, "hk");
    EXPECT_EQ(lines[2].key, "hq_str_gb_aapl");
    EXPECT_TRUE(lines[3].shown.empty());
    EXPECT_EQ(lines[3].percent, "");
}

} // namespace
