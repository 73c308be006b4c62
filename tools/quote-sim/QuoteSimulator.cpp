#include "quote-sim/QuoteSimulator.h"

#include "engine/QuoteService.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <stdexcept>

namespace varnex::tools {

namespace {

struct KnownStock
{
    const char* code;
    const char* gbkName;
    double previousClose;
    const char* englishName = ""; // Hong Kong lines carry one before the Chinese name
};

// Names in GBK, as the real service sends them.
constexpr KnownStock KnownStocks[] = {
    {"sh000001", "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD", 3304.700},  // 上证指数
    {"sz399001", "\xC9\xEE\xD6\xA4\xB3\xC9\xD6\xB8", 10512.300}, // 深证成指
    {"sh601299", "\xD6\xD0\xB9\xFA\xB1\xB1\xB3\xB5", 6.28},      // 中国北车
    {"sz002315", "\xBD\xB9\xB5\xE3\xBF\xC6\xBC\xBC", 31.45},     // 焦点科技
    {"sh600000", "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", 7.83},      // 浦发银行
    {"sh601318", "\xD6\xD0\xB9\xFA\xC6\xBD\xB0\xB2", 48.90},     // 中国平安
    {"sz000001", "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0", 11.02},     // 平安银行
    {"sh600519", "\xB9\xF3\xD6\xDD\xC3\xA9\xCC\xA8", 1688.00},   // 贵州茅台
    {"bj920118", "\xB1\xB1\xBD\xBB\xCB\xF9\xB9\xC9\xC6\xB1", 12.34},  // 北交所股票
    {"hk00700", "\xCC\xDA\xD1\xB6\xBF\xD8\xB9\xC9", 400.0, "TENCENT"},           // 腾讯控股
    {"hk00941", "\xD6\xD0\xB9\xFA\xD2\xC6\xB6\xAF", 80.0, "CHINA MOBILE"},       // 中国移动
    {"hkHSI", "\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD", 20000.0, "Hang Seng Main Index"}, // 恒生指数
    {"gb_aapl", "\xC6\xBB\xB9\xFB", 190.0},                                       // 苹果
    {"gb_brk.b", "\xB2\xAE\xBF\xCB\xCF\xA3\xB6\xFB \xB9\xFE\xC8\xF6\xCE\xA4 B", 400.0}, // 伯克希尔 哈撒韦 B
};
constexpr const char* GenericName = "\xB9\xC9\xC6\xB1"; // 股票

std::string Fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// True when the request head holds this header line (the name in any case, the value exact).
bool HasHeaderLine(const std::string& head, std::string_view line)
{
    const size_t colon = line.find(':');
    const std::string name = Lower(std::string(line.substr(0, colon + 1)));
    const std::string_view value = line.substr(colon + 1);
    size_t start = head.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        const size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            break;
        const std::string headerLine = head.substr(start, end - start);
        if (Lower(headerLine.substr(0, name.size())) == name) {
            std::string_view rest(headerLine);
            rest.remove_prefix(name.size());
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            std::string_view wanted = value;
            while (!wanted.empty() && wanted.front() == ' ')
                wanted.remove_prefix(1);
            if (rest == wanted)
                return true;
        }
        start = end;
    }
    return false;
}

// The codes of a request's list, cut at commas, empty ones left out.
std::vector<std::string> CodesOf(const std::string& list)
{
    std::vector<std::string> codes;
    for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        if (comma > start)
            codes.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return codes;
}

bool IsIndex(const std::string& code)
{
    return code.compare(0, 5, "sh000") == 0 || code.compare(0, 5, "sz399") == 0;
}

// Where the market's last session stands at the instant: the instant itself while it trades,
// else the close of the latest session before it.
engine::market::Instant LastTradeAt(const engine::Market& market, engine::market::Instant now)
{
    using namespace std::chrono;
    if (engine::market::IsOpen(market, now))
        return now;
    engine::market::Instant last{};
    const sys_days today = floor<days>(now + engine::market::OffsetAt(market, now));
    for (sys_days day = today - days(7); day <= today; day += days(1)) {
        const weekday wd{day};
        if (wd == Saturday || wd == Sunday)
            continue;
        for (const auto& session : market.sessions) {
            if (session.close <= session.open)
                continue;
            const auto close = engine::market::FromLocal(market, day, session.close);
            if (close <= now)
                last = std::max(last, close - seconds(1));
        }
    }
    return last;
}

std::string Stamp(const engine::Market& market, engine::market::Instant instant, const char* format)
{
    const std::time_t local = (instant + engine::market::OffsetAt(market, instant)).time_since_epoch().count();
    std::tm fields{};
    gmtime_r(&local, &fields);
    char text[32];
    std::strftime(text, sizeof text, format, &fields);
    return text;
}

} // namespace

