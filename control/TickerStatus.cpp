#include "control/TickerStatus.h"

#include <algorithm>

namespace varnex::control {

TickerStatus::TickerStatus(WallClock clock, WakeTimer& timer, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_timer(timer)
{
    connect(&m_timer, &WakeTimer::Woke, this, &TickerStatus::Update);
}

void TickerStatus::SetMarkets(std::vector<const engine::Market*> markets)
{
    if (markets.empty() || markets == m_markets)
        return;
    m_markets = std::move(markets);
    Update();
}

void TickerStatus::SetClosedUntil(engine::market::Instant opening, const engine::Market* market)
{
    m_closedUntil[market] = opening;
    Update();
}

void TickerStatus::ClearClosed(const engine::Market* market)
{
    m_closedUntil.erase(market);
    Update();
}

void TickerStatus::Apply(const engine::TickerSettings& settings)
{
    m_settings = settings;
    Update();
}

void TickerStatus::RefreshEnded(const engine::RefreshOutcome& outcome)
{
    TickerState next = m_state;
    if (outcome.status != engine::RefreshOutcome::Status::NoCodes) {
        next.passedOver.clear();
        for (const auto& passed : outcome.passedOver)
            next.passedOver.push_back({passed.failure, passed.reason, passed.service});
    }
    if (outcome.Updated()) {
        next.lastSuccess = m_clock();
        next.lastFailure.reset();
        next.source = outcome.service;
    } else if (outcome.status != engine::RefreshOutcome::Status::NoCodes) {
        next.lastFailure = FailedRefresh{outcome.failure, outcome.reason, outcome.service};
    }
    Publish(std::move(next));
}

void TickerStatus::Update()
{
    Publish(m_state);
}

void TickerStatus::Publish(TickerState next)
{
    namespace market = engine::market;
    const auto now = m_clock();
    for (auto closed = m_closedUntil.begin(); closed != m_closedUntil.end();)
        closed = now >= closed->second || !m_settings.tradingHoursOnly ? m_closedUntil.erase(closed) : std::next(closed);
    const auto staleAfter = 3 * engine::RefreshInterval(m_settings.refresh);
    // Nothing shown has been current yet: the codes waiting for their first quotes count as stale.
    next.stale = next.lastFailure.has_value() || !next.lastSuccess;
    next.staleMarkets.clear();
    next.nextOpen.reset();
    if (!m_settings.tradingHoursOnly) {
        // Nothing to wait for without trading hours.
        m_timer.Stop();
    } else {
        const bool aged = next.lastSuccess && now - *next.lastSuccess > staleAfter;
        bool anyOpen = false;
        // The next instant time alone changes the state: the text turning stale, a session
        // opening or closing, a holiday's end.
        std::optional<market::Instant> wake;
        const auto wakeBy = [&wake](market::Instant at) { wake = wake ? std::min(*wake, at) : at; };
        for (const engine::Market* listed : m_markets) {
            const auto closed = m_closedUntil.find(listed);
            const auto session = closed == m_closedUntil.end() ? market::SessionAt(*listed, now) : std::nullopt;
            if (session) {
                anyOpen = true;
                wakeBy(session->close);
                if (aged && !next.stale)
                    next.staleMarkets.push_back(listed);
                else if (!next.stale && next.lastSuccess)
                    wakeBy(*next.lastSuccess + staleAfter + std::chrono::seconds(1));
                continue;
            }
            const auto opening = closed != m_closedUntil.end() ? closed->second : market::NextSession(*listed, now).open;
            wakeBy(opening);
            if (!next.nextOpen || opening < *next.nextOpen) {
                next.nextOpen = opening;
                next.nextOpenMarket = listed;
            }
        }
        if (anyOpen) {
            next.nextOpen.reset();
            next.nextOpenMarket = &engine::ChinaMarket();
        }
        m_timer.WakeAt(*wake);
    }
    if (next == m_state)
        return;
    m_state = next;
    emit Changed(m_state);
}

} // namespace varnex::control
