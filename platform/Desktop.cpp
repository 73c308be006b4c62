#include "platform/Desktop.h"

#include "platform/X11Atoms.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace varnex::platform {

void BringToFront(const QList<QWidget*>& windows)
{
    for (QWidget* window : windows) {
        if (window && window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    }
}


void KeepOffTaskbar(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    // The window's own native id: QWidget::winId() can be stale after the platform window is made anew
    // (setting stay-on-top before the first showing does that).
    const auto id = static_cast<xcb_window_t>(window->windowHandle() ? window->windowHandle()->winId() : window->winId());
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = Atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (!state || !skipTaskbar || !skipPager)
        return;

    if (!window->isVisible()) {
        // Before mapping, the property itself is read by the window manager; Qt keeps what is there.
        const xcb_atom_t atoms[] = {skipTaskbar, skipPager};
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 2, atoms);
    } else {
        // A mapped window asks the window manager.
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = 1; // _NET_WM_STATE_ADD
        event.data.data32[1] = skipTaskbar;
        event.data.data32[2] = skipPager;
        event.data.data32[3] = 1;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}

QRect DesktopRect()
{
    QRect bounds;
    for (const QScreen* screen : QGuiApplication::screens())
        bounds = bounds.united(screen->geometry());
    return bounds;
}

QPoint CentredOnDesktop(const QSize& size)
{
    const QRect desktop = DesktopRect();
    return {std::max(desktop.left(), desktop.left() + (desktop.width() - size.width()) / 2),
            std::max(desktop.top(), desktop.top() + (desktop.height() - size.height()) / 2)};
}

bool CompositorRunning()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t selection = CompositorSelection(connection);
    if (!selection)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void SetDeviceShape(QWidget* window, const QRegion& devicePixels)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window || !window->windowHandle() || devicePixels.isEmpty())
        return;
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& r : devicePixels)
        rectangles.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                              static_cast<uint16_t>(r.height())});
    // The window's own native id: QWidget::winId() can be stale after the platform window is made anew.
    const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
    xcb_shape_rectangles(x11->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(x11->connection());
}

bool PointerButtonsDown()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    constexpr uint16_t Buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    const bool down = reply && (reply->mask & Buttons) != 0;
    std::free(reply);
    return down;
}

bool OpenUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

} // namespace varnex::platform
