#include "quote-sim/QuoteSimulator.h"

#include "engine/QuoteService.h"

#include <algorithm>
#include <array>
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
// Merged away in 2015: the strict service still has its line, with nothing traded.
constexpr std::string_view DelistedCode = "sh601299";

constexpr const char* FundName = "\xC4\xA3\xC4\xE2\xBB\xEC\xBA\xCF\xBB\xF9\xBD\xF0";      // 模拟混合基金
constexpr const char* MoneyFundName = "\xC4\xA3\xC4\xE2\xBB\xF5\xB1\xD2\xBB\xF9\xBD\xF0"; // 模拟货币基金
// Money-market funds: their NAV lines carry an income and a yield instead.
bool IsMoneyFund(const std::string& digits)
{
    return digits == "000198" || digits == "511990";
}

// Fields of the second service's lines, by market.
constexpr size_t ChinaTildeFields = 88;
constexpr size_t HongKongTildeFields = 78;
constexpr size_t UnitedStatesTildeFields = 73;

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

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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

// The stock a code of the market stands for, whichever form asked: "rt_hk00700" is "hk00700",
// "gb_brk$b" is "gb_brk.b".
std::string StockCode(const std::string& code)
{
    if (Lower(code.substr(0, 5)) == "rt_hk")
        return "hk" + code.substr(5);
    return engine::KeyCode(code);
}

// The part of a code after its market's letters: "600000", "00700", "HSI", "brk.b".
std::string BareCode(const std::string& code, const engine::Market& market)
{
    return code.substr(market.id == "us" ? 3 : 2);
}

// Codes of a market the service has no stock for: all-zero numbers, US symbols starting "zz".
bool IsUnknownCode(const std::string& code, const engine::Market& market)
{
    const std::string bare = BareCode(StockCode(code), market);
    if (market.id == "us")
        return Lower(bare.substr(0, 2)) == "zz";
    return !bare.empty() && bare.find_first_not_of('0') == std::string::npos;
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

// The latest instant of New York's hours before and after its session (04:00 to 09:30, 16:00 to
// 20:00, weekdays) up to the instant; the last minute of those hours once they are over.
engine::market::Instant LastExtendedAt(const engine::Market& market, engine::market::Instant now)
{
    using namespace std::chrono;
    constexpr std::array<std::pair<minutes, minutes>, 2> extendedHours{{{hours(4), hours(9) + minutes(30)},
                                                                        {hours(16), hours(20)}}};
    engine::market::Instant last{};
    const sys_days today = floor<days>(now + engine::market::OffsetAt(market, now));
    for (sys_days day = today - days(7); day <= today; day += days(1)) {
        const weekday wd{day};
        if (wd == Saturday || wd == Sunday)
            continue;
        for (const auto& [open, close] : extendedHours)
            if (engine::market::FromLocal(market, day, open) <= now)
                last = std::max(last, std::min(now, engine::market::FromLocal(market, day, close) - minutes(1)));
    }
    return last;
}

// The fields of an instant on a market's clock.
std::tm LocalFields(const engine::Market& market, engine::market::Instant instant)
{
    const std::time_t local = (instant + engine::market::OffsetAt(market, instant)).time_since_epoch().count();
    std::tm fields{};
    gmtime_r(&local, &fields);
    return fields;
}

// An instant on a market's clock in a numeric strftime format.
std::string Stamp(const engine::Market& market, engine::market::Instant instant, const char* format)
{
    const std::tm fields = LocalFields(market, instant);
    char text[32];
    std::strftime(text, sizeof text, format, &fields);
    return text;
}

// A time as the US lines word it: "Dec 16 04:00PM EST". Spelt out here, as strftime's month and
// AM/PM follow the locale of the process the simulator runs in.
std::string WordedTime(const std::tm& fields, bool standardTime)
{
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d %02d:%02d%s %s", Months[fields.tm_mon], fields.tm_mday,
                  (fields.tm_hour + 11) % 12 + 1, fields.tm_min, fields.tm_hour < 12 ? "AM" : "PM",
                  standardTime ? "EST" : "EDT");
    return text;
}

