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

// Answers "GET /list=<codes>" (and "GET /q=<codes>", the second service, below) with one quote line
// per code, field for field as the real service writes the code's market (fields counted from 0
// inside the quotes):
// - Shanghai, Shenzhen and Beijing: 33 fields, the GBK name, open, previous close, price, high, low,
//   bid, ask, volume, amount, five bids and five asks (volume and price each), the date
//   "YYYY-MM-DD" at 30, the time at 31 and "00"; a line taken after 15:00 China time has a 34th,
//   empty, as the service's lines after the close have.
// - Hong Kong: 19 fields, the English name (blanks and all), the GBK name, open, previous close,
//   high, low, price at 6, change, percent, bid, ask, amount, volume, P/E, yield, 52-week high and
//   low, then its last session's date and time on its own clock: "YYYY/MM/DD" and "HH:MM" for
//   "hk" codes, "YYYY-MM-DD" and "HH:MM:SS" for the real-time "rt_hk" ones.
// - The US: 36 fields, the name, price, percent, the date and time in China of the last trade,
//   ..., the extended hours' price, percent, change and time at 21 to 24, the session's time as New
//   York words it at 25 ("Dec 16 04:00PM EST"), the previous close at 26, the extended volume. A
//   class letter is asked after '$' ("gb_brk$b"); asked after '.' it gets an empty quote.
// - Open-end funds ("of" + six digits in the list): "f_", "fu_" and "of" lines on /list=, "jj"
//   lines on /q=; 000198 and 511990 are money-market funds.
// Prices take a random walk from one request to the next, unless a path is replayed for the code.
// Codes of no market, and those the service knows none by (all-zero digits: "sz000000",
// "hk00000"), get an empty value; a US symbol it does not know (any starting "zz") a placeholder
// row at 1.0000 with a previous close of zero, dated months back.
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
    // desu!"; lines are "var hq_str_<code>=" (else "var quote_<code>="); before 09:25 China time,
    // and all day for a suspended or delisted code, the price is 0.000 with zero open, high, low
    // and bids.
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
    // "GET /q=<codes>", in the second service's layout: v_<code as asked>="f0~f1~...", 88 fields for
    // Shanghai, Shenzhen and Beijing, 78 for Hong Kong, 73 for the US: the name at 1, the code at 2,
    // the price at 3, the previous close at 4, the open at 5, the date and time at 30 on the
    // market's own clock ("YYYYMMDDHHMMSS", "YYYY/MM/DD HH:MM:SS", "YYYY-MM-DD HH:MM:SS"), the
    // status at 40 ("S" suspended, "D" delisted, with the price at the previous close and no
    // volume); the same stock and prices as /list= gives for its code. A code it does not know
    // (Hong Kong index names are case-sensitive): v_pv_none_match="1". Strict: at most 60 codes a
    // request, else 400.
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
        long long volume = 0; // shares since the open
        double amount = 0;    // their worth
        int decimals = 2;
        std::vector<double> path; // scripted prices, if any
        size_t step = 0;
        bool suspended = false;
        bool delisted = false;
    };
    void Walk(Stock& stock);
    static std::string ChinaFields(const Stock& stock, bool traded, const std::string& date, const std::string& clock,
                                   bool afterClose);
    static std::string HongKongFields(const Stock& stock, const std::string& code, const engine::Market& market,
                                      engine::market::Instant now);
    static std::string UnitedStatesFields(const Stock& stock, const engine::Market& market, engine::market::Instant now);
    static std::string TildeLine(const std::string& asked, const std::string& code, const Stock& stock,
                                 const engine::Market& market, engine::market::Instant now, bool traded,
                                 const char* status);
    Stock& StockFor(const std::string& code);
    engine::market::Instant Now() const;
    // A fund's day: the NAV of the last weekday before today until 20:00 China time, then today's;
    // on a weekday from 09:30 until then, the day's estimate, walking as a price does.
    struct FundDay
    {
        std::string navDate;
        double nav = 0;
        double previousNav = 0;
        double estimate = 0;
        std::string estimateDate; // empty: no estimate
        std::string estimateTime;
    };
    FundDay FundDayOf(Stock& stock, engine::market::Instant now);
    // The first service's fund lines: "f_" the NAV (a money-market fund's income and yield), "fu_"
    // the estimate (empty for a money-market fund, and outside the estimate's hours), "of" the NAV
    // with its percent. All-zero digits: an unknown fund, an empty value.
    std::string FundFields(const std::string& asked, const std::string& fund);

    std::mutex m_mutex;
    std::mt19937 m_random;
    std::map<std::string, Stock> m_stocks; // by the code of /list=, "rt_hk" as "hk", a class letter after '.'
    std::atomic<int> m_daysBack{0};
    std::atomic<bool> m_strict{false};
    std::map<std::string, Failure> m_failures;
    std::function<std::time_t()> m_now = [] { return std::time(nullptr); };
};

bool IsMarketCode(const std::string& code);

} // namespace varnex::tools
