#pragma once

// Reading a service's reply line into a record: the line's variable and code, its fields by the
// service's form and the market's row, the name, the prices as written and the trade date. Nothing
// here touches the history.

#include "engine/QuoteRecord.h"
#include "engine/QuoteService.h"
#include "engine/ReplyFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::engine {

// The first service's line tokenizer: comma-delimited, double-quote quoted, blanks also separate.
std::vector<std::string> SplitQuoteLine(std::string_view line);


// The code a line of the service answers, as its reader reads it: for the first service the
// longest part of the variable after a '_' that a market's pattern knows ("gb_aapl" in
// "hq_str_gb_aapl"), else the part after the last '_'; for the second, the variable after its
// prefix ("r_hk00700" in "v_r_hk00700"). Empty for a line that sets no variable.
std::string_view AnsweredCode(const QuoteService& service, std::string_view line);

// One trimmed, non-empty reply line of the service read into record (a fresh one): its history key
// (the first service's variable, with the name for Shanghai, Shenzhen and Beijing, whichever
// service wrote the line), code, market, name, price and previous close as written, and, when
// full, its trade date and time on the market's clock. askedCode is the code of the list the line
// answers, when known: the record takes it, and its key is made from it. Returns false when the
// line cannot be taken, with the fault: too few fields, an empty quote or a placeholder row for a
// code the service does not know (NoQuote, naming the code).
bool ReadReplyLine(const QuoteService& service, std::string_view line, std::string_view askedCode, int lineNumber,
                   bool full, QuoteLine& record, std::optional<ReplyError>& fault);

// The trade date of each line of a reply body of the service that carries one, in order.
std::vector<MarketDate> TradeDatesIn(std::string_view body, const QuoteService& service = FirstService());

} // namespace varnex::engine
