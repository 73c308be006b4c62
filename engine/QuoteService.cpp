#include "engine/QuoteService.h"

#include "engine/ListedReader.h"
#include "engine/Markets.h"
#include "engine/TildeReader.h"

#include "varnex/BuildConfig.h"

#include <array>

namespace varnex::engine {

namespace {

// How the second service writes each market's date and time, by the market's id.
constexpr std::pair<std::string_view, DateForm> SecondServiceStamps[] = {
    {"cn", DateForm::Compact}, {"hk", DateForm::SlashedTime}, {"us", DateForm::DashedTime}};

constexpr std::array<QuoteService, 2> ServiceTable = {{
    {.id = "first",
     .defaultHost = config::QuoteHost,
     .path = "/list=",
     .separator = ',',
     .mostCodes = 0,
     .reader = &ListedLines,
     .variablePrefix = "hq_str_",
     .noMatchCode = "",
     .stamps = {},
     .extendedHours = true},
    // Plain HTTP, GBK, no Referer; Shanghai, Shenzhen, Beijing, Hong Kong and the US in one
    // request. Its clients ask for at most 60 codes at a time.
    {.id = "second",
     .defaultHost = config::SecondQuoteHost,
     .path = "/q=",
     .separator = ',',
     .mostCodes = 60,
     .reader = &TildeLines,
     .variablePrefix = "v_",
     .noMatchCode = "pv_none_match",
     .stamps = SecondServiceStamps},
}};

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
    return service.reader->CodeFor(code);
}

std::string ListCodeFor(const QuoteService& service, std::string_view serviceCode)
{
    return service.reader->ListCodeFor(serviceCode);
}

} // namespace varnex::engine