std::string NewYorkText(const engine::Market& market, engine::market::Instant instant)
{
    return WordedTime(LocalFields(market, instant),
                      engine::market::OffsetAt(market, instant) == market.zone.standardOffset);
}

// The row the service gives a US symbol it does not know: the symbol in capitals at 1.0000, zeros,
// a previous close of zero, and a date months back at 09:30:13, worded at 25 as the same wall
// clock in New York's zone.
std::string PlaceholderFields(const std::string& code, const engine::Market& market, engine::market::Instant now)
{
    using namespace std::chrono;
    const engine::Market& china = engine::ChinaMarket();
    const sys_days chinaToday = floor<days>(now + engine::market::OffsetAt(china, now));
    const auto then = engine::market::FromLocal(china, chinaToday - days(200), hours(9) + minutes(30) + seconds(13));
    const bool standardTime = engine::market::OffsetAt(market, then) == market.zone.standardOffset;
    return Upper(BareCode(code, market)) + ",1.0000,0.00," + Stamp(china, then, "%Y-%m-%d %H:%M:%S")
        + ",0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0,0,0,0.00,--,0.00,0.00,0.00,0.00,0,0,0.0000,0.00,0.00,,"
        + WordedTime(LocalFields(china, then), standardTime) + ",0.0000,0,0," + Stamp(china, then, "%Y")
        + ",0,0.0000,0.0000,0.0000,0.0000,0.0000";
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
        Stock& stock = StockFor(StockCode(code));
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
    StockFor(StockCode(code)).suspended = true;
}

engine::market::Instant QuoteSimulator::Now() const
{
    return engine::market::Instant(std::chrono::seconds(m_now())) - std::chrono::days(m_daysBack.load());
}

QuoteSimulator::Stock& QuoteSimulator::StockFor(const std::string& code)
{
    auto found = m_stocks.find(code);
    if (found != m_stocks.end())
        return found->second;
    Stock stock;
    const std::string_view market = engine::MarketOfCode(code)->id;
    // As the service writes them: Hong Kong to 3 decimals, the US to 4.
    stock.decimals = market == "hk" ? 3 : market == "us" || market == "fund" ? 4 : IsIndex(code) ? 3 : 2;
    stock.name = market == "fund" ? (IsMoneyFund(code.substr(2)) ? MoneyFundName : FundName) : GenericName;
    stock.englishName = code;
    unsigned long digits = 0;
    for (const char c : code)
        digits = digits * 31 + static_cast<unsigned char>(c);
    stock.previousClose = market == "fund" ? 1.0 + static_cast<double>(digits % 2000) / 1000.0
                                           : 5.0 + static_cast<double>(digits % 9500) / 100.0;
    for (const auto& known : KnownStocks) {
        if (code == known.code) {
            stock.name = known.gbkName;
            stock.englishName = known.englishName;
            stock.previousClose = known.previousClose;
        }
    }
    stock.delisted = code == DelistedCode;
    std::uniform_real_distribution<double> start(-0.01, 0.01);
    stock.open = stock.previousClose * (1.0 + start(m_random));
    stock.current = stock.high = stock.low = stock.open;
    // The auction's trade.
    stock.volume = 100 * static_cast<long long>(1000 + digits % 9000);
    stock.amount = static_cast<double>(stock.volume) * stock.open;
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
    const int minute = local.tm_hour * 60 + local.tm_min;
    // The opening auction ends at 09:25; before it the real service has no price for anyone.
    const bool beforeAuction = minute < 9 * 60 + 25;
    const bool afterClose = minute >= 15 * 60;
    const std::string variable = strict ? "var hq_str_" : "var quote_";

    for (const std::string& code : CodesOf(codes)) {
        if (const std::string fund = engine::ListCodeFor(engine::FirstService(), code);
            engine::MarketOfCode(fund) == &engine::FundMarket()) {
            body += variable + code + "=\"" + FundFields(code, fund) + "\";\n";
            continue;
        }
        const engine::Market* market = engine::MarketOfCode(code);
        // The service knows a class letter after '$' only.
        const bool dotted = market && market->id == "us" && code.find('.') != std::string::npos;
        if (!market || dotted || (market->id != "us" && IsUnknownCode(code, *market))) {
            body += variable + code + "=\"\";\n";
            continue;
        }
        if (IsUnknownCode(code, *market)) {
            body += variable + code + "=\"" + PlaceholderFields(code, *market, Now()) + "\";\n";
            continue;
        }
        Stock& stock = StockFor(StockCode(code));
        if (market != &engine::ChinaMarket()) {
            Walk(stock);
            body += variable + code + "=\""
                + (market->id == "hk" ? HongKongFields(stock, code, *market, Now()) : UnitedStatesFields(stock, *market, Now()))
                + "\";\n";
            continue;
        }
        const bool traded = !(strict && (stock.suspended || stock.delisted || beforeAuction));
        if (traded)
            Walk(stock);
        body += variable + code + "=\"" + ChinaFields(stock, traded, date, clock, afterClose) + "\";\n";
    }
    return body;
}

