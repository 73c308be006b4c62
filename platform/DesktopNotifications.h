#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

namespace varnex::platform {

// Desktop notifications through the freedesktop notification service on a session bus. Calls
// never wait: each is sent and its answer taken when it comes. A notice under a key that was
// shown before replaces it.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    // appName and desktopId go with every notice: the program's name, its icon and desktop entry.
    DesktopNotifications(QDBusConnection bus, QString appName, QString desktopId, QObject* parent = nullptr);

    void Notify(const QString& key, const QString& summary, const QString& body);

signals:
    // No service took the notice (no bus, or nothing owns the name on it).
    void Undelivered(const QString& key, const QString& summary, const QString& body);

private:
    QDBusConnection m_bus;
    QString m_appName;
    QString m_desktopId;
    QHash<QString, uint> m_shown; // the service's id of the last notice under each key
    bool m_undeliveredLogged = false; // once an episode, until one is delivered
};

} // namespace varnex::platform
