#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "loopback/LoopbackServer.h"

namespace varnex::tools {

// Answers "GET /list=<codes>" with one quote line per code, in the real service's shape:
//   var quote_<code>="<GBK name>,<open>,<previous close>,<current>,<high>,<low>,...";
// Prices take a random walk from one request to the next. Codes that are not sh/sz plus six
// digits get an empty value.
class QuoteSimulator
{
public:
    explicit QuoteSimulator(uint32_t seed);

    LoopbackReply Handle(const LoopbackRequest& request);
    std::string QuoteLines(const std::string& codes);

private:
    struct Stock
    {
        std::string name;
        double previousClose = 0;
        double open = 0;
        double current = 0;
        double high = 0;
        double low = 0;
        int decimals = 2;
    };
    Stock& StockFor(const std::string& code);

    std::mutex m_mutex;
    std::mt19937 m_random;
    std::map<std::string, Stock> m_stocks;
};

bool IsMarketCode(const std::string& code);

} // namespace varnex::tools