QuoteSimulator::FundDay QuoteSimulator::FundDayOf(Stock& stock, engine::market::Instant now)
{
    using namespace std::chrono;
    const engine::Market& china = engine::ChinaMarket();
    const sys_days today = floor<days>(now + engine::market::OffsetAt(china, now));
    const auto weekdayOf = [](sys_days day) { return weekday(day) != Saturday && weekday(day) != Sunday; };
    sys_days before = today - days(1);
    while (!weekdayOf(before))
        before -= days(1);
    const auto dateOf = [&](sys_days day) { return Stamp(china, engine::market::FromLocal(china, day, hours(12)), "%Y-%m-%d"); };
    const std::string clock = engine::market::LocalTimeOfDay(china, now);
    FundDay fund;
    const bool published = weekdayOf(today) && clock >= "20:00";
    // Today's NAV, once out, a little off the last one.
    const double todays = stock.previousClose * (1.0 + static_cast<double>(static_cast<int>(stock.volume % 21) - 10) / 1000.0);
    fund.navDate = dateOf(published ? today : before);
    fund.nav = published ? todays : stock.previousClose;
    fund.previousNav = published ? stock.previousClose : stock.previousClose / 1.003;
    if (weekdayOf(today) && clock >= "09:30" && !published) {
        Walk(stock);
        fund.estimate = stock.current;
        fund.estimateDate = dateOf(today);
        fund.estimateTime = (clock < "15:00" ? clock : std::string("15:00")) + ":00";
    }
    return fund;
}

std::string QuoteSimulator::FundFields(const std::string& asked, const std::string& fund)
{
    const std::string digits = fund.substr(2);
    if (digits.find_first_not_of('0') == std::string::npos)
        return {};
    Stock& stock = StockFor(fund);
    const FundDay day = FundDayOf(stock, Now());
    const std::string form = Lower(asked.substr(0, 2));
    if (IsMoneyFund(digits))
        return form == "fu" ? std::string() : stock.name + ",0.2229,1.824,," + day.navDate + ",6799.46";
    const auto percent = [](double value, double base) { return Fixed((value - base) / base * 100.0, 4); };
    if (form == "fu") {
        if (day.estimateDate.empty())
            return {};
        return stock.name + "," + day.estimateTime + "," + Fixed(day.estimate, 4) + "," + Fixed(day.nav, 4) + ","
            + Fixed(day.nav * 1.5, 4) + ",0," + percent(day.estimate, day.nav) + "," + day.estimateDate + ","
            + Fixed(day.estimate, 4) + "," + percent(day.estimate, day.nav);
    }
    const std::string navs = Fixed(day.nav, 4) + "," + Fixed(day.nav * 1.5, 4) + "," + Fixed(day.previousNav, 4);
    if (form == "of")
        return stock.name + "," + navs + "," + Fixed((day.nav - day.previousNav) / day.previousNav * 100.0, 2) + "," + day.navDate;
    return stock.name + "," + navs + "," + day.navDate + ",24.0598";
}

