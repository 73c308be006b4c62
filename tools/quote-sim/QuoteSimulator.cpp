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

bool IsIndex(const std::string& code)
{
    return code.compare(0, 5, "sh000") == 0 || code.compare(0, 5, "sz399") == 0;
}

} // namespace

bool IsMarketCode(const std::string& code)
{
    if (code.size() != 8 || !(code.compare(0, 2, "sh") == 0 || code.compare(0, 2, "sz") == 0))
        return false;
    return std::all_of(code.begin() + 2, code.end(), [](char c) { return c >= '0' && c <= '9'; });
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
    stock.decimals = IsIndex(code) ? 3 : 2;
    stock.name = GenericName;
    stock.previousClose = 5.0 + static_cast<double>(std::stoul(code.substr(2)) % 9500) / 100.0;
    for (const auto& known : KnownStocks) {
        if (code == known.code) {
            stock.name = known.gbkName;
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

    size_t start = 0;
    while (start <= codes.size()) {
        size_t comma = codes.find(',', start);
        if (comma == std::string::npos)
            comma = codes.size();
        const std::string code = codes.substr(start, comma - start);
        start = comma + 1;
        if (code.empty())
            continue;
        if (!IsMarketCode(code)) {
            body += variable + code + "=\"\";\n";
            continue;
        }
        Stock& stock = StockFor(code);
        if (strict && (stock.suspended || beforeAuction)) {
            body += StrictLine(code, stock, false, date, clock);
            continue;
        }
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

LoopbackReply QuoteSimulator::Handle(const LoopbackRequest& request)
{
    static const std::string prefix = "/list=";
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
