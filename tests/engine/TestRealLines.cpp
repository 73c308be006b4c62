// Reply lines the quote services really sent (tests/data/real-lines), read through the program's own
// request and reader and held against what a person reads in them. Made-up lines test the rules;
// these test the rules against what the services actually write.

#include "engine/ExtendedHours.h"
#include "engine/PriceHistory.h"
#include "engine/QuoteRefresh.h"
#include "engine/QuoteService.h"
#include "engine/Text.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace varnex::engine;

namespace {

const std::string DataDirectory = VARNEX_REAL_LINES_DIR;

// The publishers decoded the services' GBK; the program must get the bytes the services send.
std::string ToGbk(std::string_view utf8)
{
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("this system's iconv has no GBK");
    std::string gbk(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* out = gbk.data();
    size_t outLeft = gbk.size();
    const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<size_t>(-1))
        throw std::runtime_error("not GBK: " + std::string(utf8));
    gbk.resize(gbk.size() - outLeft);
    return gbk;
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// A reply kept as published: its lines, without the '#' lines that say where it comes from.
std::string ReplyFile(const std::string& name)
{
    std::string reply;
    for (const std::string& line : FileLines(DataDirectory + "/" + name))
        if (line.rfind('#', 0) != 0)
            reply += line + "\n";
    return reply;
}

struct RealLine
{
    std::string caseName;
    std::string source; // the entry's '#' lines
    std::string service;
    std::string market;
    std::vector<std::string> codes; // as listed
    std::string asked;              // as the URL names it
    std::string line;               // UTF-8, as published
    std::string name;
    std::string price;
    std::string close;
    std::string percent;
    std::string date;
    std::string time;
    std::string state;
    std::string text;
    std::string known;
    // A fund's: the second line of the same reply (its estimate), the NAV's date, the estimate as
    // written with its date and time, a money-market fund's 7-day yield and income.
    std::string companion;
    std::string navDate;
    std::string estimate;
    std::string estimateDate;
    std::string estimateTime;
    std::string yield;
    std::string income;
    std::string problem; // what is wrong with the entry itself
    friend void PrintTo(const RealLine& entry, std::ostream* os) { *os << entry.caseName; }
};

// "12.34" as 1234 at two places: the digits scaled to the given number of decimals, or false.
bool ScaledDecimal(std::string_view text, int places, long long& value)
{
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || static_cast<int>(fraction.size()) > places)
        return false;
    value = 0;
    for (const char c : whole) {
        if (!IsAsciiDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    for (int i = 0; i < places; ++i) {
        const char c = i < static_cast<int>(fraction.size()) ? fraction[static_cast<size_t>(i)] : '0';
        if (!IsAsciiDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The percent change a person works out from the line's price and previous close, to two places,
// half away from zero: the fixture's own figure is checked against it, so a slip in the table
// cannot pass as the program's.
std::string HandPercent(const std::string& price, const std::string& close)
{
    long long p = 0, c = 0;
    if (!ScaledDecimal(price, 4, p) || !ScaledDecimal(close, 4, c) || c == 0)
        return {};
    const long long difference = p - c;
    const long long hundredths = (std::llabs(difference) * 20000 + c) / (2 * c); // of a percent
    if (hundredths == 0)
        return "0.00";
    const std::string cents = std::to_string(hundredths % 100);
    return (difference < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

void Validate(RealLine& entry, const std::set<std::string>& keys)
{
    const auto need = [&](std::initializer_list<const char*> wanted) {
        for (const char* key : wanted)
            if (!keys.count(key))
                entry.problem += std::string("no ") + key + "; ";
    };
    need({"case", "service", "market", "code", "asked", "line", "state"});
    static const std::set<std::string> states = {"traded",   "no-trade", "suspended", "delisted",
                                                 "no-quote", "unasked",  "fund",      "money-fund"};
    if (!states.count(entry.state))
        entry.problem += "state '" + entry.state + "' is none of the table's; ";
    if (entry.service != "first" && entry.service != "second")
        entry.problem += "service '" + entry.service + "'; ";
    if (entry.state == "traded" || entry.state == "no-trade" || entry.state == "suspended" || entry.state == "delisted")
        need({"name", "price", "close", "date", "time"});
    if (entry.state == "traded") {
        need({"percent"});
        const std::string byHand = HandPercent(entry.price, entry.close);
        if (entry.percent != byHand)
            entry.problem += "percent " + entry.percent + " but the price and close give " + byHand + "; ";
    }
    if (entry.state == "fund") {
        need({"name", "price", "percent", "nav-date"});
        // Where the line gives the previous NAV; else the percent is the service's own.
        if (!entry.close.empty() && entry.percent != HandPercent(entry.price, entry.close))
            entry.problem += "percent " + entry.percent + " but the NAVs give " + HandPercent(entry.price, entry.close) + "; ";
    }
    if (entry.state == "money-fund")
        need({"name", "yield", "income", "nav-date"});
    if (entry.source.empty())
        entry.problem += "no line saying where it was published; ";
}

std::vector<RealLine> LoadRealLines()
{
    std::vector<RealLine> entries;
    std::vector<std::string> lines;
    try {
        lines = FileLines(DataDirectory + "/lines.txt");
    } catch (const std::exception& e) {
        RealLine broken;
        broken.caseName = "TableMissing";
        broken.problem = e.what();
        return {broken};
    }
    lines.emplace_back(); // the last entry ends as the others do
    RealLine entry;
    std::set<std::string> keys;
    std::string comments;
    for (const std::string& line : lines) {
        if (line.empty()) {
            if (!keys.empty()) {
                Validate(entry, keys);
                entries.push_back(std::move(entry));
            }
            entry = RealLine();
            keys.clear();
            comments.clear();
            continue;
        }
        if (line.front() == '#') {
            comments += line + "\n";
            continue;
        }
        const size_t colon = line.find(": ");
        const std::string key = line.substr(0, colon);
        const std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 2);
        if (keys.empty())
            entry.source = comments;
        if (!keys.insert(key).second)
            entry.problem += key + " twice; ";
        static const std::map<std::string, std::string RealLine::*> fields = {
            {"case", &RealLine::caseName}, {"service", &RealLine::service}, {"market", &RealLine::market},
            {"asked", &RealLine::asked},   {"line", &RealLine::line},       {"name", &RealLine::name},
            {"price", &RealLine::price},   {"close", &RealLine::close},     {"percent", &RealLine::percent},
            {"date", &RealLine::date},     {"time", &RealLine::time},       {"state", &RealLine::state},
            {"text", &RealLine::text},     {"known", &RealLine::known},
            {"companion", &RealLine::companion}, {"nav-date", &RealLine::navDate},
            {"estimate", &RealLine::estimate}, {"estimate-date", &RealLine::estimateDate},
            {"estimate-time", &RealLine::estimateTime}, {"yield", &RealLine::yield},
            {"income", &RealLine::income}};
        if (key == "code") {
            std::istringstream codes(value);
            for (std::string code; codes >> code;)
                entry.codes.push_back(code);
        } else if (const auto field = fields.find(key); field != fields.end()) {
            entry.*(field->second) = value;
        } else {
            entry.problem += "unknown key '" + key + "'; ";
        }
    }
    return entries;
}

const std::vector<RealLine>& RealLines()
{
    static const std::vector<RealLine> entries = LoadRealLines();
    return entries;
}

const RealLine& Entry(const std::string& caseName)
{
    for (const RealLine& entry : RealLines())
        if (entry.caseName == caseName)
            return entry;
    throw std::runtime_error("no entry " + caseName);
}

const QuoteService& ServiceOf(const RealLine& entry)
{
    return entry.service == "first" ? FirstService() : SecondService();
}

std::string BaseUrl(const QuoteService& service)
{
    return &service == &FirstService() ? "http://hq.test/list=" : "http://qt.test/q=";
}

const char* KindName(RefreshFailure::Kind kind)
{
    using Kind = RefreshFailure::Kind;
    switch (kind) {
    case Kind::None: return "None";
    case Kind::CannotConnect: return "CannotConnect";
    case Kind::HostNotFound: return "HostNotFound";
    case Kind::TimedOut: return "TimedOut";
    case Kind::HttpStatus: return "HttpStatus";
    case Kind::Network: return "Network";
    case Kind::TooFewFields: return "TooFewFields";
    case Kind::PreviousCloseInvalid: return "PreviousCloseInvalid";
    case Kind::PriceInvalid: return "PriceInvalid";
    case Kind::NoQuote: return "NoQuote";
    case Kind::NoAskedQuotes: return "NoAskedQuotes";
    case Kind::Reply: return "Reply";
    }
    return "?";
}

std::string FaultOf(const QuoteLine& line)
{
    return line.Faulty() ? KindName(line.failure.kind) : "none";
}

const char* StateName(QuoteLine::State state)
{
    switch (state) {
    case QuoteLine::State::Traded: return "Traded";
    case QuoteLine::State::NoTrade: return "NoTrade";
    case QuoteLine::State::Suspended: return "Suspended";
    case QuoteLine::State::Delisted: return "Delisted";
    case QuoteLine::State::Missing: return "Missing";
    case QuoteLine::State::Recorded: return "Recorded";
    case QuoteLine::State::Faulty: return "Faulty";
    }
    return "?";
}

// The history's entries, GBK names shown in UTF-8.
std::string Shown(const std::vector<std::string>& entries)
{
    std::string shown = "{";
    for (const std::string& entry : entries)
        shown += (shown.size() > 1 ? ", " : "") + GbkToUtf8(entry);
    return shown + "}";
}

std::string Shown(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string Shown(const std::vector<MarketDate>& dates)
{
    std::string shown = "{";
    for (const MarketDate& date : dates)
        shown += (shown.size() > 1 ? ", " : "") + date.date + " " + std::string(date.market->id);
    return shown + "}";
}

std::string Shown(bool value)
{
    return value ? "true" : "false";
}

// One trail per stock, whichever service answered: the first service's variable, with a US class
// letter after '.', and for China the name (GBK) after it, as the first service's key ends.
std::string KeyOf(const RealLine& entry, const std::string& code)
{
    std::string key = "hq_str_" + code;
    if (entry.market == "us") {
        key = LowerAscii(key);
        std::replace(key.begin(), key.end(), '$', '.');
    }
    if (entry.market == "cn")
        key += "=\"" + ToGbk(entry.name);
    return key;
}

// How the program reads the entry's line for one way of listing its code, as the ways it differs
// from the person's reading.
std::vector<std::string> Differences(const RealLine& entry, const std::string& code)
{
    std::vector<std::string> found;
    const auto differ = [&](const char* what, const auto& actual, const auto& expected) {
        if (!(actual == expected))
            found.push_back(code + ": " + what + " is " + Shown(actual) + ", the table reads " + Shown(expected));
    };
    const QuoteService& service = ServiceOf(entry);
    LineList list;
    list.Append(code);
    const QuoteRequest request = QuoteRequestFor(list, service, BaseUrl(service));
    differ("the request", request.url, BaseUrl(service) + entry.asked);

    PriceHistory history;
    const std::string reply = ToGbk(entry.line) + "\n" + (entry.companion.empty() ? "" : ToGbk(entry.companion) + "\n");
    const RefreshOutcome outcome = ApplyQuoteReply(history, reply, '.', request.codes, service);
    if (entry.state == "unasked") {
        differ("the outcome's failure", std::string(KindName(outcome.failure.kind)), std::string("NoAskedQuotes"));
        differ("the history", history.Entries(), std::vector<std::string>{});
        return found;
    }
    if (!outcome.Updated()) {
        found.push_back(code + ": the reply is rejected, " + KindName(outcome.failure.kind) + ": " + outcome.reason);
        return found;
    }
    if (outcome.lines.size() != 1) {
        found.push_back(code + ": " + std::to_string(outcome.lines.size()) + " lines for one code");
        return found;
    }
    const QuoteLine& line = outcome.lines.front();
    differ("the code", line.code, code);
    differ("the market", std::string(line.market->id), entry.market);
    if (entry.state == "no-quote") {
        differ("the fault", FaultOf(line), std::string("NoQuote"));
        differ("the fault's code", line.Faulty() ? line.failure.code : std::string(), code);
        differ("the text", LineText(line), code + " --");
        differ("the history", history.Entries(), std::vector<std::string>{});
        return found;
    }
    differ("the fault", FaultOf(line), std::string("none"));
    differ("the name", GbkToUtf8(line.name), entry.name);
    if (entry.state == "fund" || entry.state == "money-fund") {
        if (!line.fund) {
            found.push_back(code + ": not read as a fund");
            return found;
        }
        const FundQuote& fund = *line.fund;
        differ("the NAV date", fund.navDate, entry.navDate);
        differ("the estimate", fund.estimate.text, entry.estimate);
        differ("the estimate's date", fund.estimateDate, entry.estimateDate);
        differ("the estimate's time", fund.estimateTime, entry.estimateTime);
        // A fund's NAV date says nothing of the exchange's calendar; its estimate's date does.
        differ("the trade dates", outcome.tradeDates,
               entry.estimateDate.empty() ? std::vector<MarketDate>{} : std::vector<MarketDate>{{entry.estimateDate, &FundMarket()}});
        differ("money market", fund.moneyMarket, entry.state == "money-fund");
        if (entry.state == "money-fund") {
            differ("the yield", fund.yield.text, entry.yield);
            differ("the income", fund.income.text, entry.income);
            differ("the history", history.Entries(), std::vector<std::string>{}); // nothing to trail
            return found;
        }
        differ("the NAV", line.Text(Figure::Price), entry.price);
        differ("the previous NAV", line.Text(Figure::PreviousClose), entry.close);
        differ("the percent", line.percent, entry.percent);
        differ("the text", LineText(line), entry.percent + " | " + entry.price + ",");
        differ("the exact NAV", line.Exact(Figure::Price) == Decimal::Read(entry.price), true);
        // One entry for the NAV's date; the estimate is never recorded.
        differ("the history", history.Entries(),
               std::vector<std::string>{entry.price + "@" + entry.navDate, "hq_str_" + code});
        return found;
    }
    differ("the price", line.Text(Figure::Price), entry.price);
    differ("the previous close", line.Text(Figure::PreviousClose), entry.close);
    differ("the trade date", line.tradeDate, entry.date);
    differ("the trade time", line.tradeTime, entry.time);
    if (!entry.percent.empty())
        differ("the percent", line.percent, entry.percent);
    const std::string state = entry.state == "suspended" ? "Suspended"
        : entry.state == "delisted"                      ? "Delisted"
        : entry.state == "traded"                        ? "Traded"
                                                         : "NoTrade";
    differ("the state", std::string(StateName(line.state)), state);
    const bool traded = entry.state == "traded";
    if (traded) {
        differ("the text", LineText(line), entry.percent + " | " + entry.price + ",");
        // What alerts and holdings reckon with, and the sign the ticker colours by.
        differ("the exact price", line.Exact(Figure::Price) == Decimal::Read(entry.price), true);
        differ("the exact previous close", line.Exact(Figure::PreviousClose) == Decimal::Read(entry.close), true);
        const int direction = entry.percent == "0.00" ? 0 : entry.percent.front() == '-' ? -1 : 1;
        differ("the direction", std::to_string(line.direction), std::to_string(direction));
        differ("the trade dates", outcome.tradeDates, std::vector<MarketDate>{{entry.date, line.market}});
        differ("the history", history.Entries(), std::vector<std::string>{entry.price, KeyOf(entry, code)});
    } else {
        if (!entry.text.empty())
            differ("the text", LineText(line), entry.text);
        differ("the history", history.Entries(), std::vector<std::string>{}); // nothing traded, nothing recorded
    }
    return found;
}

class RealLineTest : public testing::TestWithParam<RealLine>
{
};

TEST_P(RealLineTest, ReadAsAPersonReadsIt)
{
    const RealLine& entry = GetParam();
    ASSERT_TRUE(entry.problem.empty()) << "the table's entry: " << entry.problem;
    ASSERT_FALSE(entry.codes.empty());
    std::vector<std::string> differences;
    for (const std::string& code : entry.codes) {
        const std::vector<std::string> more = Differences(entry, code);
        differences.insert(differences.end(), more.begin(), more.end());
    }
    std::string told;
    for (const std::string& difference : differences)
        told += "\n  " + difference;
    // A reported reading waits for its fix; once the program reads the line right, the mark goes.
    if (!entry.known.empty()) {
        if (differences.empty())
            FAIL() << "reads as a person does now: take 'known' off the entry (" << entry.known << ")";
        GTEST_SKIP() << "reported, not settled: " << entry.known << told;
    }
    EXPECT_TRUE(differences.empty()) << entry.source << entry.line << told;
}

INSTANTIATE_TEST_SUITE_P(Captured, RealLineTest, testing::ValuesIn(RealLines()),
                         [](const testing::TestParamInfo<RealLine>& info) { return info.param.caseName; });

// The placeholder row of an unknown symbol among real quotes: the row is that line's fault, the
// others are read and recorded. The two quotes are one reply of 2026-10-17; the placeholder was
// fetched by the same probe that day and stands between them here, as the service answers in the
// order asked.
TEST(RealReplies, PlaceholderRowAmongQuotesIsThatLinesOwnFault)
{
    const RealLine& fro = Entry("First_gb_fro_Overnight");
    const RealLine& vixy = Entry("First_gb_vixy_Overnight");
    const RealLine& unknown = Entry("First_gb_zzzz_PlaceholderRow");
    const QuoteRequest request = QuoteRequestFor(LineList({"gb_fro", "gb_zzzz", "gb_vixy"}), FirstService(), BaseUrl(FirstService()));
    EXPECT_EQ(request.url, "http://hq.test/list=gb_fro,gb_zzzz,gb_vixy");

    PriceHistory history;
    const RefreshOutcome outcome = ApplyQuoteReply(history, ToGbk(fro.line + "\n" + unknown.line + "\n" + vixy.line + "\n"),
                                                   '.', request.codes, FirstService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    ASSERT_EQ(outcome.lines.size(), 3u);
    EXPECT_EQ(outcome.lines[0].Text(Figure::Price), fro.price);
    EXPECT_TRUE(outcome.lines[0].Traded());
    ASSERT_TRUE(outcome.lines[1].Faulty());
    EXPECT_EQ(outcome.lines[1].failure.kind, RefreshFailure::Kind::NoQuote);
    EXPECT_EQ(outcome.lines[1].failure.code, "gb_zzzz");
    EXPECT_EQ(outcome.lines[2].Text(Figure::Price), vixy.price);
    EXPECT_TRUE(outcome.lines[2].Traded());
    EXPECT_EQ(outcome.text, fro.percent + " | " + fro.price + ",\r\ngb_zzzz --\r\n" + vixy.percent + " | " + vixy.price + ",\r\n");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{fro.price, "hq_str_gb_fro", vixy.price, "hq_str_gb_vixy"}));
}

// A whole reply of four markets as the service sent it, with a currency line the list cannot hold,
// a halted stock and an unknown symbol: each listed code gets its line. The list is the one the
// reply answered, in its order, less the currency.
TEST(RealReplies, OneReplyOfFourMarkets)
{
    const RealLine& shanghai = Entry("First_sh600519_AfterTheClose");
    const RealLine& hongKong = Entry("First_rt_hk00700_SlashedDate");
    const RealLine& us = Entry("First_gb_aapl_RegularSession");
    const std::string reply = ReplyFile("first-reply-2026-11-02.txt");
    // The table's lines of that day are this reply's.
    for (const RealLine* entry : {&shanghai, &hongKong, &us})
        ASSERT_NE(reply.find(entry->line + "\n"), std::string::npos) << entry->caseName;

    const QuoteRequest request = QuoteRequestFor(LineList({"sh600519", "bj430047", "rt_hk00700", "gb_aapl", "gb_zzzz"}),
                                                 FirstService(), BaseUrl(FirstService()));
    EXPECT_EQ(request.url, "http://hq.test/list=sh600519,bj430047,rt_hk00700,gb_aapl,gb_zzzz");
    PriceHistory history;
    const RefreshOutcome outcome = ApplyQuoteReply(history, ToGbk(reply), '.', request.codes, FirstService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    ASSERT_EQ(outcome.lines.size(), 5u);
    const auto expectRead = [](const QuoteLine& line, const RealLine& entry) {
        EXPECT_EQ(line.code, entry.codes.front());
        EXPECT_EQ(GbkToUtf8(line.name), entry.name);
        EXPECT_EQ(line.Text(Figure::Price), entry.price);
        EXPECT_EQ(line.percent, entry.percent);
        EXPECT_EQ(line.tradeDate, entry.date);
        EXPECT_EQ(line.tradeTime, entry.time);
        EXPECT_TRUE(line.Traded());
    };
    expectRead(outcome.lines[0], shanghai);
    EXPECT_EQ(outcome.lines[1].code, "bj430047");
    EXPECT_FALSE(outcome.lines[1].Traded()); // halted: nothing of it is recorded
    expectRead(outcome.lines[2], hongKong);
    expectRead(outcome.lines[3], us);
    ASSERT_TRUE(outcome.lines[4].Faulty());
    EXPECT_EQ(outcome.lines[4].failure.kind, RefreshFailure::Kind::NoQuote);
    EXPECT_EQ(LineText(outcome.lines[4]), "gb_zzzz --");
    // In the reply's order; nothing of the halted stock, the unknown symbol or the currency.
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{shanghai.price, KeyOf(shanghai, "sh600519"), hongKong.price,
                                                           "hq_str_rt_hk00700", us.price, "hq_str_gb_aapl"}));
}

// The second service, asked for several codes, leaves one it does not know out of its reply: that
// code shows as a line the reply did not answer, and the others are read.
TEST(RealReplies, SecondServiceLeavesAnUnknownCodeOut)
{
    const QuoteRequest request = QuoteRequestFor(LineList({"gb_fro", "gb_zzzz", "gb_vixy", "gb_aapl"}), SecondService(),
                                                 BaseUrl(SecondService()));
    EXPECT_EQ(request.url, "http://qt.test/q=usFRO,usZZZZ,usVIXY,usAAPL");
    PriceHistory history;
    const RefreshOutcome outcome =
        ApplyQuoteReply(history, ToGbk(ReplyFile("second-reply-2026-10-17.txt")), '.', request.codes, SecondService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    ASSERT_EQ(outcome.lines.size(), 4u);
    EXPECT_EQ(GbkToUtf8(outcome.lines[0].name), "Frontline Plc");
    EXPECT_EQ(outcome.lines[0].tradeDate, "2026-10-16");
    EXPECT_EQ(outcome.lines[0].tradeTime, "16:04:53");
    EXPECT_EQ(outcome.lines[1].state, QuoteLine::State::Missing);
    EXPECT_EQ(GbkToUtf8(outcome.lines[2].name), "短期期货波动ETF-ProShares");
    EXPECT_EQ(outcome.text, "-0.10 | 52.49,\r\ngb_zzzz --\r\n8.11 | 17.73,\r\n0.43 | 343.46,\r\n");
    EXPECT_EQ(history.Entries(),
              (std::vector<std::string>{"52.49", "hq_str_gb_fro", "17.73", "hq_str_gb_vixy", "343.46", "hq_str_gb_aapl"}));
}

// Each service's figures of a real line, where its field table places them, as a person reads the
// line: open, high, low and volume beside the price and the close, exact where they are numbers.
struct FiguresCase
{
    const char* caseName;
    std::array<const char*, FigureCount> texts; // in the order of Figure
};

class RealFiguresTest : public testing::TestWithParam<FiguresCase>
{
};

TEST_P(RealFiguresTest, EachFigureWhereTheTablePlacesIt)
{
    const RealLine& entry = Entry(GetParam().caseName);
    const QuoteService& service = ServiceOf(entry);
    const QuoteRequest request = QuoteRequestFor(LineList({entry.codes.front()}), service, BaseUrl(service));
    PriceHistory history;
    const RefreshOutcome outcome = ApplyQuoteReply(history, ToGbk(entry.line), '.', request.codes, service);
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    ASSERT_EQ(outcome.lines.size(), 1u);
    const QuoteLine& line = outcome.lines.front();
    for (size_t figure = 0; figure < FigureCount; ++figure) {
        const std::string expected = GetParam().texts[figure];
        EXPECT_EQ(line.figures[figure].text, expected) << "figure " << figure;
        if (figure != static_cast<size_t>(Figure::ExtendedTime)) {
            EXPECT_EQ(line.figures[figure].exact, Decimal::Read(expected)) << "figure " << figure;
        }
    }
}

// Price, close, open, high, low, volume, the price outside the session and its time.
INSTANTIATE_TEST_SUITE_P(
    Captured, RealFiguresTest,
    testing::Values(
        FiguresCase{"First_sh600519_AfterTheClose", {"1439.100", "1392.050", "1410.000", "1447.000", "1395.020", "8269122", "", ""}},
        FiguresCase{"First_rt_hk00700_SlashedDate", {"392.200", "383.600", "387.600", "397.600", "384.600", "22621767", "", ""}},
        // In the regular session: nothing traded outside it yet, and no time for it.
        FiguresCase{"First_gb_aapl_RegularSession",
                    {"339.7450", "344.6300", "342.6700", "343.8000", "339.7100", "6541136", "0.0000", ""}},
        FiguresCase{"Second_sh600519_Fall", {"1439.00", "1485.75", "1475.35", "1478.00", "1428.00", "56976", "", ""}}),
    [](const testing::TestParamInfo<FiguresCase>& info) { return std::string(info.param.caseName); });

// The trade outside the regular session that a US line of the first service carries, as a person
// reads it at the moment the line was captured: which session, its price, its percent against the
// regular close the line gives, and its time in New York. In the session a line carries none.
struct ExtendedCase
{
    const char* caseName;
    const char* capturedInBeijing; // "YYYY-MM-DD HH:MM:SS"
    std::optional<ExtendedTrade::Session> session;
    const char* price;
    const char* percent;
    const char* time;
};

class RealExtendedTest : public testing::TestWithParam<ExtendedCase>
{
};

TEST_P(RealExtendedTest, AsAPersonReadsItWhenCaptured)
{
    const ExtendedCase& c = GetParam();
    const RealLine& entry = Entry(c.caseName);
    PriceHistory history;
    const RefreshOutcome outcome = ApplyQuoteReply(history, ToGbk(entry.line), '.', {entry.codes.front()}, FirstService());
    ASSERT_TRUE(outcome.Updated()) << outcome.reason;
    const std::string at = c.capturedInBeijing;
    const auto number = [&](size_t from, size_t size) { return std::stoi(at.substr(from, size)); };
    using namespace std::chrono;
    const market::Instant captured = market::FromLocal(
        ChinaMarket(),
        sys_days(year(number(0, 4)) / month(static_cast<unsigned>(number(5, 2))) / day(static_cast<unsigned>(number(8, 2)))),
        hours(number(11, 2)) + minutes(number(14, 2)) + seconds(number(17, 2)));
    const auto trade = ExtendedTradeOf(outcome.lines.front(), captured);
    ASSERT_EQ(trade.has_value(), c.session.has_value());
    if (!trade)
        return;
    EXPECT_EQ(trade->session, *c.session);
    EXPECT_EQ(trade->price, c.price);
    EXPECT_EQ(trade->percent.Format(2), c.percent);
    EXPECT_EQ(trade->time, c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Captured, RealExtendedTest,
    testing::Values(
        ExtendedCase{"First_gb_skhy_PreMarket", "2026-08-19 18:14:25", ExtendedTrade::Session::PreMarket, "161.8000", "3.97", "06:14"},
        ExtendedCase{"First_gb_pdd_AfterHours", "2025-07-23 05:38:21", ExtendedTrade::Session::AfterHours, "115.2500", "0.18", "17:36"},
        ExtendedCase{"First_gb_aapl_RegularSession", "2026-11-02 22:58:29", std::nullopt, "", "", ""},
        // The same pre-market line read once the session has opened: its trade is no longer the latest.
        ExtendedCase{"First_gb_skhy_PreMarket", "2026-08-19 21:31:00", std::nullopt, "", "", ""}),
    [](const testing::TestParamInfo<ExtendedCase>& info) {
        return std::string(info.param.caseName) + "_" + std::to_string(info.index);
    });

struct MinutesCase
{
    const char* text;
    std::optional<int> minutes;
};

TEST(ExtendedMinutes, AsTheServiceWritesTheClock)
{
    for (const MinutesCase& c : {MinutesCase{"Aug 28 07:59PM EDT", 19 * 60 + 59}, MinutesCase{"Nov 6 05:16PM EST", 17 * 60 + 16},
                                 MinutesCase{"Jan 07 12:05AM EST", 5}, MinutesCase{"Jan 07 12:05PM EST", 12 * 60 + 5},
                                 MinutesCase{"", std::nullopt}, MinutesCase{"Aug 28 13:59PM EDT", std::nullopt},
                                 MinutesCase{"Aug 28 07:60PM EDT", std::nullopt}, MinutesCase{"2026-08-28 19:59", std::nullopt}})
        EXPECT_EQ(ExtendedMinutes(c.text), c.minutes) << c.text;
}

} // namespace
