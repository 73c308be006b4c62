#pragma once

#include "engine/QuoteService.h"

namespace varnex::engine {

// The second service's lines: v_<code as asked>="<fields cut at '~'>", the same places for every
// market: the name at 1, the price at 3, the previous close at 4, the date and time at 30 (each
// market's form in the service's row), the listing at 40. Its codes: "sh600000", "r_hk00700",
// "usBRK.B".
class TildeReader final : public ServiceReader
{
public:
    constexpr TildeReader() = default;
    std::optional<std::string> CodeFor(std::string_view listCode) const override;
    std::string ListCodeFor(std::string_view serviceCode) const override;
    std::string_view AnsweredCode(const QuoteService& service, std::string_view line) const override;
    bool ReadLine(const QuoteService& service, std::string_view line, std::string_view askedCode, int lineNumber, bool full,
                  QuoteLine& record, std::optional<ReplyError>& fault) const override;
    std::optional<MarketDate> TradeDateOf(const QuoteService& service, std::string_view line) const override;
};

extern const TildeReader TildeLines;

} // namespace varnex::engine