bool IsMarketCode(const std::string& code)
{
    return engine::MarketOfCode(code) != nullptr;
}

QuoteSimulator::QuoteSimulator(uint32_t seed)
    : m_random(seed)
{
}

void QuoteSimulator::ReplayPaths(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::lock_guard lock(m_mutex);
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream fields(line);
        std::string code;
        if (!(fields >> code) || code.front() == '#')
            continue;
        std::vector<double> numbers;
        bool readable = IsMarketCode(code);
        for (std::string field; readable && fields >> field;) {
            char* end = nullptr;
            const double value = std::strtod(field.c_str(), &end);
            readable = *end == '\0' && value >= 0;
            numbers.push_back(value);
        }
        if (!readable || numbers.size() < 2)
            throw std::invalid_argument("line " + std::to_string(number) + " of the path is not CODE CLOSE PRICE...");
        Stock& stock = StockFor(code);
        stock.previousClose = stock.open = numbers.front();
        stock.path.assign(numbers.begin() + 1, numbers.end());
        stock.step = 0;
        stock.decimals = 2;
    }
}

void QuoteSimulator::Suspend(const std::string& code)
{
    if (!IsMarketCode(code))
        throw std::invalid_argument("not a market code: " + code);
    std::lock_guard lock(m_mutex);
    StockFor(code).suspended = true;
}

QuoteSimulator::Stock& QuoteSimulator::StockFor(const std::string& code)
{
    auto found = m_stocks.find(code);
    if (found != m_stocks.end())
        return found->second;
    Stock stock;
    const std::string_view market = engine::MarketOfCode(code)->id;
    // As the service writes them: Hong Kong to 3 decimals, the US to 4.
    stock.decimals = market == "hk" ? 3 : market == "us" ? 4 : IsIndex(code) ? 3 : 2;
    stock.name = GenericName;
    stock.englishName = code;
    unsigned long digits = 0;
    for (const char c : code)
        digits = digits * 31 + static_cast<unsigned char>(c);
    stock.previousClose = 5.0 + static_cast<double>(digits % 9500) / 100.0;
    for (const auto& known : KnownStocks) {
        if (code == known.code) {
            stock.name = known.gbkName;
            stock.englishName = known.englishName;
            stock.previousClose = known.previousClose;
        }
    }
    std::uniform_real_distribution<double> start(-0.01, 0.01);
    stock.open = stock.previousClose * (1.0 + start(m_random));
    stock.current = stock.high = stock.low = stock.open;
    return m_stocks.emplace(code, stock).first->second;
}

