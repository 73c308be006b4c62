#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

class DataFiles;
class PriceHistory;

// The reply line tokenizer: comma-delimited, double-quote quoted, blanks also separate.
std::vector<std::string> SplitQuoteLine(std::string_view line);

// What the refresh needs of the ticker window.
class TickerWindow
{
public:
    virtual ~TickerWindow() = default;
    virtual int TickerFontSize() const = 0;          // points
    virtual void SetTickerHeight(int pixels) = 0;
    virtual void ShowTickerText(const std::string& text) = 0;
};

// One blocking GET: the URL in, the body bytes out; throws on any failure.
using HttpGet = std::function<std::string(const std::string& url)>;

struct RefreshContext
{
    const DataFiles& files;
    const HttpGet& get;
    TickerWindow& window;
    std::string_view baseUrl;       // "http://host/list="
    char decimalSeparator = '.';
};

// Window height for a code list: lines (blank ones included) x points x 2 + 10.
int TickerHeight(long long codeLines, int fontPoints);

// One refresh: code list, height, one request, history update, ticker text. Reading "code.txt"
// may throw; every failure from the request on is swallowed and leaves the shown text as it was.
void RefreshQuotes(PriceHistory& history, const RefreshContext& context);

// The part after the request: updates the history from the reply body and returns the ticker text.
// Throws on a malformed line, with the entries inserted before it kept.
std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator);

} // namespace varnex::engine
