#include "engine/Holdings.h"

#include "engine/DataFiles.h"
#include "engine/Errors.h"
#include "engine/Markets.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <span>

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
    const Market* market = MarketOfCode(tokens[0]);
    const int units = market && market->funds ? 100 : 1;
    if (units == 1) {
        if (shares.empty() || shares.size() > MostShareDigits || !std::all_of(shares.begin(), shares.end(), IsAsciiDigit))
            return fault(HoldingFault::Shares, shares);
        for (const char c : shares)
            shareCount = shareCount * 10 + (c - '0');
    } else {
        // A fund's shares, to two decimals, counted in hundredths.
        const size_t point = shares.find('.');
        const std::string_view whole = shares.substr(0, point);
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : shares.substr(point + 1);
        if (whole.empty() || whole.size() > MostShareDigits - 2 || (point != std::string_view::npos && (fraction.empty() || fraction.size() > 2))
            || !std::all_of(whole.begin(), whole.end(), IsAsciiDigit) || !std::all_of(fraction.begin(), fraction.end(), IsAsciiDigit))
            return fault(HoldingFault::FundShares, shares);
        for (const char c : whole)
            shareCount = shareCount * 10 + (c - '0');
        for (size_t i = 0; i < 2; ++i)
            shareCount = shareCount * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    if (shareCount <= 0)
        return fault(units == 1 ? HoldingFault::Shares : HoldingFault::FundShares, shares);
    auto cost = ReadPositive(tokens[2], 4, MostCostDigits);
    if (!cost)
        return fault(HoldingFault::Cost, tokens[2]);
    if (units != 1)
        cost = *cost / Decimal::FromInteger(units);
    if (count > 3 && !IsDate(tokens[3]))
        return fault(HoldingFault::Date, tokens[3]);
    if (count > 4) {
        // The rest of the line, as written.
        const size_t extra = static_cast<size_t>(tokens[4].data() - line.data());
        return fault(HoldingFault::Extra, line.substr(extra));
    }
    Lot& lot = read.item.emplace();
    lot.code = WrittenCode(tokens[0]);
    lot.shares = shareCount;
    lot.cost = *cost;
    lot.units = units;
    lot.bought = tokens[3];
    lot.codeNumber = CodeNumber(lot.code);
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
        reckoning.averageCost = reckoning.shares > 0 ? (reckoning.paid / reckoning.shares).Rounded(4) : Decimal();
        if (reckoning.units != 1)
            reckoning.averageCost = (reckoning.paid * reckoning.units / reckoning.shares).Rounded(4);
    } catch (const EngineError&) {
        reckoning.overflow = true;
    }
}

// A stock's sums while its lots come in: the shares counted from the close and the cost of those
// bought today make its day's base, so that the figures are formed once at the end instead of five
// sums a lot. That is exact while no sum of the lot-by-lot way can pass what a decimal holds: with
// each lot of some shares at a cost of zero or more, the price and the close within PriceBound and
// what was paid within PaidBound, none reaches 2^127. A stock beyond them is reckoned again lot by
// lot with every sum checked, its overflow found where it happens.
struct Tally
{
    long long closeShares = 0;
    Decimal boughtToday;
    bool stepwise = false;
};

