#pragma once

// A quote as the ticker holds it, whichever service gave it: one record per line of the ticker,
// and how a refresh ended.

#include "engine/Decimal.h"
#include "engine/Errors.h"
#include "engine/Figures.h"
#include "engine/HistoryJournal.h"
#include "engine/MarketClock.h"
#include "engine/Markets.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace varnex::engine {

struct QuoteService;

// Why a refresh did not change the text, as precisely as it is known.
struct RefreshFailure
{
    enum class Kind {
        None,
        CannotConnect,        // refused or unreachable
        HostNotFound,
        TimedOut,
        HttpStatus,           // status holds it
        Network,              // any other failure of the request
        TooFewFields,         // reply line `line` has fewer than five fields
        PreviousCloseInvalid, // reply line `line`: the previous close is not a number, or zero
        PriceInvalid,         // reply line `line`: the price is not a number of at most 20 digits
        NoQuote,              // reply line `line` has an empty value or a placeholder: `code` is unknown to the service
        NoAskedQuotes,        // the reply holds no line of any code asked for (an empty reply too)
        Reply,                // any other fault of the reply
    };
    Kind kind = Kind::None;
    long status = 0;
    int line = 0; // 1-based, among the reply's lines
    std::string code;
};

// A reply line that cannot be taken: the failure, and the engine's message for it.
class ReplyError : public EngineError
{
public:
    ReplyError(const std::string& message, RefreshFailure failure)
        : EngineError(message)
        , m_failure(std::move(failure))
    {
    }
    const RefreshFailure& Failure() const { return m_failure; }

private:
    RefreshFailure m_failure;
};

// What a fund's line carries besides its NAV (the Price figure) and the NAV before it
// (PreviousClose). Its NAV date is not the line's trade date: a fund does not trade.
struct FundQuote
{
    // A money-market fund: no NAV, its income per 10,000 shares and its 7-day annualised yield
    // (percent) instead; nothing of it is recorded.
    bool moneyMarket = false;
    std::string navDate;         // the newest NAV's, "YYYY-MM-DD"
    std::string changePercent;   // the service's own percent of the NAV, where it gives no previous NAV
    FigureValue income;          // money market
    FigureValue yield;           // money market
    // The service's estimate of the day's NAV, while it gives one: as written, its percent against
    // the last NAV as written, its date and time ("HH:MM:SS").
    FigureValue estimate;
    std::string estimatePercent;
    std::string estimateDate;
    std::string estimateTime;
};

// What one line of the ticker text was made of: one record per non-blank reply line, in order.
// The reply line is read into it by its service's reader first; the history and the text follow.
struct QuoteLine
{
    // What the line is: a trade of a reply, or why it shows no new price.
    enum class State {
        Traded,    // a price that traded: recorded, and shown with its percent
        NoTrade,   // a price of zero: nothing traded yet (before the opening auction), or halted
        Suspended, // the service says the stock is suspended: no trade today
        Delisted,  // the service says the stock is delisted: no trade any more
        Missing,   // asked for, and the reply had no line for it: "CODE --", stale, nothing else held
        Recorded,  // not from a reply: the prices the history recorded, until the first reply comes
        Faulty,    // the line's own fault (failure says which): it records nothing, shows grey with
                   // what it showed before ("CODE --" when nothing) and says why; the other lines
                   // of the reply are not touched
    };

