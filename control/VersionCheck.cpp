#include "control/VersionCheck.h"

#include <QTimer>

namespace varnex::control {

VersionCheck::VersionCheck(std::string url, BlockingGet get, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_fetch(std::move(get))
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("versionCheckTimer"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { m_fetch.Start(m_url); });
    m_timer->start(delay);
}

void VersionCheck::Stop()
{
    m_timer->stop();
    m_fetch.Stop();
}

} // namespace varnex::control
