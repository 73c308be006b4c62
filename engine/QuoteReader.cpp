#include "engine/QuoteReader.h"

#include "engine/Text.h"

#include <utility>

namespace varnex::engine {

std::string_view AnsweredCode(const QuoteService& service, std::string_view line)
{
    return service.reader->AnsweredCode(service, line);
}

bool ReadReplyLine(const QuoteService& service, std::string_view line, std::string_view askedCode, int lineNumber,
                   bool full, QuoteLine& record, std::optional<ReplyError>& fault)
{
    return service.reader->ReadLine(service, line, askedCode, lineNumber, full, record, fault);
}

std::vector<MarketDate> TradeDatesIn(std::string_view body, const QuoteService& service)
{
    std::vector<MarketDate> dates;
    ForEachLine(body, [&](std::string_view line) {
        line = Trim(line);
        if (line.empty())
            return;
        if (auto date = service.reader->TradeDateOf(service, line))
            dates.push_back(std::move(*date));
    });
    return dates;
}

} // namespace varnex::engine
