#include "engine/Holdings.h"

#include "engine/DataFiles.h"
#include "engine/Errors.h"
#include "engine/Markets.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace varnex::engine {

namespace {

constexpr auto IsBlank = IsRuleBlank;


// Digits with up to `places` decimals after a '.', above zero.
std::optional<Decimal> ReadPositive(std::string_view text, size_t places, size_t wholeDigits)
{
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() > wholeDigits || (point != std::string_view::npos && (fraction.empty() || fraction.size() > places)))
        return std::nullopt;
    if (!std::all_of(whole.begin(), whole.end(), IsAsciiDigit) || !std::all_of(fraction.begin(), fraction.end(), IsAsciiDigit))
        return std::nullopt;
    const auto value = Decimal::Read(text, '.');
    if (!value || value->Sign() <= 0)
        return std::nullopt;
    return value;
}

bool IsDate(std::string_view text)
{
    using namespace std::chrono;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && !IsAsciiDigit(text[i]))
            return false;
    const auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return year_month_day(year(number(0, 4)), month(static_cast<unsigned>(number(5, 2))),
                          day(static_cast<unsigned>(number(8, 2))))
        .ok();
}

HoldingLine ReadLot(int number, std::string_view line)
{
    HoldingLine read{number, std::nullopt, HoldingFault::None, {}};
    std::array<std::string_view, 5> tokens{};
    size_t count = 0;
    for (size_t i = 0; i < line.size() && count < tokens.size();) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start)
            tokens[count++] = line.substr(start, i - start);
    }
    const auto fault = [&](HoldingFault kind, std::string_view token) {
        read.fault = kind;
        read.token = std::string(token);
        return read;
    };
    if (!IsMarketCode(tokens[0]))
        return fault(HoldingFault::Code, tokens[0]);
    const std::string_view shares = tokens[1];
    long long shareCount = 0;
    if (shares.empty() || shares.size() > MostShareDigits || !std::all_of(shares.begin(), shares.end(), IsAsciiDigit))
        return fault(HoldingFault::Shares, shares);
    for (const char c : shares)
        shareCount = shareCount * 10 + (c - '0');
    if (shareCount <= 0)
        return fault(HoldingFault::Shares, shares);
    const auto cost = ReadPositive(tokens[2], 4, MostCostDigits);
    if (!cost)
        return fault(HoldingFault::Cost, tokens[2]);
    if (count > 3 && !IsDate(tokens[3]))
        return fault(HoldingFault::Date, tokens[3]);
    if (count > 4) {
        // The rest of the line, as written.
        const size_t extra = static_cast<size_t>(tokens[4].data() - line.data());
        return fault(HoldingFault::Extra, line.substr(extra));
    }
    Lot lot;
    lot.code = WrittenCode(tokens[0]);
    lot.shares = shareCount;
    lot.cost = *cost;
    lot.bought = std::string(tokens[3]);
    lot.codeNumber = CodeNumber(lot.code);
    read.item = std::move(lot);
    return read;
}

Decimal PercentOf(Decimal part, Decimal base)
{
    return base.IsZero() ? Decimal() : Decimal::Percent(part, base);
}

// The figures worked out from the sums, once all lots are in.
void Finish(Reckoning& reckoning)
{
    if (reckoning.overflow)
        return;
    try {
        reckoning.dayPercent = PercentOf(reckoning.dayProfit, reckoning.dayBase);
        reckoning.totalPercent = PercentOf(reckoning.totalProfit, reckoning.paid);
        reckoning.averageCost =
            reckoning.shares > 0 ? (reckoning.paid / Decimal::FromInteger(reckoning.shares)).Rounded(4) : Decimal();
    } catch (const EngineError&) {
        reckoning.overflow = true;
    }
}

} // namespace

std::vector<HoldingLine> ReadHoldingLines(std::string_view text)
{
    std::vector<HoldingLine> lines;
    ForEachRuleLine(text, [&](int number, std::string_view line) {
        lines.push_back(line.empty() ? HoldingLine{number, std::nullopt, HoldingFault::None, {}} : ReadLot(number, line));
    });
    return lines;
}