// 10^10 and 10^27: shares below 2^63 times twice the one, and the other, stay below 2^125.
const Decimal PriceBound = Decimal::FromInteger(10'000'000'000);
const Decimal PaidBound = Decimal::FromInteger(1'000'000'000'000'000'000) * 1'000'000'000LL;

// A line a stock can be reckoned from, with the reckoning it feeds once a lot has named it.
struct Usable
{
    uint64_t code;
    const QuoteLine* line;
    std::string_view today; // the line's trade date, else the market's today
    int reckoning = -1;
    Tally tally;
    // The price and the previous close a unit (a fund's: a hundredth of its NAVs); no close for a
    // recorded line.
    Decimal price = {};
    Decimal close = {};
};

// A line's price and previous close a unit, and the date its day counts from: a fund's NAV date.
void PriceUnits(Usable& found)
{
    const QuoteLine& line = *found.line;
    found.price = *line.Exact(Figure::Price);
    found.close = line.Exact(Figure::PreviousClose).value_or(Decimal());
    if (line.market->funds) {
        found.price = found.price / Decimal::FromInteger(100);
        found.close = found.close / Decimal::FromInteger(100);
        if (line.fund)
            found.today = line.fund->navDate;
    }
}

bool WithinPriceBound(const Decimal& value)
{
    return value <= PriceBound && value >= -PriceBound;
}

bool BoughtToday(const Lot& lot, std::string_view today)
{
    return !lot.bought.empty() && lot.bought == today;
}

// A run of lots of one stock added to its tally, or false when one of them is beyond what a tally
// holds.
bool AddToTally(Reckoning& reckoning, Tally& tally, std::span<const Lot> run, std::string_view today)
{
    // Summed in locals, not through memory at every lot.
    long long shares = reckoning.shares;
    long long closeShares = tally.closeShares;
    Decimal paid = reckoning.paid;
    Decimal boughtToday = tally.boughtToday;
    try {
        for (const Lot& lot : run) {
            if (lot.shares <= 0 || __builtin_add_overflow(shares, lot.shares, &shares))
                return false;
            const Decimal cost = lot.cost * lot.shares;
            if (cost.Sign() < 0)
                return false;
            paid = paid + cost;
            if (BoughtToday(lot, today))
                boughtToday = boughtToday + cost;
            else
                closeShares += lot.shares;
        }
    } catch (const EngineError&) {
        return false;
    }
    reckoning.shares = shares;
    reckoning.paid = paid;
    tally.closeShares = closeShares;
    tally.boughtToday = boughtToday;
    return true;
}

// A stock's figures from its tally: the price times all shares, less what each was counted from.
void FormFromTally(Reckoning& reckoning, const Usable& found)
{
    reckoning.marketValue = found.price * reckoning.shares;
    reckoning.dayBase = reckoning.recorded ? reckoning.marketValue : found.close * found.tally.closeShares + found.tally.boughtToday;
    reckoning.dayProfit = reckoning.marketValue - reckoning.dayBase;
    reckoning.totalProfit = reckoning.marketValue - reckoning.paid;
}

// One lot added to the figures of its stock, each sum checked. Bought today, its day counts from
// what was paid, not from yesterday's close; a recorded price has no close to count from, and no
// day figures.
void AddStepwise(Reckoning& reckoning, const Lot& lot, const Usable& found)
{
    if (reckoning.overflow)
        return;
    const long long shares = lot.shares;
    const Decimal price = found.price;
    const Decimal base = reckoning.recorded ? price : BoughtToday(lot, found.today) ? lot.cost : found.close;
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

// The lots of one call, a run of lots of one stock at a time, reckoned against the lines: the
// reckonings in the order the stocks first appear among the lots.
class Reckoner
{
public:
    Reckoner(const std::vector<QuoteLine>& lines, market::Instant now)
        : m_now(now)
    {
        size_t slots = 8;
        while (slots < 2 * lines.size())
            slots *= 2;
        m_slots.assign(slots, CodeSlot {});
        m_usable.reserve(lines.size());
        for (const QuoteLine& line : lines) {
            if (!CanReckonFrom(line))
                continue;
            const uint64_t code = CodeNumber(line.code);
            CodeSlot& slot = Slot(code);
            if (slot.usable < 0) {
                slot = {code, static_cast<int>(m_usable.size())};
                m_usable.push_back({code, &line, line.tradeDate, -1, {}});
            } else {
                m_usable[static_cast<size_t>(slot.usable)].line = &line; // the last line of a code counts
                m_usable[static_cast<size_t>(slot.usable)].today = line.tradeDate;
            }
            PriceUnits(m_usable[static_cast<size_t>(slot.usable)]);
        }
        m_reckonings.reserve(m_usable.size());
    }

    // Lots of one code, written one after another.
    void Add(std::span<const Lot> run)
    {
        const uint64_t code = run.front().codeNumber;
        const int usable = code == 0 ? -1 : Slot(code).usable;
        if (usable < 0)
            return;
        Usable& found = m_usable[static_cast<size_t>(usable)];
        if (found.reckoning < 0)
            Open(found, run.front());
        if (found.today.empty()
            && std::any_of(run.begin(), run.end(), [](const Lot& lot) { return !lot.bought.empty(); }))
            found.today = Today(*found.line->market);
        if (!found.tally.stepwise)
            found.tally.stepwise
                = !AddToTally(m_reckonings[static_cast<size_t>(found.reckoning)], found.tally, run, found.today);
    }

    std::vector<Reckoning> Finished(std::span<const Lot> lots)
    {
        bool stepwise = false;
        for (Usable& found : m_usable) {
            if (found.reckoning < 0)
                continue;
            Reckoning& reckoning = m_reckonings[static_cast<size_t>(found.reckoning)];
            found.tally.stepwise = found.tally.stepwise || !WithinPriceBound(found.price)
                || (!reckoning.recorded && !WithinPriceBound(found.close))
                || reckoning.paid > PaidBound;
            if (!found.tally.stepwise)
                FormFromTally(reckoning, found);
            stepwise = stepwise || found.tally.stepwise;
        }
        if (stepwise)
            ReckonStepwise(lots);
        for (Reckoning& reckoning : m_reckonings)
            Finish(reckoning);
        return std::move(m_reckonings);
    }

private:
    // A code's place in the table of usable lines: open addressing, the table at most half full.
    struct CodeSlot
    {
        uint64_t code = 0;
        int usable = -1; // the index of its line, or -1 for an empty slot
    };

    CodeSlot& Slot(uint64_t code)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = static_cast<size_t>((code * 0x9E3779B97F4A7C15ULL) >> 32) & mask;; at = (at + 1) & mask) {
            CodeSlot& slot = m_slots[at];
            if (slot.usable < 0 || slot.code == code)
                return slot;
        }
    }

    // The market's today, worked out once for each line that carries no trade date.
    std::string_view Today(const Market& market)
    {
        if (m_todays.empty())
            m_todays.reserve(m_usable.size()); // the views stay valid as more are added
        return m_todays.emplace_back(market::LocalDate(market, m_now));
    }

    // The reckoning of a stock its first lot names.
    void Open(Usable& found, const Lot& lot)
    {
        found.reckoning = static_cast<int>(m_reckonings.size());
        const QuoteLine& line = *found.line;
        Reckoning& added = m_reckonings.emplace_back();
        added.code = lot.code;
        added.codeNumber = lot.codeNumber;
        added.market = line.market;
        added.units = lot.units;
        added.tradeDate = line.fund ? line.fund->navDate : line.tradeDate;
        added.tradeTime = line.tradeTime;
        added.recorded = line.state == QuoteLine::State::Recorded;
    }

    // The stocks a tally cannot hold, reckoned again from their first lot.
    void ReckonStepwise(std::span<const Lot> lots)
    {
        for (const Usable& found : m_usable) {
            if (found.reckoning >= 0 && found.tally.stepwise) {
                m_reckonings[static_cast<size_t>(found.reckoning)].shares = 0;
                m_reckonings[static_cast<size_t>(found.reckoning)].paid = Decimal();
            }
        }
        for (const Lot& lot : lots) {
            const int usable = lot.codeNumber == 0 ? -1 : Slot(lot.codeNumber).usable;
            if (usable < 0)
                continue;
            const Usable& found = m_usable[static_cast<size_t>(usable)];
            if (found.tally.stepwise)
                AddStepwise(m_reckonings[static_cast<size_t>(found.reckoning)], lot, found);
        }
    }

    market::Instant m_now;
    std::vector<Usable> m_usable; // one for each code, in the order the lines first name it
    std::vector<CodeSlot> m_slots;
    std::vector<Reckoning> m_reckonings;
    std::vector<std::string> m_todays; // the dates of lines that carry none, worked out when needed
};

} // namespace

