#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace varnex::platform {

// Follows the compositing manager as it starts and stops: on X11 the owner of the
// _NET_WM_CM_S<screen> selection, whose every change the XFixes extension reports as an event.
// Nothing is polled. Elsewhere there is nothing to follow and it reports none.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit CompositorWatch(QObject* parent = nullptr);
    ~CompositorWatch() override;

    bool Running() const { return m_running; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Changed(bool running);

private:
    uint8_t m_selectionNotify = 0; // the XFixes event's number on this connection; 0: none
    bool m_running = false;
};

} // namespace varnex::platform