void QuoteSimulator::Walk(Stock& stock)
{
    const double before = stock.current;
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
    // Some trades between two requests, more when the price moved.
    const long long traded = 100 * (20 + static_cast<long long>(std::abs(stock.current - before) / stock.previousClose * 1e5));
    stock.volume += traded;
    stock.amount += static_cast<double>(traded) * stock.current;
}

std::string QuoteSimulator::ChinaFields(const Stock& stock, bool traded, const std::string& date,
                                        const std::string& clock, bool afterClose)
{
    const int d = stock.decimals;
    const double tick = std::pow(10.0, -d);
    const auto price = [&](double value) { return traded ? Fixed(value, d) : Fixed(0, 3); };
    std::string fields = stock.name + "," + price(stock.open) + "," + Fixed(stock.previousClose, d) + ","
        + price(stock.current) + "," + price(stock.high) + "," + price(stock.low) + "," + price(stock.current) + ","
        + price(stock.current + tick) + ","
        + (traded ? std::to_string(stock.volume) + "," + Fixed(stock.amount, 3) : std::string("0,0.000"));
    // Five bids, then five asks: volume and price each.
    for (int level = 0; level < 10; ++level) {
        const double offset = (level < 5 ? -level : level - 4) * tick;
        fields += "," + (traded ? std::to_string(100 * (3 + level * 7 % 11)) : std::string("0")) + ","
            + price(stock.current + offset);
    }
    fields += "," + date + "," + clock + ",00";
    // The service's lines after the close carry one field more.
    return afterClose ? fields + "," : fields;
}

std::string QuoteSimulator::HongKongFields(const Stock& stock, const std::string& code, const engine::Market& market,
                                           engine::market::Instant now)
{
    // English name, Chinese name, open, previous close, high, low, price, change, percent, bid, ask,
    // amount, volume, P/E, yield, 52-week high and low, then the date and time: "YYYY/MM/DD" and
    // "HH:MM", or on the real-time line "YYYY-MM-DD" and "HH:MM:SS". The real-time line names an
    // index by its own name ("HSI").
    const bool realTime = Lower(code.substr(0, 5)) == "rt_hk";
    const bool index = !std::isdigit(static_cast<unsigned char>(code.back()));
    const int d = stock.decimals;
    const double change = stock.current - stock.previousClose;
    const auto tradeAt = LastTradeAt(market, now);
    const double tick = std::pow(10.0, -d);
    return (realTime && index ? code.substr(5) : stock.englishName) + "," + stock.name + "," + Fixed(stock.open, d) + ","
        + Fixed(stock.previousClose, d) + "," + Fixed(stock.high, d) + "," + Fixed(stock.low, d) + ","
        + Fixed(stock.current, d) + "," + Fixed(change, d) + "," + Fixed(change / stock.previousClose * 100, 3) + ","
        + (index ? Fixed(0, d) : Fixed(stock.current, d)) + "," + (index ? Fixed(0, d) : Fixed(stock.current + tick, d))
        + "," + Fixed(stock.amount, 0) + "," + std::to_string(stock.volume) + "," + (index ? "0.000,0.000," : "12.512,0.860,")
        + Fixed(stock.previousClose * 1.3, d) + "," + Fixed(stock.previousClose * 0.7, d) + ","
        + Stamp(market, tradeAt, realTime ? "%Y-%m-%d" : "%Y/%m/%d") + ","
        + Stamp(market, tradeAt, realTime ? "%H:%M:%S" : "%H:%M");
}

