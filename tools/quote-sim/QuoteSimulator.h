#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/MarketClock.h"
#include "engine/Markets.h"
#include "loopback/LoopbackServer.h"

namespace varnex::tools {

// Answers "GET /list=<codes>" (and "GET /q=<codes>", the second service, below) with one quote line per code, in the real service's shape for the
// code's market: Shanghai, Shenzhen and Beijing
//   var quote_<code>="<GBK name>,<open>,<previous close>,<current>,<high>,<low>,...";
// Hong Kong (English name, blanks and all, then the GBK name; the date and time of its last
// session on its own clock) and the US (the date and time in China of the last trade in New York,
// the previous close at field 26). Prices take a random walk from one request to the next, unless
// a path is replayed for the code. Codes of no market get an empty value.
class QuoteSimulator
{
public:
    explicit QuoteSimulator(uint32_t seed);

    // Scripted prices instead of the walk. One line per code: "CODE CLOSE PRICE PRICE ...": the
    // previous close, then the price of each request for that code in turn; the last one stays.
    // Blank lines and lines starting with '#' are skipped. Throws std::invalid_argument naming the
    // first line that does not read.
    void ReplayPaths(const std::string& text);
    // Lines carry the trade date (and time) of China, so many days back: as on a holiday.
    void SetDaysBack(int days) { m_daysBack = days; }
    // As the real service: a request without the Referer it demands gets 403 "Kinsoku jikou
    // desu!"; lines are "var hq_str_<code>=" with 33 fields (date at 30, time at 31, then "00");
    // before 09:25 China time, and all day for a suspended code, the price is 0.000 with zero
    // open, high, low and bids.
    void SetStrict(bool strict) { m_strict = strict; }
    void Suspend(const std::string& code);
    // The clock the lines are dated by (tests); the system's by default.
    void SetClock(std::function<std::time_t()> now) { m_now = std::move(now); }

    // How a service's path fails on purpose: 403 "Forbidden", a page that is no quote lines, or
    // no answer at all. (Refused connections: run no simulator at that address.)
    enum class Failure { None, Forbidden, Garbage, Hang };
    // path: "/list=" or "/q=".
    void SetFailure(const std::string& path, Failure failure);

    LoopbackReply Handle(const LoopbackRequest& request);
    std::string QuoteLines(const std::string& codes);
    // "GET /q=<codes>", in the second service's layout: v_<code as asked>="f0~f1~...", the name
    // at 1, the price at 3, the previous close at 4, the open at 5, the date and time at 30 on the
    // market's own clock; the same stock and prices as /list= gives for its code. A code of no
    // market: v_pv_none_match="1". Strict: at most 60 codes a request, else 400.
    std::string TildeLines(const std::string& codes);

private:
    struct Stock
    {
        std::string name;
        std::string englishName;
        double previousClose = 0;
        double open = 0;
        double current = 0;
        double high = 0;
        double low = 0;
        int decimals = 2;
        std::vector<double> path; // scripted prices, if any
        size_t step = 0;
        bool suspended = false;
    };
    void Walk(Stock& stock);
    static std::string HongKongFields(const Stock& stock, const engine::Market& market, engine::market::Instant now);
    static std::string UnitedStatesFields(const Stock& stock, const engine::Market& market, engine::market::Instant now);
    std::string StrictLine(const std::string& code, Stock& stock, bool traded, const char* date, const char* clock);
    Stock& StockFor(const std::string& code);

    std::mutex m_mutex;
    std::mt19937 m_random;
    std::map<std::string, Stock> m_stocks;
    std::atomic<int> m_daysBack{0};
    std::atomic<bool> m_strict{false};
    std::map<std::string, Failure> m_failures;
    std::function<std::time_t()> m_now = [] { return std::time(nullptr); };
};

bool IsMarketCode(const std::string& code);

} // namespace varnex::tools