std::string QuoteSimulator::QuoteLines(const std::string& codes)
{
    std::lock_guard lock(m_mutex);
    std::string body;
    // The exchange's own clock: China time, UTC+8 all year, whatever the machine's zone.
    const std::time_t china = m_now() + 8 * 3600 - static_cast<std::time_t>(m_daysBack) * 86400;
    std::tm local {};
    gmtime_r(&china, &local);
    char date[16];
    char clock[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    const bool strict = m_strict;
    // The opening auction ends at 09:25; before it the real service has no price for anyone.
    const bool beforeAuction = local.tm_hour * 60 + local.tm_min < 9 * 60 + 25;
    const std::string variable = strict ? "var hq_str_" : "var quote_";

    for (const std::string& code : CodesOf(codes)) {
        const engine::Market* market = engine::MarketOfCode(code);
        if (!market) {
            body += variable + code + "=\"\";\n";
            continue;
        }
        Stock& stock = StockFor(code);
        if (market != &engine::ChinaMarket()) {
            Walk(stock);
            const auto now = engine::market::Instant(std::chrono::seconds(m_now()))
                - std::chrono::days(m_daysBack.load());
            body += variable + code + "=\"" + (market->id == "hk" ? HongKongFields(stock, *market, now)
                                                                  : UnitedStatesFields(stock, *market, now))
                + "\";\n";
            continue;
        }
        if (strict && (stock.suspended || beforeAuction)) {
            body += StrictLine(code, stock, false, date, clock);
            continue;
        }
        Walk(stock);
        if (strict) {
            body += StrictLine(code, stock, true, date, clock);
            continue;
        }
        const int d = stock.decimals;
        body += "var quote_" + code + "=\"" + stock.name + "," + Fixed(stock.open, d) + ","
            + Fixed(stock.previousClose, d) + "," + Fixed(stock.current, d) + "," + Fixed(stock.high, d) + ","
            + Fixed(stock.low, d) + "," + Fixed(stock.current, d) + "," + Fixed(stock.current, d)
            + ",1024300,8620031.00," + date + "," + clock + ",00\";\n";
    }
    return body;
}

void QuoteSimulator::Walk(Stock& stock)
{
    if (!stock.path.empty()) {
        stock.current = stock.path[std::min(stock.step++, stock.path.size() - 1)];
    } else {
        // A step of at most 0.3 %, held within the day's 10 % limits.
        std::uniform_real_distribution<double> step(-0.003, 0.003);
        const double limit = stock.previousClose * 0.1;
        stock.current = std::clamp(stock.current * (1.0 + step(m_random)), stock.previousClose - limit,
                                   stock.previousClose + limit);
    }
    stock.high = std::max(stock.high, stock.current);
    stock.low = std::min(stock.low, stock.current);
}

std::string QuoteSimulator::HongKongFields(const Stock& stock, const engine::Market& market, engine::market::Instant now)
{
    // English name, Chinese name, open, previous close, high, low, price, change, percent, bid, ask,
    // turnover, volume, P/E, yield, 52-week high and low, date "YYYY/MM/DD", time "HH:MM".
    const int d = stock.decimals;
    const double change = stock.current - stock.previousClose;
    const auto tradeAt = LastTradeAt(market, now);
    return stock.englishName + "," + stock.name + "," + Fixed(stock.open, d) + "," + Fixed(stock.previousClose, d) + ","
        + Fixed(stock.high, d) + "," + Fixed(stock.low, d) + "," + Fixed(stock.current, d) + "," + Fixed(change, d) + ","
        + Fixed(change / stock.previousClose * 100, 3) + "," + Fixed(stock.current, d) + "," + Fixed(stock.current, d)
        + ",4917345560,16937584,12.512,0.000," + Fixed(stock.previousClose * 1.3, d) + ","
        + Fixed(stock.previousClose * 0.7, d) + "," + Stamp(market, tradeAt, "%Y/%m/%d") + ","
        + Stamp(market, tradeAt, "%H:%M");
}

std::string QuoteSimulator::UnitedStatesFields(const Stock& stock, const engine::Market& market,
                                               engine::market::Instant now)
{
    // Name, price, percent, date and time in China, change, open, high, low, 52-week high and low,
    // volume, average volume, market value, EPS, P/E, and so on up to the previous close at 26.
    const int d = stock.decimals;
    const double change = stock.current - stock.previousClose;
    const auto tradeAt = LastTradeAt(market, now);
    std::string fields = stock.name + "," + Fixed(stock.current, d) + "," + Fixed(change / stock.previousClose * 100, 2)
        + "," + Stamp(engine::ChinaMarket(), tradeAt, "%Y-%m-%d %H:%M:%S") + "," + Fixed(change, d) + ","
        + Fixed(stock.open, d) + "," + Fixed(stock.high, d) + "," + Fixed(stock.low, d) + ","
        + Fixed(stock.previousClose * 1.3, d) + "," + Fixed(stock.previousClose * 0.7, d)
        + ",53720631,58196427,2890000000000,6.43,29.44,0.00,0.00,0.96,0.51,15460000000,63,0.0000,0.00,0.0000,0.0000,"
        + Stamp(market, tradeAt, "%b %d %I:%M%p ")
        + (engine::market::OffsetAt(market, tradeAt) == market.zone.standardOffset ? "EST" : "EDT") + ","
        + Fixed(stock.previousClose, d);
    // After the previous close: after-hours price, change, percent, volume and the like.
    return fields + "," + Fixed(stock.current, d) + ",0.00,0.00,0," + Stamp(market, tradeAt, "%Y-%m-%d") + ",0,0,0,0";
}

std::string QuoteSimulator::StrictLine(const std::string& code, Stock& stock, bool traded, const char* date,
                                       const char* clock)
{
    const int d = stock.decimals;
    const auto price = [&](double value) { return traded ? Fixed(value, d) : Fixed(0, 3); };
    std::string line = "var hq_str_" + code + "=\"" + stock.name + "," + price(stock.open) + ","
        + Fixed(stock.previousClose, d) + "," + price(stock.current) + "," + price(stock.high) + "," + price(stock.low)
        + "," + price(stock.current) + "," + price(stock.current) + "," + (traded ? "1024300,8620031.00" : "0,0.000");
    // Five bids, then five asks: volume and price each.
    for (int level = 0; level < 10; ++level) {
        const double offset = (level < 5 ? -level : level - 4) * std::pow(10.0, -d);
        line += "," + std::string(traded ? "100" : "0") + "," + price(stock.current + offset);
    }
    return line + "," + date + "," + clock + ",00\";\n";
}

void QuoteSimulator::SetFailure(const std::string& path, Failure failure)
{
    std::lock_guard lock(m_mutex);
    m_failures[path] = failure;
}

std::string QuoteSimulator::TildeLines(const std::string& codes)
{
    std::string body;
    for (const std::string& asked : CodesOf(codes)) {
        // The code as /list= knows it.
        const std::string code = engine::ListCodeFor(engine::SecondService(), asked);
        const engine::Market* market = engine::MarketOfCode(code);
        if (!market) {
            body += "v_pv_none_match=\"1\";\n";
            continue;
        }
        const auto now = engine::market::Instant(std::chrono::seconds(m_now())) - std::chrono::days(m_daysBack.load());
        std::lock_guard lock(m_mutex);
        Stock& stock = StockFor(code);
        const bool china = market == &engine::ChinaMarket();
        const bool beforeAuction = china && engine::market::LocalTimeOfDay(*market, now) < "09:25";
        const bool traded = !(china && m_strict && (stock.suspended || beforeAuction));
        if (traded)
            Walk(stock);
        const int d = stock.decimals;
        const auto tradeAt = china ? now : LastTradeAt(*market, now);
        const char* stampForm = market->id == "hk" ? "%Y/%m/%d %H:%M:%S" : market->id == "us" ? "%Y-%m-%d %H:%M:%S" : "%Y%m%d%H%M%S";
        const double change = traded ? stock.current - stock.previousClose : 0;
        // 0 the market, 1 name, 2 code, 3 price, 4 previous close, 5 open, 6 volume, 7 outer, 8 inner,
        // 9-28 five bids and asks, 29 last trades, 30 date and time, 31 change, 32 percent,
        // 33 high, 34 low, ...
        std::string line = "v_" + asked + "=\"" + (china ? "1" : market->id == "hk" ? "100" : "200") + "~" + stock.name + "~"
            + asked + "~" + (traded ? Fixed(stock.current, d) : Fixed(0, d)) + "~" + Fixed(stock.previousClose, d) + "~"
            + (traded ? Fixed(stock.open, d) : Fixed(0, d)) + "~1024300~512000~512300";
        for (int level = 0; level < 10; ++level)
            line += "~" + (traded ? Fixed(stock.current, d) : Fixed(0, d)) + "~100";
        line += "~~" + Stamp(*market, tradeAt, stampForm) + "~" + Fixed(change, d) + "~"
            + Fixed(change / stock.previousClose * 100, 2) + "~" + Fixed(traded ? stock.high : 0, d) + "~"
            + Fixed(traded ? stock.low : 0, d) + "~~1024300~8620~0.28~12.51~";
        body += line + "\";\n";
    }
    return body;
}

LoopbackReply QuoteSimulator::Handle(const LoopbackRequest& request)
{
    static const std::string prefix = "/list=";
    static const std::string second = "/q=";
    const std::string path = request.target.compare(0, second.size(), second) == 0 ? second : prefix;
    Failure failure = Failure::None;
    {
        std::lock_guard lock(m_mutex);
        if (const auto set = m_failures.find(path); set != m_failures.end())
            failure = set->second;
    }
    switch (failure) {
    case Failure::Forbidden:
        return {HttpResponse("403 Forbidden", "Forbidden"), false};
    case Failure::Garbage:
        return {HttpResponse("200 OK", "<html><body>Service unavailable</body></html>\n"), false};
    case Failure::Hang:
        return {{}, false, true};
    case Failure::None:
        break;
    }
    if (path == second) {
        if (request.raw.compare(0, 4, "GET ") != 0)
            return {HttpResponse("404 Not Found", "not found\n"), false};
        const std::string codes = request.target.substr(second.size());
        if (m_strict && std::count(codes.begin(), codes.end(), ',') >= 60)
            return {HttpResponse("400 Bad Request", "too many codes\n"), false};
        return {HttpResponse("200 OK", TildeLines(codes), {"Content-Type: text/html; charset=GBK"}), false};
    }
    if (m_strict) {
        for (const auto& header : engine::QuoteServiceHeaders)
            if (!HasHeaderLine(request.raw, header.line))
                return {HttpResponse("403 Forbidden", "Kinsoku jikou desu!"), false};
    }
    if (request.raw.compare(0, 4, "GET ") != 0 || request.target.compare(0, prefix.size(), prefix) != 0)
        return {HttpResponse("404 Not Found", "not found\n"), false};
    return {HttpResponse("200 OK", QuoteLines(request.target.substr(prefix.size())),
                         {"Content-Type: application/javascript; charset=GBK", "Cache-Control: no-cache"}),
            false};
}

} // namespace varnex::tools
