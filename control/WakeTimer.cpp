#include "control/WakeTimer.h"

#include <QTimer>

#include <algorithm>

namespace varnex::control {

WallClock SystemWallClock()
{
    return [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
}

EventLoopWakeTimer::EventLoopWakeTimer(WallClock clock, QObject* parent)
    : WakeTimer(parent)
    , m_clock(std::move(clock))
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("refreshTimer"));
    connect(m_timer, &QTimer::timeout, this, &WakeTimer::Woke);
}

void EventLoopWakeTimer::Repeat(std::chrono::milliseconds interval)
{
    m_timer->setSingleShot(false);
    m_timer->start(interval);
}

void EventLoopWakeTimer::WakeAt(engine::market::Instant instant)
{
    // After a suspend or a jump of the wall clock the plan is looked at again within this time.
    constexpr std::chrono::milliseconds LongestSleep{60000};
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(instant - m_clock());
    m_timer->setSingleShot(true);
    m_timer->start(std::clamp(wait, std::chrono::milliseconds(0), LongestSleep));
}

void EventLoopWakeTimer::Stop()
{
    m_timer->stop();
}

} // namespace varnex::control
