#include "control/TickerStatus.h"

namespace varnex::control {

TickerStatus::TickerStatus(WallClock clock, WakeTimer& timer, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_timer(timer)
{
    connect(&m_timer, &WakeTimer::Woke, this, &TickerStatus::Update);
}

void TickerStatus::SetClosedUntil(engine::market::Instant opening)
{
    m_closedUntil = opening;
    Update();
}

void TickerStatus::ClearClosed()
{
    m_closedUntil.reset();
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
    if (outcome.Updated()) {
        next.lastSuccess = m_clock();
        next.lastFailure.reset();
    } else if (outcome.status != engine::RefreshOutcome::Status::NoCodes) {
        next.lastFailure = FailedRefresh{outcome.failure, outcome.reason};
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
    if (m_closedUntil && (now >= *m_closedUntil || !m_settings.tradingHoursOnly))
        m_closedUntil.reset();
    const bool closedToday = m_closedUntil.has_value();
    const bool open = market::IsOpen(now) && !closedToday;
    const auto staleAfter = 3 * engine::RefreshInterval(m_settings.refresh);
    // Nothing shown has been current yet: the codes waiting for their first quotes count as stale.
    next.stale = next.lastFailure.has_value() || !next.lastSuccess
        || (m_settings.tradingHoursOnly && open && next.lastSuccess && now - *next.lastSuccess > staleAfter);
    next.nextOpen.reset();
    if (m_settings.tradingHoursOnly && !open)
        next.nextOpen = closedToday ? *m_closedUntil : market::NextSession(now).open;

    // The next instant time alone changes the state: the text turning stale, a session opening
    // or closing, the holiday's end. Nothing to wait for without trading hours.
    if (m_settings.tradingHoursOnly) {
        auto wake = closedToday ? *m_closedUntil : market::NextSession(now).open;
        if (const auto session = market::SessionAt(now); session && !closedToday) {
            wake = session->close;
            if (!next.stale && next.lastSuccess)
                wake = std::min(wake, *next.lastSuccess + staleAfter + std::chrono::seconds(1));
        }
        m_timer.WakeAt(wake);
    } else {
        m_timer.Stop();
    }
    if (next == m_state)
        return;
    m_state = next;
    emit Changed(m_state);
}

} // namespace varnex::control
