#pragma once

#include "control/WakeTimer.h"
#include "engine/QuoteRecord.h"
#include "engine/Settings.h"

#include <QObject>

#include <map>
#include <optional>
#include <vector>
#include <string>

namespace varnex::control {

// Why the last refresh left the text as it was.
struct FailedRefresh
{
    engine::RefreshFailure failure;
    std::string reason; // the failure's own message
    // The service it is of, when the run may ask more than one; else null.
    const engine::QuoteService* service = nullptr;

    bool operator==(const FailedRefresh& other) const
    {
        return failure.kind == other.failure.kind && failure.status == other.failure.status
            && failure.line == other.failure.line && failure.code == other.failure.code && reason == other.reason
            && service == other.service;
    }
};

// The digits' state, as data: whether they are stale, since when they are current, why the last
// refresh failed, and when a market opens next while all are closed (refreshing only while they
// trade).
struct TickerState
{
    bool stale = false; // every line: nothing current yet, or the last refresh failed
    // The markets whose lines are stale by age alone: open, and not refreshed for too long.
    std::vector<const engine::Market*> staleMarkets;
    std::optional<engine::market::Instant> lastSuccess;
    std::optional<FailedRefresh> lastFailure;
    // The service whose prices the last refresh that succeeded gave, when the run may ask more than
    // one; and the ones left aside then, or in the last refresh that failed, as they were failing.
    const engine::QuoteService* source = nullptr;
    std::vector<FailedRefresh> passedOver;
    std::optional<engine::market::Instant> nextOpen;
    const engine::Market* nextOpenMarket = &engine::ChinaMarket();

    bool operator==(const TickerState&) const = default;
};

// Follows the refreshes and the clock. Stale: no refresh has succeeded yet or the last one failed,
// for every line; and (refreshing only while the markets trade) for the lines of a market that is
// open and not closed for the day, once the text is older than three refresh intervals. It sleeps
// until the next instant its state can change by time alone.
class TickerStatus : public QObject
{
    Q_OBJECT
public:
    TickerStatus(WallClock clock, WakeTimer& timer, QObject* parent = nullptr);

    const TickerState& State() const { return m_state; }

    void Apply(const engine::TickerSettings& settings);
    void RefreshEnded(const engine::RefreshOutcome& outcome);
    // The markets of the listed codes.
    void SetMarkets(std::vector<const engine::Market*> markets);
    // A weekday holiday of a market: closed until this opening, and its digits current all the same.
    void SetClosedUntil(engine::market::Instant opening, const engine::Market* market = &engine::ChinaMarket());
    // Not closed today after all.
    void ClearClosed(const engine::Market* market = &engine::ChinaMarket());
    // Looks at the clock again.
    void Update();

signals:
    void Changed(const control::TickerState& state);

private:
    // The state with its stale flag and market note worked out for now; announced when it changed.
    void Publish(TickerState next);

    WallClock m_clock;
    WakeTimer& m_timer;
    engine::TickerSettings m_settings;
    TickerState m_state;
    std::vector<const engine::Market*> m_markets{&engine::ChinaMarket()};
    std::map<const engine::Market*, engine::market::Instant> m_closedUntil;
};

} // namespace varnex::control
