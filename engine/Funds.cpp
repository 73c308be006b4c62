#include "engine/Funds.h"

#include "engine/Numbers.h"
#include "engine/ReplyFields.h"
#include "engine/Text.h"

#include <chrono>
#include <cstdio>

namespace varnex::engine {

std::string FundEntry(std::string_view nav, std::string_view date)
{
    std::string entry;
    entry.reserve(nav.size() + 1 + date.size());
    entry.append(nav);
    entry += '@';
    entry.append(date);
    return entry;
}

std::optional<FundEntryParts> ReadFundEntry(std::string_view entry)
{
    const size_t at = entry.find('@');
    if (at == std::string_view::npos || at == 0 || entry.size() - at - 1 != 10)
        return std::nullopt;
    const std::string_view date = entry.substr(at + 1);
    for (size_t i = 0; i < date.size(); ++i)
        if (i == 4 || i == 7 ? date[i] != '-' : !IsAsciiDigit(date[i]))
            return std::nullopt;
    if (!reply::IsCalendarDate(date))
        return std::nullopt;
    return FundEntryParts {entry.substr(0, at), date};
}

std::optional<FundEstimate> FundEstimateOf(const QuoteLine& line, market::Instant now)
{
    if (!line.fund || line.fund->moneyMarket || line.Faulty())
        return std::nullopt;
    const FundQuote& fund = *line.fund;
    const auto& estimate = fund.estimate.exact;
    if (!estimate || estimate->Sign() <= 0 || fund.estimateDate.empty() || fund.estimateDate != market::ChinaDate(now)
        || (!fund.navDate.empty() && fund.navDate >= fund.estimateDate))
        return std::nullopt;
    FundEstimate shown;
    shown.price = fund.estimate.text;
    shown.time = fund.estimateTime;
    shown.date = fund.estimateDate;
    if (const auto percent = ReadNumber(fund.estimatePercent, '.')) {
        bool zero = false;
        shown.percent = FormatTwoDecimals(*percent, '.', &zero);
        shown.direction = zero ? 0 : *percent < 0 ? -1 : 1;
    }
    return shown;
}

std::string ExpectedNavDate(market::Instant now)
{
    using namespace std::chrono;
    const auto china = now + market::OffsetAt(ChinaMarket(), now);
    sys_days day = floor<days>(china) - days(1);
    while (weekday(day) == Saturday || weekday(day) == Sunday)
        day -= days(1);
    const year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

bool NavIsLate(const QuoteLine& line, market::Instant now)
{
    if (!line.fund || line.fund->navDate.empty())
        return false;
    std::string expected = ExpectedNavDate(now);
    // An estimate dated before today names the last trading day: on a holiday, no later NAV is due.
    const std::string& traded = line.fund->estimateDate;
    if (!traded.empty() && traded < expected)
        expected = traded;
    return line.fund->navDate < expected;
}

market::Instant NextNavLook(market::Instant last, bool awaiting)
{
    using namespace std::chrono;
    const Market& china = ChinaMarket();
    const auto local = last + market::OffsetAt(china, last);
    const sys_days today = floor<days>(local);
    const auto timeOfDay = local - today;
    const auto isWeekday = [](sys_days day) { return weekday(day) != Saturday && weekday(day) != Sunday; };
    constexpr auto opens = hours(18);
    constexpr auto closes = hours(23);
    if (awaiting && isWeekday(today) && timeOfDay < closes) {
        if (timeOfDay < opens)
            return market::FromLocal(china, today, opens);
        const auto next = last + NavLookInterval;
        if (next < market::FromLocal(china, today, closes))
            return next;
    }
    sys_days day = today + days(1);
    while (!isWeekday(day))
        day += days(1);
    return market::FromLocal(china, day, opens);
}

bool AwaitingNavs(const std::vector<QuoteLine>& lines, market::Instant now)
{
    const std::string today = market::ChinaDate(now);
    for (const QuoteLine& line : lines)
        if (line.fund && !line.fund->moneyMarket && !line.Faulty() && line.fund->navDate < today)
            return true;
    return false;
}

} // namespace varnex::engine
