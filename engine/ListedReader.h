#pragma once

#include "engine/QuoteService.h"

namespace varnex::engine {

// The first service's lines: var hq_str_<code>="<fields cut at commas>", each market's fields
// where its row of the market table places them. Its codes are the list's, a US class letter
// after '$'.
class ListedReader final : public ServiceReader
{
public:
    constexpr ListedReader() = default;
    std::optional<std::string> CodeFor(std::string_view listCode) const override;
    std::string ListCodeFor(std::string_view serviceCode) const override;
    std::string_view AnsweredCode(const QuoteService& service, std::string_view line) const override;
    bool ReadLine(const QuoteService& service, std::string_view line, std::string_view askedCode, int lineNumber, bool full,
                  QuoteLine& record, std::optional<ReplyError>& fault) const override;
    std::optional<MarketDate> TradeDateOf(const QuoteService& service, std::string_view line) const override;
    // A fund ("of110022") is asked as "f_110022", its NAV, and "fu_110022", its estimate.
    std::optional<std::string> CompanionCodeFor(std::string_view listCode) const override;
    void ReadCompanion(const QuoteService& service, std::string_view line, QuoteLine& record) const override;
};

extern const ListedReader ListedLines;

} // namespace varnex::engine
