#include "control/RefreshScheduler.h"

#include <algorithm>

namespace varnex::control {

RefreshScheduler::RefreshScheduler(WakeTimer& timer, WallClock clock, QObject* parent)
    : QObject(parent)
    , m_timer(timer)
    , m_clock(std::move(clock))
{
    connect(&m_timer, &WakeTimer::Woke, this, &RefreshScheduler::OnWoke);
}

std::chrono::seconds RefreshScheduler::Interval() const
{
    return engine::RefreshInterval(m_settings.refresh);
}

void RefreshScheduler::Apply(const engine::TickerSettings& settings)
{
    const bool plainBefore = m_applied && !m_settings.tradingHoursOnly;
    const bool sameTicks = plainBefore && !settings.tradingHoursOnly && settings.refresh == m_settings.refresh;
    m_settings = settings;
    m_applied = true;
    if (m_stopped || sameTicks)
        return; // the same interval again must not restart the count
    m_waitingForEnd = false;
    if (m_settings.tradingHoursOnly)
        Plan();
    else
        m_timer.Repeat(std::chrono::milliseconds(engine::RefreshIntervalMs(m_settings.refresh)));
}

void RefreshScheduler::RefreshStarted()
{
    m_lastRefreshAt = Now();
    m_startedNow = true;
    m_waitingForEnd = false;
    if (m_settings.tradingHoursOnly && !m_stopped)
        Plan();
}

void RefreshScheduler::RefreshEnded(const engine::RefreshOutcome& outcome)
{
    if (m_settings.tradingHoursOnly)
        Judge(outcome.tradeDates);
    if (!m_waitingForEnd || m_stopped)
        return;
    m_waitingForEnd = false;
    Plan();
}

void RefreshScheduler::Judge(const std::vector<std::string>& tradeDates)
{
    const auto now = Now();
    if (engine::market::ClosedToday(now, tradeDates)) {
        const auto opening = engine::market::NextWeekdayOpening(now);
        // Looked at again once the rule can tell: 09:30, after the opening auction. Before
        // then the old dates of another closed day would look the same as a late feed.
        m_closedAt = now;
        m_closedUntil = opening + std::chrono::minutes(15);
        emit ClosedUntil(opening);
    } else if (m_closedUntil
               && std::find(tradeDates.begin(), tradeDates.end(), engine::market::ChinaDate(now)) != tradeDates.end()) {
        Reopen(); // trading today after all
    } else {
        return;
    }
    if (!m_waitingForEnd && !m_stopped)
        Plan();
}

void RefreshScheduler::ReopenIfOver(engine::market::Instant now)
{
    // The next opening has come, or the clock was set back to before the verdict: it looks again.
    if (m_closedUntil && (now >= *m_closedUntil || now < m_closedAt))
        Reopen();
}

void RefreshScheduler::Reopen()
{
    m_closedUntil.reset();
    emit Reopened();
}

engine::market::Instant RefreshScheduler::Due() const
{
    const auto planned = engine::market::NextTimerRefresh(m_lastRefreshAt, Interval());
    return m_closedUntil ? std::max(planned, *m_closedUntil) : planned;
}

void RefreshScheduler::Stop()
{
    m_stopped = true;
    m_timer.Stop();
}

void RefreshScheduler::Plan()
{
    const auto now = Now();
    if (now < m_lastRefreshAt)
        m_lastRefreshAt = now; // the clock went back: plan from now
    ReopenIfOver(now);
    m_timer.WakeAt(Due());
}

void RefreshScheduler::OnWoke()
{
    if (m_stopped)
        return;
    emit Woke();
    if (!m_settings.tradingHoursOnly) {
        emit RefreshDue();
        return;
    }
    const auto now = Now();
    ReopenIfOver(now);
    const bool due = now >= m_lastRefreshAt && now >= Due();
    if (!due) {
        Plan();
        return;
    }
    m_startedNow = false;
    emit RefreshDue();
    if (!m_startedNow)
        m_waitingForEnd = true; // one is in flight; the plan goes on when it ends
}

} // namespace varnex::control
