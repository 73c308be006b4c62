#pragma once

#include "engine/Decimal.h"
#include "engine/Errors.h"
#include "engine/HistoryJournal.h"
#include "engine/MarketClock.h"
#include "engine/Markets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

class LineList;
class PriceHistory;

// The reply line tokenizer: comma-delimited, double-quote quoted, blanks also separate.
std::vector<std::string> SplitQuoteLine(std::string_view line);

// The quote request's prefix for a host[:port]: "http://" + host + "/list=".
std::string QuoteBaseUrlFor(std::string_view hostAndPort);

// What a refresh asks for. The code list's line count sizes the window whether or not a request
// is made; url is empty when no code is left after trimming.
struct QuoteRequest
{
    long long codeLines = 0;
    std::string url;
    std::vector<std::string> codes; // trimmed, in order, blank lines left out
};

QuoteRequest QuoteRequestFor(const LineList& codes, std::string_view baseUrl);

// What the ticker shows before its first quotes: a line per code, "sh600000 --".
std::string AwaitingQuotesText(const std::vector<std::string>& codes);

// Why a refresh did not change the text, as precisely as it is known.
struct RefreshFailure
{
    enum class Kind {
        None,
        CannotConnect,        // refused or unreachable
        HostNotFound,
        TimedOut,
        HttpStatus,           // status holds it
        Network,              // any other failure of the request
        TooFewFields,         // reply line `line` has fewer than five fields
        PreviousCloseInvalid, // reply line `line`: the previous close is not a number, or zero
        PriceInvalid,         // reply line `line`: the price is not a number of at most 20 digits
        NoQuote,              // reply line `line` has an empty value: `code` is unknown to the service
        NoAskedQuotes,        // the reply holds no line of any code asked for (an empty reply too)
        Reply,                // any other fault of the reply
    };
    Kind kind = Kind::None;
    long status = 0;
    int line = 0; // 1-based, among the reply's lines
    std::string code;
};

// A reply line that cannot be taken: the failure, and the engine's message for it.
class ReplyError : public EngineError
{
public:
    ReplyError(const std::string& message, RefreshFailure failure)
        : EngineError(message)
        , m_failure(std::move(failure))
    {
    }
    const RefreshFailure& Failure() const { return m_failure; }

private:
    RefreshFailure m_failure;
};

// What one line of the ticker text was made of: one record per non-blank reply line, in order.
// The reply line is read into it by its market's row first; the history and the text follow.
struct QuoteLine
{
    std::string key;           // the history key, as the reply gives it
    std::string code;          // the stock's code, as the reply's variable names it
    const Market* market = &ChinaMarket(); // its row; the first row for a code no row knows
    std::string name;          // the stock's name, the reply's GBK bytes; may be empty
    std::string previousClose; // as the reply gives it
    std::string price;         // the newest price, as the reply gives it
    std::string percent;       // the percent change as shown; empty when the line shows no price
    int direction = 0;         // of the change as shown: +1 above zero, -1 below, 0 at zero or none
    std::vector<std::string> shown; // the prices shown, newest first
    // The price and the previous close as read; both 0 when the line shows no price.
    long double priceValue = 0;
    long double previousCloseValue = 0;
    // The line's trade date and time, "YYYY-MM-DD" and "HH:MM:SS" on the market's own clock, if it
    // has them.
    std::string tradeDate = {};
    std::string tradeTime = {};
    // False for a price of zero: nothing traded yet (before the opening auction) or a suspended
    // stock. Such a line records nothing, shows 0.00 and the prices recorded before, and its
    // values above stay 0.
    bool traded = true;
    // The price and the previous close as exact decimals, when the line shows a price and both
    // read as plain decimals: what alerts and holdings compare and reckon with.
    std::optional<Decimal> exactPrice = {};
    std::optional<Decimal> exactPreviousClose = {};
    // Asked for, and the reply had no line for it: the line shows "CODE --", stale, and its record
    // holds nothing but the code and its market.
    bool missing = false;
    // Not from a reply: the prices the history recorded for the code (none: "CODE --"), shown
    // until the first reply comes; percent and previous close are unknown, the exact price is the
    // newest recorded one.
    bool recorded = false;
    // A recorded line's age: the history was last written then, so its prices are that old or older.
    std::optional<market::Instant> recordedBy = {};
};