std::string QuoteSimulator::UnitedStatesFields(const Stock& stock, const engine::Market& market,
                                               engine::market::Instant now)
{
    // Name, price, percent, date and time in China of the last trade, change, open, high, low,
    // 52-week high and low, volume, average volume, market value, EPS, P/E, ..., shares out;
    // the extended hours' price, percent and change against the price, and their time (21 to 24);
    // the session's time (the close once it closed), the previous close, the extended volume,
    // and the year of the trade among the rest.
    const int d = stock.decimals;
    const double change = stock.current - stock.previousClose;
    const auto tradeAt = LastTradeAt(market, now);
    const auto sessionAt = engine::market::IsOpen(market, now) ? tradeAt : tradeAt + std::chrono::seconds(1);
    const double extended = stock.current * 1.0015;
    return stock.name + "," + Fixed(stock.current, d) + "," + Fixed(change / stock.previousClose * 100, 2) + ","
        + Stamp(engine::ChinaMarket(), tradeAt, "%Y-%m-%d %H:%M:%S") + "," + Fixed(change, d) + ","
        + Fixed(stock.open, d) + "," + Fixed(stock.high, d) + "," + Fixed(stock.low, d) + ","
        + Fixed(stock.previousClose * 1.3, d) + "," + Fixed(stock.previousClose * 0.7, d) + ","
        + std::to_string(stock.volume) + ",58196427,2890000000000,6.43,29.44,0.00,0.00,0.96,0.51,15460000000,63,"
        + Fixed(extended, d) + "," + Fixed((extended - stock.current) / stock.current * 100, 2) + ","
        + Fixed(extended - stock.current, d) + "," + NewYorkText(market, LastExtendedAt(market, now)) + ","
        + NewYorkText(market, sessionAt) + "," + Fixed(stock.previousClose, d) + ",1834567,"
        + Fixed(stock.amount, 0) + "," + Stamp(market, tradeAt, "%Y") + ",0," + Fixed(stock.current, d) + ","
        + Fixed(stock.high, d) + "," + Fixed(stock.low, d) + ",0.0000,0.0000";
}

void QuoteSimulator::SetFailure(const std::string& path, Failure failure)
{
    std::lock_guard lock(m_mutex);
    m_failures[path] = failure;
}

std::string QuoteSimulator::TildeLine(const std::string& asked, const std::string& code, const Stock& stock,
                                      const engine::Market& market, engine::market::Instant now, bool traded,
                                      const char* status)
{
    const bool china = &market == &engine::ChinaMarket();
    const bool unitedStates = market.id == "us";
    const int d = stock.decimals;
    // A suspended or delisted stock stands at its previous close with nothing traded; before the
    // auction nothing has a price.
    const bool trading = *status == '\0';
    const double price = traded ? stock.current : trading ? 0 : stock.previousClose;
    const long long volume = traded ? stock.volume / (china ? 100 : 1) : 0; // in lots of 100 in China
    const double amount = traded ? stock.amount : 0;
    const double change = traded ? stock.current - stock.previousClose : 0;
    const auto tradedPrice = [&](double value) { return Fixed(traded ? value : 0, d); };
    const double tick = std::pow(10.0, -d);
    std::vector<std::string> fields(china ? ChinaTildeFields : unitedStates ? UnitedStatesTildeFields : HongKongTildeFields);
    const std::string bare = BareCode(code, market);
    fields[0] = china ? (code.compare(0, 2, "sz") == 0 ? "51" : "1") : unitedStates ? "200" : "100";
    fields[1] = stock.name;
    fields[2] = unitedStates ? Upper(bare) : bare;
    fields[3] = Fixed(price, d);
    fields[4] = Fixed(stock.previousClose, d);
    fields[5] = tradedPrice(stock.open);
    fields[6] = std::to_string(volume);
    fields[7] = std::to_string(volume / 2);           // bought at the ask
    fields[8] = std::to_string(volume - volume / 2);  // sold at the bid
    // Five bids, then five asks: price and volume each.
    for (int level = 0; level < 5; ++level) {
        fields[9 + 2 * level] = tradedPrice(stock.current - level * tick);
        fields[10 + 2 * level] = traded ? std::to_string(3 + level * 7 % 11) : "0";
        fields[19 + 2 * level] = tradedPrice(stock.current + (level + 1) * tick);
        fields[20 + 2 * level] = traded ? std::to_string(2 + level * 5 % 13) : "0";
    }
    // The last trades at 29 are left out, as the service leaves them out mostly.
    const auto tradeAt = china ? now : LastTradeAt(market, now);
    fields[30] = Stamp(market, tradeAt, market.id == "hk" ? "%Y/%m/%d %H:%M:%S" : unitedStates ? "%Y-%m-%d %H:%M:%S" : "%Y%m%d%H%M%S");
    fields[31] = Fixed(change, d);
    fields[32] = Fixed(change / stock.previousClose * 100, 2);
    fields[33] = tradedPrice(stock.high);
    fields[34] = tradedPrice(stock.low);
    fields[35] = Fixed(price, d) + "/" + std::to_string(volume) + "/" + Fixed(amount, 0);
    fields[36] = std::to_string(volume);
    fields[37] = Fixed(amount / 10000, 0); // in ten thousands
    fields[38] = traded ? "0.28" : "0.00";
    fields[39] = unitedStates ? "29.44" : "12.51";
    fields[40] = status;
    fields[41] = tradedPrice(stock.high);
    fields[42] = tradedPrice(stock.low);
    fields[43] = Fixed(traded ? (stock.high - stock.low) / stock.previousClose * 100 : 0, 2); // the day's range, %
    fields[44] = Fixed(stock.previousClose * 2.9, 2); // market values, in hundred millions
    fields[45] = Fixed(stock.previousClose * 3.2, 2);
    fields[46] = "0.55";
    if (china) { // the day's limits
        fields[47] = Fixed(stock.previousClose * 1.1, d);
        fields[48] = Fixed(stock.previousClose * 0.9, d);
    } else {
        fields[47] = Fixed(stock.previousClose * 1.3, d); // the 52 weeks' high and low
        fields[48] = Fixed(stock.previousClose * 0.7, d);
    }
    fields[49] = traded ? "1.02" : "0.00";
    std::string line = "v_" + asked + "=\"" + fields.front();
    for (size_t i = 1; i < fields.size(); ++i)
        line += "~" + fields[i];
    return line + "\";\n";
}

