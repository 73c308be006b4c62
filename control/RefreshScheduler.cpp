#include "control/RefreshScheduler.h"

#include "engine/Funds.h"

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
    if (outcome.Updated())
        m_awaitingNavs = engine::AwaitingNavs(outcome.lines, Now());
    if (m_settings.tradingHoursOnly)
        Judge(outcome.tradeDates);
    if (!m_waitingForEnd || m_stopped)
        return;
    m_waitingForEnd = false;
    Plan();
}

void RefreshScheduler::SetMarkets(std::vector<const engine::Market*> markets)
{
    if (markets.empty() || markets == m_markets)
        return;
    m_markets = std::move(markets);
    if (m_settings.tradingHoursOnly && m_applied && !m_stopped && !m_waitingForEnd)
        Plan();
}

void RefreshScheduler::Judge(const std::vector<engine::MarketDate>& tradeDates)
{
    const auto now = Now();
    bool changed = false;
    for (const engine::Market* market : m_markets) {
        std::vector<std::string> dates;
        for (const auto& date : tradeDates)
            if (date.market == market)
                dates.push_back(date.date);
        if (engine::market::ClosedToday(*market, now, dates)) {
            // Looked at again once the rule can tell: after the opening auction. Before then the
            // old dates of another closed day would look the same as a late feed.
            m_closed[market] = {engine::market::NextWeekdayPriced(*market, now), now};
            emit ClosedUntil(engine::market::NextWeekdayOpening(*market, now), market);
            changed = true;
        } else if (m_closed.count(market)
                   && std::find(dates.begin(), dates.end(), engine::market::LocalDate(*market, now)) != dates.end()) {
            Reopen(market); // trading today after all
            changed = true;
        }
    }
    if (changed && !m_waitingForEnd && !m_stopped)
        Plan();
}

void RefreshScheduler::ReopenIfOver(engine::market::Instant now)
{
    // The next opening has come, or the clock was set back to before the verdict: it looks again.
    for (auto holiday = m_closed.begin(); holiday != m_closed.end();) {
        const auto market = holiday->first;
        const bool over = now >= holiday->second.until || now < holiday->second.at;
        ++holiday;
        if (over)
            Reopen(market);
    }
}

void RefreshScheduler::Reopen(const engine::Market* market)
{
    m_closed.erase(market);
    emit Reopened(market);
}

engine::market::Instant RefreshScheduler::Due() const
{
    std::optional<engine::market::Instant> due;
    for (const engine::Market* market : m_markets) {
        auto planned = engine::market::NextTimerRefresh(*market, m_lastRefreshAt, Interval());
        if (market->funds)
            planned = std::min(planned, engine::NextNavLook(m_lastRefreshAt, m_awaitingNavs));
        if (const auto holiday = m_closed.find(market); holiday != m_closed.end())
            planned = std::max(planned, holiday->second.until);
        due = due ? std::min(*due, planned) : planned;
    }
    return *due;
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