void ForEachHoldingLine(std::string_view text, const std::function<void(HoldingLine&&)>& each)
{
    ForEachRuleLine(text, [&](int number, std::string_view line) {
        each(line.empty() ? HoldingLine {number, std::nullopt, HoldingFault::None, {}} : ReadLot(number, line));
    });
}

std::vector<HoldingLine> ReadHoldingLines(std::string_view text)
{
    std::vector<HoldingLine> lines;
    // Room for every line at once: the lines of a million lots are not moved as the list grows.
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    ForEachHoldingLine(text, [&lines](HoldingLine&& line) { lines.push_back(std::move(line)); });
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
    if (lots.empty())
        return {};
    Reckoner reckoner(lines, now);
    for (auto run = lots.begin(); run != lots.end();) {
        const auto end
            = std::find_if(run, lots.end(), [&](const Lot& lot) { return lot.codeNumber != run->codeNumber; });
        reckoner.Add(std::span(run, end));
        run = end;
    }
    return reckoner.Finished(lots);
}

std::string Reckoning::SharesText() const
{
    if (units == 1)
        return std::to_string(shares);
    return (Decimal::FromInteger(shares) / static_cast<long long>(units)).Format(2);
}

std::string SignedAmount(Decimal amount)
{
    const std::string shown = amount.Format(2);
    return amount.Rounded(2).Sign() > 0 ? "+" + shown : shown;
}

} // namespace varnex::engine
