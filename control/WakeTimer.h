#pragma once

#include "engine/MarketClock.h"

#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace varnex::base {
class WallClockAlarm;
}

namespace varnex::control {

// The wall clock, to the second. Tests give one of their own.
using WallClock = std::function<engine::market::Instant()>;
WallClock SystemWallClock();

// What the refresh plan sleeps on: a plain tick every interval, or one wake-up at an instant of
// the wall clock. Tests give one they fire by hand.
class WakeTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Ticks every interval from now on.
    virtual void Repeat(std::chrono::milliseconds interval) = 0;
    // Wakes once, at the instant or sooner: whoever listens looks at the wall clock again.
    virtual void WakeAt(engine::market::Instant instant) = 0;
    virtual void Stop() = 0;

signals:
    void Woke();
};

// The system's: plain ticks on the event loop's timer; a wake-up at an instant on a wall-clock
// alarm of the kernel's, which sleeps until then, rings at the resume when the machine slept
// through it, and rings at once when the wall clock is set.
class SystemWakeTimer : public WakeTimer
{
    Q_OBJECT
public:
    explicit SystemWakeTimer(QObject* parent = nullptr);

    void Repeat(std::chrono::milliseconds interval) override;
    void WakeAt(engine::market::Instant instant) override;
    void Stop() override;

private:
    QTimer* m_ticks;
    base::WallClockAlarm* m_alarm;
};

} // namespace varnex::control
