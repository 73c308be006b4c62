#include "base/WallClockAlarm.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/timerfd.h>
#include <unistd.h>

namespace varnex::base {

WallClockAlarm::WallClockAlarm(QObject* parent)
    : QObject(parent)
    , m_fd(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (!m_fd.IsOpen())
        throw std::runtime_error(std::string("cannot make a wall-clock timer: ") + std::strerror(errno));
    m_notifier = new QSocketNotifier(m_fd.Get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WallClockAlarm::OnReadable);
}

WallClockAlarm::~WallClockAlarm()
{
    delete m_notifier; // before the descriptor it watches closes
}

void WallClockAlarm::SetAt(std::chrono::sys_seconds instant)
{
    itimerspec when{};
    // Zero would disarm the timer: an instant at or before the epoch is long past anyway.
    when.it_value.tv_sec = std::max<long long>(1, instant.time_since_epoch().count());
    ::timerfd_settime(m_fd.Get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
}

void WallClockAlarm::Cancel()
{
    const itimerspec never{};
    ::timerfd_settime(m_fd.Get(), 0, &never, nullptr);
}

void WallClockAlarm::OnReadable()
{
    uint64_t expirations = 0;
    // ECANCELED: the wall clock was set (the alarm stays set); either way its owner looks again.
    const ssize_t got = ::read(m_fd.Get(), &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    emit Rang();
}

} // namespace varnex::base
