#pragma once

#include "base/FileDescriptor.h"

#include <QObject>

#include <chrono>

class QSocketNotifier;

namespace varnex::base {

// One alarm at an instant of the wall clock, kept by the kernel (a timerfd on CLOCK_REALTIME with
// an absolute deadline): nothing wakes before it rings. A deadline that passes while the machine
// sleeps rings at the resume, and setting the wall clock rings it at once, so that whoever set it
// can look at the clock again.
class WallClockAlarm : public QObject
{
    Q_OBJECT
public:
    // Throws std::runtime_error when the kernel gives no such timer.
    explicit WallClockAlarm(QObject* parent = nullptr);
    ~WallClockAlarm() override;
    WallClockAlarm(const WallClockAlarm&) = delete;
    WallClockAlarm& operator=(const WallClockAlarm&) = delete;

    // Replaces any earlier alarm; an instant already past rings at once.
    void SetAt(std::chrono::sys_seconds instant);
    void Cancel();

signals:
    // The instant came, or the wall clock was set.
    void Rang();

private:
    void OnReadable();

    FileDescriptor m_fd;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace varnex::base
