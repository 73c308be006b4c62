#include "control/VersionCheck.h"

namespace varnex::control {

VersionCheck::VersionCheck(std::string url, BlockingGet get, std::unique_ptr<WakeTimer> timer, std::chrono::milliseconds delay,
                           QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_fetch(std::move(get))
    , m_timer(timer ? std::move(timer) : std::make_unique<SystemWakeTimer>())
{
    // Once: the first tick stops the timer.
    connect(m_timer.get(), &WakeTimer::Woke, this, [this] {
        m_timer->Stop();
        m_fetch.Start(m_url);
    });
    m_timer->Repeat(delay);
}

void VersionCheck::Stop()
{
    m_timer->Stop();
    m_fetch.Stop();
}

} // namespace varnex::control
