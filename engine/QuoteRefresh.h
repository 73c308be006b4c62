#pragma once

#include "engine/HistoryJournal.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

class LineList;
class PriceHistory;

// The reply line tokenizer: comma-delimited, double-quote quoted, blanks also separate.
std::vector<std::string> SplitQuoteLine(std::string_view line);

// One blocking GET: the URL in, the body bytes out; throws on any failure.
using HttpGet = std::function<std::string(const std::string& url)>;

// True for "host[:port]": a name of letters, digits, ".", "_" and "-", or a bracketed IPv6
// address, with an optional port of 1 to 65535.
bool IsHostAndPort(std::string_view text);

// The quote request's prefix for a host[:port]: "http://" + host + "/list=".
std::string QuoteBaseUrlFor(std::string_view hostAndPort);

// Window height for a code list: lines (blank ones included) x points x 2 + 10.
int TickerHeight(long long codeLines, int fontPoints);

// What a refresh asks for. The code list's line count sizes the window whether or not a request
// is made; url is empty when no code is left after trimming.
struct QuoteRequest
{
    long long codeLines = 0;
    std::string url;
};

QuoteRequest QuoteRequestFor(const LineList& codes, std::string_view baseUrl);

// How one refresh ended: the new ticker text, or why the shown text stays as it was.
struct RefreshOutcome
{
    enum class Status { Updated, NoCodes, RequestFailed, ReplyRejected };
    Status status = Status::NoCodes;
    std::string text;   // the whole new ticker text when Updated (it may be empty)
    std::string reason; // a short reason when RequestFailed or ReplyRejected
    HistoryChanges changes; // what went into the history, a rejected reply's included

    bool Updated() const { return status == Status::Updated; }
    static RefreshOutcome RequestFailed(std::string reason) { return {Status::RequestFailed, {}, std::move(reason), {}}; }
};

// The part after the request: updates the history from the reply body and returns the ticker text.
// Throws on a malformed line, with the entries inserted before it kept (and listed in changes).
std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                                   HistoryChanges* changes = nullptr);

// The same, with a rejected reply turned into its outcome instead of an exception.
RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator);

// One whole refresh in a single blocking call: the request for codes, the GET, the history update.
struct RefreshResult
{
    QuoteRequest request;
    RefreshOutcome outcome;
};
RefreshResult RefreshQuotes(PriceHistory& history, const LineList& codes, const HttpGet& get, std::string_view baseUrl,
                            char decimalSeparator);

} // namespace varnex::engine
