#include "platform/DesktopNotifications.h"

#include "base/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace varnex::platform {

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QString appName, QString desktopId, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_appName(std::move(appName))
    , m_desktopId(std::move(desktopId))
{
}

void DesktopNotifications::Notify(const QString& key, const QString& summary, const QString& body)
{
    if (!m_bus.isConnected()) {
        if (!m_undeliveredLogged)
            qCWarning(base::LogAlerts) << "no session bus for notifications: the tray's message is used";
        m_undeliveredLogged = true;
        QTimer::singleShot(0, this, [=, this] { emit Undelivered(key, summary, body); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_desktopId}};
    call << m_appName << m_shown.value(key, 0u) << m_desktopId << summary << body << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [=, this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<uint> reply = *finished;
        finished->deleteLater();
        if (reply.isError()) {
            if (!m_undeliveredLogged)
                qCWarning(base::LogAlerts).noquote() << "a notification was not delivered:" << reply.error().message()
                                               << "(the tray's message is used until one is)";
            m_undeliveredLogged = true;
            m_shown.remove(key);
            emit Undelivered(key, summary, body);
            return;
        }
        m_undeliveredLogged = false;
        m_shown.insert(key, reply.value());
    });
}

} // namespace varnex::platform