std::vector<Lot> LotsOf(const std::vector<HoldingLine>& lines)
{
    std::vector<Lot> lots;
    for (const HoldingLine& line : lines)
        if (line.item)
            lots.push_back(*line.item);
    return lots;
}

bool CanReckonFrom(const QuoteLine& line)
{
    const auto& price = line.Exact(Figure::Price);
    return price && price->Sign() > 0
        && ((line.state == QuoteLine::State::Traded && line.Exact(Figure::PreviousClose))
            || line.state == QuoteLine::State::Recorded);
}

std::vector<Reckoning> Reckon(const std::vector<Lot>& lots, const std::vector<QuoteLine>& lines, market::Instant now)
{
    std::vector<Reckoning> reckonings;
    if (lots.empty())
        return reckonings;
    // The lines a stock can be reckoned from: refreshed with a trade, the price and close exact;
    // sorted by code, each with the reckoning it feeds once a lot has named it.
    struct Usable
    {
        uint64_t code;
        const QuoteLine* line;
        std::string_view today; // the line's trade date, else the market's today
        int reckoning = -1;
    };
    std::vector<Usable> usable;
    usable.reserve(lines.size());
    for (const QuoteLine& line : lines)
        if (CanReckonFrom(line))
            usable.push_back({CodeNumber(line.code), &line, line.tradeDate});
    std::stable_sort(usable.begin(), usable.end(), [](const Usable& a, const Usable& b) { return a.code < b.code; });
    reckonings.reserve(usable.size());
    std::vector<std::string> todays; // the dates of lines that carry none, worked out when needed
    todays.reserve(usable.size());
    // The line of a code: a search without branches to mispredict, the lots of one stock written
    // one after another found at once.
    const auto lineOf = [&usable](uint64_t code) -> Usable* {
        if (usable.empty())
            return nullptr;
        Usable* first = usable.data();
        for (size_t count = usable.size(); count > 1;) {
            const size_t half = count / 2;
            first = first[half].code <= code ? first + half : first;
            count -= half;
        }
        return first->code == code ? first : nullptr;
    };
    Usable* found = nullptr;
    for (const Lot& lot : lots) {
        if (!found || found->code != lot.codeNumber)
            found = lineOf(lot.codeNumber);
        if (lot.codeNumber == 0 || !found)
            continue;
        const QuoteLine& line = *found->line;
        if (found->reckoning < 0) {
            found->reckoning = static_cast<int>(reckonings.size());
            Reckoning& added = reckonings.emplace_back();
            added.code = lot.code;
            added.codeNumber = lot.codeNumber;
            added.market = line.market;
            added.tradeDate = line.tradeDate;
            added.tradeTime = line.tradeTime;
            added.recorded = line.state == QuoteLine::State::Recorded;
        }
        Reckoning& reckoning = reckonings[static_cast<size_t>(found->reckoning)];
        if (!lot.bought.empty() && found->today.empty())
            found->today = todays.emplace_back(market::LocalDate(*line.market, now));
        const long long shares = lot.shares;
        const Decimal price = *line.Exact(Figure::Price);
        // Bought today: the day's change is counted from what was paid, not from yesterday's close.
        // A recorded price has no close to count from: no day figures.
        const Decimal base = reckoning.recorded ? price
            : !lot.bought.empty() && lot.bought == found->today ? lot.cost
                                                                : *line.Exact(Figure::PreviousClose);
        if (reckoning.overflow)
            continue;
        try {
            if (__builtin_add_overflow(reckoning.shares, shares, &reckoning.shares))
                throw EngineError("Decimal overflow");
            reckoning.paid = reckoning.paid + lot.cost * shares;
            reckoning.marketValue = reckoning.marketValue + price * shares;
            reckoning.dayBase = reckoning.dayBase + base * shares;
            reckoning.dayProfit = reckoning.dayProfit + (price - base) * shares;
            reckoning.totalProfit = reckoning.totalProfit + (price - lot.cost) * shares;
        } catch (const EngineError&) {
            reckoning.overflow = true;
        }
    }
    for (Reckoning& reckoning : reckonings)
        Finish(reckoning);
    return reckonings;
}

std::string SignedAmount(Decimal amount)
{
    const std::string shown = amount.Format(2);
    return amount.Rounded(2).Sign() > 0 ? "+" + shown : shown;
}

} // namespace varnex::engine
