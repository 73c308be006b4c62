#include "control/WakeTimer.h"

#include "base/WallClockAlarm.h"

#include <QTimer>

namespace varnex::control {

WallClock SystemWallClock()
{
    return [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
}

SystemWakeTimer::SystemWakeTimer(QObject* parent)
    : WakeTimer(parent)
    , m_ticks(new QTimer(this))
    , m_alarm(new base::WallClockAlarm(this))
{
    m_ticks->setObjectName(QStringLiteral("refreshTimer"));
    connect(m_ticks, &QTimer::timeout, this, &WakeTimer::Woke);
    connect(m_alarm, &base::WallClockAlarm::Rang, this, &WakeTimer::Woke);
}

void SystemWakeTimer::Repeat(std::chrono::milliseconds interval)
{
    m_alarm->Cancel();
    m_ticks->start(interval);
}

void SystemWakeTimer::WakeAt(engine::market::Instant instant)
{
    m_ticks->stop();
    m_alarm->SetAt(instant);
}

void SystemWakeTimer::Stop()
{
    m_ticks->stop();
    m_alarm->Cancel();
}

} // namespace varnex::control