// The digits of a line as the ticker shows them: "percent | price,price," as received, "CODE --"
// for a line with nothing to show. The ticker text is these lines, each ended by CR LF.
std::string LineText(const QuoteLine& record);

// What the ticker shows before its first quotes, from what the history recorded: for each code,
// its last prices (up to six, newest first) under the key the refreshes put them under (the
// variable, "hq_str_hk00700", or for Shanghai, Shenzhen and Beijing the variable with the name),
// the name taken from that key; a code with nothing recorded shows "sh600000 --".
// The text is the lines' text.
std::vector<QuoteLine> RecordedLines(const PriceHistory& history, const std::vector<std::string>& codes,
                                     char decimalSeparator, std::string* text = nullptr);

// For a line with no trade: true when it is still before its market's pricedBy (the line's own
// time, or else the instant's on the market's clock), so nothing has traded yet; false later in
// the day, when the stock is suspended.
bool NotTradedYet(const QuoteLine& line, market::Instant now);

// A trade date a reply line carries, and the market whose clock it is on.
struct MarketDate
{
    MarketDate(std::string date, const Market* market = &ChinaMarket())
        : date(std::move(date))
        , market(market)
    {
    }
    MarketDate(const char* date, const Market* market = &ChinaMarket())
        : MarketDate(std::string(date), market)
    {
    }
    std::string date;
    const Market* market;
    bool operator==(const MarketDate&) const = default;
};

// How one refresh ended: the new ticker text, or why the shown text stays as it was.
struct RefreshOutcome
{
    enum class Status { Updated, NoCodes, RequestFailed, ReplyRejected };
    Status status = Status::NoCodes;
    std::string text;   // the whole new ticker text when Updated (it may be empty)
    std::vector<QuoteLine> lines; // one per line of text when Updated
    char decimalSeparator = '.';  // the one the numbers were read and written with
    std::string reason; // the failure's own message when RequestFailed or ReplyRejected
    HistoryChanges changes; // what went into the history, a rejected reply's included
    RefreshFailure failure;
    // The trade date of every reply line that carries one, a rejected reply's included: a line
    // that fails says nothing of the exchange's calendar that the others say.
    std::vector<MarketDate> tradeDates;
    std::vector<std::string> codes; // the codes that were asked for, as the request named them

    bool Updated() const { return status == Status::Updated; }
    static RefreshOutcome RequestFailed(std::string reason, RefreshFailure failure = {RefreshFailure::Kind::Network, 0, 0, {}})
    {
        RefreshOutcome outcome;
        outcome.status = Status::RequestFailed;
        outcome.reason = std::move(reason);
        outcome.failure = std::move(failure);
        return outcome;
    }
};

// The part after the request: updates the history from the reply body and returns the ticker text,
// with a record of each line in lines when given. A malformed line ends the reply: it is told in
// fault and the text is empty, with the entries inserted before it kept (and listed in changes).
std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                                   std::optional<ReplyError>& fault, HistoryChanges* changes = nullptr,
                                   std::vector<QuoteLine>* lines = nullptr);

// The same, throwing the fault.
std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                                   HistoryChanges* changes = nullptr, std::vector<QuoteLine>* lines = nullptr);

// The trade date of each line of a reply body that carries one, in order.
std::vector<MarketDate> TradeDatesIn(std::string_view body);

// The same, with a rejected reply turned into its outcome instead of an exception.
RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator);

// The lines of a reply that answer the codes asked for, and the asked codes that got none.
struct AskedLines
{
    // The reply with every line that answers none left empty, each line ending in LF: the lines
    // keep their numbers.
    std::string body;
    std::vector<size_t> unanswered;  // indexes into the asked codes, in order
};

// A line answers an asked code when the code its variable names (CodeOfVariable: "gb_aapl" in
// "hq_str_gb_aapl") equals the code asked, letters compared without case; each code asked is
// answered by its first such line, a code asked twice by its first two. Every other line is
// dropped unread: a reply can be far larger than the list it answers.
AskedLines AskedLinesOf(std::string_view body, const std::vector<std::string>& codes);

// The refresh of a reply to a request for these codes: only the lines that answer them are read.
// An asked code with no line shows as a missing line, "CODE --", at its place in the list; a reply
// that answers none of them (an empty one included) is rejected as NoAskedQuotes.
RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                               const std::vector<std::string>& codes);

} // namespace varnex::engine
