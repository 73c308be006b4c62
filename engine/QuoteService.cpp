#include "engine/QuoteService.h"

#include "engine/Markets.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>

namespace varnex::engine {

namespace {

constexpr std::array<QuoteService, 2> ServiceTable = {{
    {.id = "first",
     .name = "新浪",
     .path = "/list=",
     .separator = ',',
     .mostCodes = 0,
     .form = ReplyForm::Listed,
     .variablePrefix = "hq_str_",
     .noMatchCode = "",
     .stamps = {}},
    // Plain HTTP, GBK, no Referer; Shanghai, Shenzhen, Beijing, Hong Kong and the US in one
    // request. Its clients ask for at most 60 codes at a time.
    {.id = "second",
     .name = "腾讯",
     .path = "/q=",
     .separator = ',',
     .mostCodes = 60,
     .form = ReplyForm::Tilde,
     .variablePrefix = "v_",
     .noMatchCode = "pv_none_match",
     .stamps = {{{"cn", DateForm::Compact}, {"hk", DateForm::SlashedTime}, {"us", DateForm::DashedTime}}}},
}};

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ToAsciiUpper(c);
    return upper;
}

} // namespace

std::span<const QuoteService> QuoteServices()
{
    return ServiceTable;
}

const QuoteService& FirstService()
{
    return ServiceTable[0];
}

const QuoteService& SecondService()
{
    return ServiceTable[1];
}

std::optional<std::string> ServiceCodeFor(const QuoteService& service, std::string_view code)
{
    if (service.form == ReplyForm::Listed) {
        // A class letter goes after '$': "gb_brk$b". Asked with '.', the service gives an empty quote.
        std::string form = ServiceCode(code);
        if (const Market* market = MarketOfCode(code); market && market->lowerCaseCodes)
            std::replace(form.begin(), form.end(), '.', '$');
        return form;
    }
    const Market* market = MarketOfCode(code);
    if (!market)
        return std::nullopt;
    if (market->id == "hk") {
        // The real-time form; without "r_" the prices come late.
        const size_t hk = LowerAscii(code.substr(0, 5)) == "rt_hk" ? 5 : 2;
        return "r_hk" + std::string(code.substr(hk));
    }
    if (market->id == "us")
        return "us" + Upper(KeyCode(code).substr(3));
    return LowerAscii(code);
}

std::string ListCodeFor(const QuoteService& service, std::string_view serviceCode)
{
    if (service.form == ReplyForm::Tilde) {
        if (serviceCode.size() > 4 && LowerAscii(serviceCode.substr(0, 4)) == "r_hk")
            return "hk" + std::string(serviceCode.substr(4));
        if (serviceCode.size() > 2 && LowerAscii(serviceCode.substr(0, 2)) == "us")
            return "gb_" + LowerAscii(serviceCode.substr(2));
    }
    return std::string(serviceCode);
}

} // namespace varnex::engine