    std::string key;           // the history key, as the reply gives it
    std::string code;          // the stock's code, as the reply's variable names it
    const Market* market = &ChinaMarket(); // its row; the first row for a code no row knows
    std::string name;          // the stock's name, the reply's GBK bytes; may be empty
    std::string englishName;   // its name in English, where the reply line has one (ASCII); may be empty
    // The figures by name. The price and the previous close are exact only when the line traded
    // and both read as plain decimals (what alerts and holdings compare and reckon with), or, for a
    // recorded line, the newest recorded price; the others whenever they read.
    std::array<FigureValue, FigureCount> figures = {};
    std::string percent;       // the percent change as shown; empty when the line shows no price
    int direction = 0;         // of the change as shown: +1 above zero, -1 below, 0 at zero or none
    std::vector<std::string> shown; // the prices shown, newest first
    // The line's trade date and time, "YYYY-MM-DD" and "HH:MM:SS" on the market's own clock, if it
    // has them.
    std::string tradeDate = {};
    std::string tradeTime = {};
    State state = State::Traded;
    RefreshFailure failure = {}; // why, when Faulty
    // The service whose reply the line is of; none for a recorded line.
    const QuoteService* service = nullptr;
    // A recorded line's age: the history was last written then, so its prices are that old or older.
    std::optional<market::Instant> recordedBy = {};
    // A fund's own figures; nothing for a stock's line.
    std::optional<FundQuote> fund = {};

    FigureValue& operator[](Figure figure) { return figures[static_cast<size_t>(figure)]; }
    const FigureValue& operator[](Figure figure) const { return figures[static_cast<size_t>(figure)]; }
    const std::string& Text(Figure figure) const { return (*this)[figure].text; }
    const std::optional<Decimal>& Exact(Figure figure) const { return (*this)[figure].exact; }

    bool Faulty() const { return state == State::Faulty; }
    // Nothing traded on the line of a reply: a price of zero, a suspended or a delisted stock.
    bool NoTrade() const { return state == State::NoTrade || state == State::Suspended || state == State::Delisted; }
    // A trade of a reply, with its percent against the previous close: what the chart draws.
    bool Traded() const { return state == State::Traded && !percent.empty(); }
    void SetFault(RefreshFailure why)
    {
        state = State::Faulty;
        failure = std::move(why);
    }
};

// The digits of a line as the ticker shows them: "percent | price,price," as received, "CODE --"
// for a line with nothing to show. The ticker text is these lines, each ended by CR LF.
std::string LineText(const QuoteLine& record);

// A trade date a reply line carries, and the market whose clock it is on.
struct MarketDate
{
    MarketDate(std::string date, const Market* market = &ChinaMarket())
        : date(std::move(date))
        , market(market)
    {
    }
    MarketDate(const char* date, const Market* market = &ChinaMarket())
        : MarketDate(std::string(date), market)
    {
    }
    std::string date;
    const Market* market;
    bool operator==(const MarketDate&) const = default;
};

// How one refresh ended: the new ticker text, or why the shown text stays as it was.
struct RefreshOutcome
{
    enum class Status { Updated, NoCodes, RequestFailed, ReplyRejected };
    Status status = Status::NoCodes;
    std::string text;   // the whole new ticker text when Updated (it may be empty)
    std::vector<QuoteLine> lines; // one per line of text when Updated
    char decimalSeparator = '.';  // the one the numbers were read and written with
    std::string reason; // the failure's own message when RequestFailed or ReplyRejected
    HistoryChanges changes; // what went into the history, a rejected reply's included
    RefreshFailure failure;
    // The trade date of every reply line that carries one, a rejected reply's included: a line
    // that fails says nothing of the exchange's calendar that the others say.
    std::vector<MarketDate> tradeDates;
    std::vector<std::string> codes; // the codes that were asked for, as the request named them
    // The service that answered, or whose request or reply failed last; null when none was asked.
    const QuoteService* service = nullptr;
    // The services asked before it in this refresh, or left aside since they failed, and why:
    // the outcome's own service is asked only while these fail.
    struct PassedOver
    {
        const QuoteService* service = nullptr;
        RefreshFailure failure;
        std::string reason;
    };
    std::vector<PassedOver> passedOver;

    bool Updated() const { return status == Status::Updated; }
    static RefreshOutcome RequestFailed(std::string reason, RefreshFailure failure = {RefreshFailure::Kind::Network, 0, 0, {}})
    {
        RefreshOutcome outcome;
        outcome.status = Status::RequestFailed;
        outcome.reason = std::move(reason);
        outcome.failure = std::move(failure);
        return outcome;
    }
};

} // namespace varnex::engine
