#pragma once

#include "control/WakeTimer.h"
#include "engine/QuoteRefresh.h"
#include "engine/Settings.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

namespace varnex::control {

// When the timer asks for a refresh: every interval, or, refreshing only while the market trades,
// at the instants the market clock plans, counted from the last refresh. Jumps of the wall clock
// and a resume after sleep are followed; a refresh that comes due while one is in flight waits
// for its end instead of being retried at once. A reply that says the market is closed today (a
// weekday holiday) moves the plan to the next weekday's opening (09:30, once the rule can tell),
// which looks again; any later reply dated today, or the clock set back, withdraws it.
class RefreshScheduler : public QObject
{
    Q_OBJECT
public:
    RefreshScheduler(WakeTimer& timer, WallClock clock, QObject* parent = nullptr);

    // The interval and the trading-hours choice. Plain ticks at an unchanged interval keep their count.
    void Apply(const engine::TickerSettings& settings);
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
    // The market is closed today, a weekday: no timer refresh until this opening has settled.
    void ClosedUntil(engine::market::Instant opening);
    // That verdict is withdrawn: a reply dated today, or the clock set back to before it.
    void Reopened();

private:
    void OnWoke();
    void Plan();
    // The holiday rule, on the trade dates of a reply that came now: sets the verdict, or withdraws it.
    void Judge(const std::vector<std::string>& tradeDates);
    void Reopen();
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
    std::optional<engine::market::Instant> m_closedUntil; // a weekday holiday: the next look
    engine::market::Instant m_closedAt{};                  // when that was learned
};

} // namespace varnex::control
