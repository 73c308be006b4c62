#include "control/TickerStatus.h"

namespace varnex::control {

TickerStatus::TickerStatus(WallClock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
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
    const bool open = market::IsOpen(now);
    const auto interval = engine::RefreshInterval(m_settings.refresh);
    next.stale = next.lastFailure.has_value()
        || (m_settings.tradingHoursOnly && open && next.lastSuccess && now - *next.lastSuccess > 3 * interval);
    next.nextOpen.reset();
    if (m_settings.tradingHoursOnly && !open)
        next.nextOpen = market::NextSession(now).open;
    if (next == m_state)
        return;
    m_state = next;
    emit Changed(m_state);
}

} // namespace varnex::control