std::string QuoteSimulator::TildeLines(const std::string& codes)
{
    std::string body;
    for (const std::string& asked : CodesOf(codes)) {
        // The code as /list= knows it: "r_hkHSI" as "hkHSI", "usBRK.B" as "gb_brk.b". An index name
        // in lower case stands for none.
        const std::string code = engine::ListCodeFor(engine::SecondService(), asked);
        const engine::Market* market = engine::MarketOfCode(code);
        if (!market || IsUnknownCode(code, *market)) {
            body += "v_pv_none_match=\"1\";\n";
            continue;
        }
        if (market->funds) {
            // Code, name, three unused, NAV, accumulated NAV, percent, date; a money-market fund
            // has zeros and no date.
            std::lock_guard lock(m_mutex);
            Stock& stock = StockFor(code);
            const FundDay day = FundDayOf(stock, Now());
            const std::string digits = code.substr(2);
            body += "v_" + asked + "=\"" + digits + "~" + stock.name + "~0.0000~0.0000~~";
            body += IsMoneyFund(digits) ? "0.0000~0.0000~0~~"
                                        : Fixed(day.nav, 4) + "~" + Fixed(day.nav * 1.5, 4) + "~"
                                              + Fixed((day.nav - day.previousNav) / day.previousNav * 100.0, 4) + "~" + day.navDate + "~";
            body += "\";\n";
            continue;
        }
        const auto now = Now();
        std::lock_guard lock(m_mutex);
        Stock& stock = StockFor(StockCode(code));
        const bool china = market == &engine::ChinaMarket();
        const bool strictChina = china && m_strict;
        const bool beforeAuction = china && engine::market::LocalTimeOfDay(*market, now) < "09:25";
        const char* status = strictChina && stock.delisted ? "D" : strictChina && stock.suspended ? "S" : "";
        const bool traded = !(strictChina && (*status != '\0' || beforeAuction));
        if (traded)
            Walk(stock);
        body += TildeLine(asked, code, stock, *market, now, traded, status);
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
