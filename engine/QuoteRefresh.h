#pragma once

#include "engine/Decimal.h"
#include "engine/Errors.h"
#include "engine/HistoryJournal.h"
#include "engine/MarketClock.h"
#include "engine/Markets.h"
#include "engine/QuoteRecord.h"
#include "engine/QuoteService.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnex::engine {

class LineList;
class PriceHistory;

// What a refresh asks for. The code list's line count sizes the window whether or not a request
// is made; url is empty when no code is left after trimming.
struct QuoteRequest
{
    long long codeLines = 0;
    std::string url; // the first of urls
    // One request each, asked in turn: the service takes at most so many codes at a time.
    std::vector<std::string> urls;
    std::vector<std::string> codes; // trimmed, in order, blank lines left out
};

// The prefix of the service's requests at host[:port]: "http://" + host + the service's path.
std::string QuoteBaseUrlFor(const QuoteService& service, std::string_view hostAndPort);
// The request for the codes to the service under that prefix: each code in the service's form, a
// code it has no form for left out (it stays in codes), at most the service's number of codes a
// request.
QuoteRequest QuoteRequestFor(const LineList& codes, const QuoteService& service, std::string_view baseUrl);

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

// The part after the request: updates the history from the reply body and returns the ticker text,
// with a record of each line in lines when given. A malformed line is that line's fault: it
// records nothing, shows "CODE --" and its record holds the fault; the other lines are read and
// recorded. A reply none of whose lines reads, one at least for another reason than an unknown
// code, is told in fault with the first such line's failure, and the text is empty: nothing of it
// was recorded.
std::string UpdateHistoryFromReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                                   std::optional<ReplyError>& fault, HistoryChanges* changes = nullptr,
                                   std::vector<QuoteLine>* lines = nullptr);

// The same, with a rejected reply turned into its outcome instead of an exception.
RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator);

// The lines of a reply that answer the codes asked for, and the asked codes that got none.
struct AskedLines
{
    // The reply with every line that answers none left empty, each line ending in LF: the lines
    // keep their numbers.
    std::string body;
    std::vector<size_t> unanswered;  // indexes into the asked codes, in order
    // For each line of body, the asked code it answers (a view into the codes given), or empty.
    std::vector<std::string_view> codeOfLine;
    // The service said it knows no such code (the second service's "v_pv_none_match" line).
    bool noMatch = false;
    // The second lines asked with some codes (a fund's estimate): the code's index, the line (a
    // view into the reply given).
    std::vector<std::pair<size_t, std::string_view>> companions;
    // For each line of body, the second line that goes with it, or empty (none at all when no code
    // has a second line).
    std::vector<std::string_view> companionOfLine;
};

// A line answers an asked code when the code its variable names (CodeOfVariable: "gb_aapl" in
// "hq_str_gb_aapl") equals the code asked, letters compared without case; each code asked is
// answered by its first such line, a code asked twice by its first two. Every other line is
// dropped unread: a reply can be far larger than the list it answers.
AskedLines AskedLinesOf(std::string_view body, const std::vector<std::string>& codes,
                        const QuoteService& service = FirstService());

// The refresh of a reply to a request for these codes: only the lines that answer them are read.
// An asked code with no line shows as a missing line, "CODE --", at its place in the list; a reply
// that answers none of them (an empty one included) is rejected as NoAskedQuotes.
// A reply of the second service that says it knows no such code ("v_pv_none_match") names none:
// each asked code it left unanswered is then a line whose fault is NoQuote.
RefreshOutcome ApplyQuoteReply(PriceHistory& history, std::string_view body, char decimalSeparator,
                               const std::vector<std::string>& codes, const QuoteService& service = FirstService());

} // namespace varnex::engine
