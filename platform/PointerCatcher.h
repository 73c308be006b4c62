#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QRegion>

#include <cstdint>

class QTimer;
class QWidget;
struct xcb_connection_t;

namespace varnex::platform {

// On X11 a window takes the pointer only where it shows, and a window that shows only its glyphs
// takes it on their strokes alone. This keeps an input-only window (it shows nothing) right above
// a top-level window in the stacking order, reaching `margin` device pixels past each of its
// edges, that takes the pointer over a region of its own and hands every press, release, motion,
// crossing and rest to the window as if they had come to it there. The position and the stacking
// are followed from the server's own notices, so that a window placed over ours is over the catcher
// too. Without X11 nothing is made and the window takes the pointer where it shows.
class PointerCatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    PointerCatcher(QWidget& window, int margin);
    ~PointerCatcher() override;

    bool Active() const { return m_catcher != 0; }
    // Where the pointer is taken, in the window's device pixels (it may reach `margin` past them).
    void SetRegion(const QRegion& devicePixels);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Of an X event: hands the catcher's own button, motion and crossing events to the window,
    // true for those.
    bool HandOn(const void* message);
    // Of an X event: follows the window's, its frame's and the root's children's notices, true
    // for the root's children's when they are this class's alone.
    bool FollowNotice(const void* message);
    void Follow();
    uint32_t Native() const;
    uint32_t FrameOf(uint32_t window) const;
    void SendMouse(int type, int button, uint16_t state, QPoint at, QPoint root);
    QPointF Local(QPoint at) const;
    QPointF Global(QPoint root) const;

    QWidget& m_window;
    int m_margin;
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_catcher = 0;
    uint32_t m_frame = 0; // the window's ancestor that is a child of the root (itself, unmanaged)
    bool m_mapped = false;
    bool m_ownsRootSubstructure = false; // the root's children's notices are asked for here alone
    QRegion m_region;
    QTimer* m_rest = nullptr; // the pointer at rest over the window: a tooltip's request
    QPoint m_restAt, m_restRoot;
};

} // namespace varnex::platform
