#pragma once

#include "control/WakeTimer.h"
#include "engine/QuoteRecord.h"
#include "engine/Settings.h"

#include <QObject>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnex::control {

// When the timer asks for a refresh: every interval, or, refreshing only while a market of the
// listed codes trades, at the instants the markets' clocks plan, counted from the last refresh:
// the earliest of them. Jumps of the wall clock and a resume after sleep are followed; a refresh
// that comes due while one is in flight waits for its end instead of being retried at once. A
// reply whose lines of a market say it is closed today (a weekday holiday) moves that market's
// plan to its next weekday (once the rule can tell, the market's pricedBy), which looks again;
// any later reply dated today there, or the clock set back, withdraws it. One market's holiday
// stops no other. Listed funds are asked for their NAVs in the evening too (NextNavLook), until
// the day's NAVs of all have come; not on a day their row is closed.
class RefreshScheduler : public QObject
{
    Q_OBJECT
public:
    RefreshScheduler(WakeTimer& timer, WallClock clock, QObject* parent = nullptr);

    // The interval and the trading-hours choice. Plain ticks at an unchanged interval keep their count.
    void Apply(const engine::TickerSettings& settings);
    // The markets of the listed codes (one at least); the plan follows them from now.
    void SetMarkets(std::vector<const engine::Market*> markets);
    // A refresh began now, made by the timer or not, whether or not it got as far as a request:
    // the plan counts from it.
    void RefreshStarted();
    // The refresh in flight ended.
    void RefreshEnded(const engine::RefreshOutcome& outcome);
    // No refresh is asked for any more.
    void Stop();

    std::chrono::seconds Interval() const;
    engine::market::Instant Now() const { return m_clock(); }

signals:
    // The wall clock was looked at again: what depends on the time may have changed.
    void Woke();
    void RefreshDue();
    // The market is closed today, a weekday: no timer refresh for it until this opening has settled.
    void ClosedUntil(engine::market::Instant opening, const engine::Market* market);
    // That verdict is withdrawn: a reply dated today, or the clock set back to before it.
    void Reopened(const engine::Market* market);

private:
    void OnWoke();
    void Plan();
    // The holiday rule, on the trade dates of a reply that came now: sets the verdict, or withdraws it.
    void Judge(const std::vector<engine::MarketDate>& tradeDates);
    void Reopen(const engine::Market* market);
    void ReopenIfOver(engine::market::Instant now);
    engine::market::Instant Due() const;

    WakeTimer& m_timer;
    WallClock m_clock;
    engine::TickerSettings m_settings;
    bool m_applied = false;
    bool m_stopped = false;
    bool m_startedNow = false;     // set by RefreshStarted while RefreshDue is out
    bool m_waitingForEnd = false;  // due while a refresh was in flight
    engine::market::Instant m_lastRefreshAt{};
    std::vector<const engine::Market*> m_markets{&engine::ChinaMarket()};
    struct Holiday
    {
        engine::market::Instant until; // the next look
        engine::market::Instant at;    // when it was learned
    };
    std::map<const engine::Market*, Holiday> m_closed; // the markets closed today, a weekday
    // A listed fund had not the day's NAV in the last reply: the evening looks for it.
    bool m_awaitingNavs = true;
};

} // namespace varnex::control
