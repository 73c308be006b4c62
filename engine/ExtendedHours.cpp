#include "engine/ExtendedHours.h"

#include "engine/Errors.h"
#include "engine/Text.h"

#include <cstdio>

namespace varnex::engine {

std::optional<int> ExtendedMinutes(std::string_view text)
{
    // Month, day, then the clock: "Aug 28 07:59PM EDT", "Nov 6 05:16PM EST".
    const size_t firstBlank = text.find(' ');
    if (firstBlank != 3)
        return std::nullopt;
    const size_t clockAt = text.find(' ', firstBlank + 1);
    if (clockAt == std::string_view::npos || clockAt - firstBlank - 1 < 1 || clockAt - firstBlank - 1 > 2)
        return std::nullopt;
    const std::string_view clock = text.substr(clockAt + 1, 7);
    if (clock.size() != 7 || clock[2] != ':' || !IsAsciiDigit(clock[0]) || !IsAsciiDigit(clock[1])
        || !IsAsciiDigit(clock[3]) || !IsAsciiDigit(clock[4]) || clock[6] != 'M' || (clock[5] != 'A' && clock[5] != 'P'))
        return std::nullopt;
    const int hour = (clock[0] - '0') * 10 + (clock[1] - '0');
    const int minute = (clock[3] - '0') * 10 + (clock[4] - '0');
    if (hour < 1 || hour > 12 || minute > 59)
        return std::nullopt;
    return (hour % 12 + (clock[5] == 'P' ? 12 : 0)) * 60 + minute;
}

std::optional<ExtendedTrade> ExtendedTradeOf(const QuoteLine& line, market::Instant now)
{
    const FigureValue& price = line[Figure::ExtendedPrice];
    const auto& regular = line.Exact(Figure::Price);
    if (!line.market->extendedHours || !line.Traded() || !price.exact || price.exact->Sign() <= 0 || !regular || regular->Sign() <= 0
        || market::IsOpen(*line.market, now))
        return std::nullopt;
    const auto minutes = ExtendedMinutes(line.Text(Figure::ExtendedTime));
    if (!minutes)
        return std::nullopt;
    const auto& session = line.market->sessions.front();
    const auto closing = line.market->sessions[1].open == line.market->sessions[1].close ? session.close
                                                                                        : line.market->sessions[1].close;
    ExtendedTrade trade;
    if (*minutes < session.open.count())
        trade.session = ExtendedTrade::Session::PreMarket;
    else if (*minutes >= closing.count())
        trade.session = ExtendedTrade::Session::AfterHours;
    else
        return std::nullopt;
    try {
        trade.percent = Decimal::PercentChange(*price.exact, *regular);
    } catch (const EngineError&) {
        return std::nullopt;
    }
    trade.price = price.text;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", *minutes / 60, *minutes % 60);
    trade.time = clock;
    return trade;
}

} // namespace varnex::engine
