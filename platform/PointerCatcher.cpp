#include "platform/PointerCatcher.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace varnex::platform {

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> Own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

Qt::MouseButton ButtonOf(int detail)
{
    switch (detail) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    default: return Qt::NoButton;
    }
}

Qt::MouseButtons ButtonsIn(uint16_t state)
{
    Qt::MouseButtons buttons;
    if (state & XCB_KEY_BUT_MASK_BUTTON_1)
        buttons |= Qt::LeftButton;
    if (state & XCB_KEY_BUT_MASK_BUTTON_2)
        buttons |= Qt::MiddleButton;
    if (state & XCB_KEY_BUT_MASK_BUTTON_3)
        buttons |= Qt::RightButton;
    return buttons;
}

Qt::KeyboardModifiers ModifiersIn(uint16_t state)
{
    Qt::KeyboardModifiers modifiers;
    if (state & XCB_KEY_BUT_MASK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (state & XCB_KEY_BUT_MASK_CONTROL)
        modifiers |= Qt::ControlModifier;
    if (state & XCB_KEY_BUT_MASK_MOD_1)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

} // namespace

PointerCatcher::PointerCatcher(QWidget& window, int margin)
    : QObject(&window)
    , m_window(window)
    , m_margin(margin)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;

    // The root's children's notices tell when a window comes between ours and the catcher. They
    // are this program's only if the toolkit never asked for them; then they stop here.
    const auto attributes = Own(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
    const uint32_t rootMask = attributes ? attributes->your_event_mask : 0;
    m_ownsRootSubstructure = !(rootMask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    const uint32_t withChildren = rootMask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &withChildren);

    m_catcher = xcb_generate_id(m_connection);
    // Override-redirect: a window manager neither frames nor stacks it; this class stacks it.
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION
                                      | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW};
    xcb_create_window(m_connection, 0, m_catcher, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // Nothing takes the pointer until a region is given.
    xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_catcher, 0, 0, 0, nullptr);
    xcb_flush(m_connection);

    m_rest = new QTimer(this);
    m_rest->setSingleShot(true);
    connect(m_rest, &QTimer::timeout, this, [this] {
        QHelpEvent help(QEvent::ToolTip, Local(m_restAt).toPoint(), Global(m_restRoot).toPoint());
        QApplication::sendEvent(&m_window, &help);
    });
    QCoreApplication::instance()->installNativeEventFilter(this);
    Follow();
}

PointerCatcher::~PointerCatcher()
{
    if (!m_catcher)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_destroy_window(m_connection, m_catcher);
    xcb_flush(m_connection);
}

void PointerCatcher::SetRegion(const QRegion& devicePixels)
{
    if (!m_catcher || devicePixels == m_region)
        return;
    m_region = devicePixels;
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(devicePixels.rectCount()));
    for (const QRect& r : devicePixels)
        rectangles.push_back({static_cast<int16_t>(r.x() + m_margin), static_cast<int16_t>(r.y() + m_margin),
                              static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_catcher, 0, 0,
                         static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(m_connection);
}

uint32_t PointerCatcher::Native() const
{
    // The window's own native id: QWidget::winId() can be stale after the platform window is made anew.
    return m_window.windowHandle() ? static_cast<uint32_t>(m_window.windowHandle()->winId()) : 0;
}

uint32_t PointerCatcher::FrameOf(uint32_t window) const
{
    while (window) {
        const auto tree = Own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == m_root)
            return window;
        window = tree->parent;
    }
    return 0;
}

void PointerCatcher::Follow()
{
    const uint32_t native = Native();
    const auto attributes = native
        ? Own(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, native), nullptr))
        : Owned<xcb_get_window_attributes_reply_t>(nullptr, &std::free);
    const uint32_t frame = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE ? FrameOf(native) : 0;
    const auto geometry = frame ? Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, native), nullptr))
                                : Owned<xcb_get_geometry_reply_t>(nullptr, &std::free);
    const auto place = frame ? Own(xcb_translate_coordinates_reply(
                                   m_connection, xcb_translate_coordinates(m_connection, native, m_root, 0, 0), nullptr))
                             : Owned<xcb_translate_coordinates_reply_t>(nullptr, &std::free);
    if (!geometry || !place) {
        if (m_mapped) {
            xcb_unmap_window(m_connection, m_catcher);
            m_mapped = false;
            m_rest->stop();
        }
        xcb_flush(m_connection);
        return;
    }
    if (frame != m_frame) {
        // A frame of the window manager's moves and restacks the window: its notices are followed
        // too. The window's own are the toolkit's already, which a mask set here would replace.
        if (frame != native) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_connection, frame, XCB_CW_EVENT_MASK, &mask);
        }
        m_frame = frame;
    }
    const uint32_t values[] = {uint32_t(int32_t(place->dst_x) - m_margin), uint32_t(int32_t(place->dst_y) - m_margin),
                               uint32_t(geometry->width + 2 * m_margin), uint32_t(geometry->height + 2 * m_margin), frame,
                               XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_connection, m_catcher,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
                             | XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    if (!m_mapped) {
        xcb_map_window(m_connection, m_catcher);
        m_mapped = true;
    }
    xcb_flush(m_connection);
}

QPointF PointerCatcher::Local(QPoint at) const
{
    return QPointF(at - QPoint(m_margin, m_margin)) / m_window.devicePixelRatioF();
}

QPointF PointerCatcher::Global(QPoint root) const
{
    return QPointF(root) / m_window.devicePixelRatioF();
}

void PointerCatcher::SendMouse(int type, int detail, uint16_t state, QPoint at, QPoint root)
{
    const Qt::MouseButton button = ButtonOf(detail);
    Qt::MouseButtons buttons = ButtonsIn(state); // as they were before this event
    if (type == QEvent::MouseButtonPress)
        buttons |= button;
    else if (type == QEvent::MouseButtonRelease)
        buttons &= ~button;
    QMouseEvent event(QEvent::Type(type), Local(at), Local(at), Global(root), button, buttons, ModifiersIn(state));
    QApplication::sendEvent(&m_window, &event);
    if (type == QEvent::MouseButtonPress && button == Qt::RightButton) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, Local(at).toPoint(), Global(root).toPoint(), ModifiersIn(state));
        QApplication::sendEvent(&m_window, &menu);
    }
}

bool PointerCatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    return HandOn(message) || FollowNotice(message);
}

bool PointerCatcher::HandOn(const void* message)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (button->event != m_catcher)
            return false;
        m_rest->stop();
        if (ButtonOf(button->detail) != Qt::NoButton)
            SendMouse((event->response_type & 0x7f) == XCB_BUTTON_PRESS ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                      button->detail, button->state, {button->event_x, button->event_y}, {button->root_x, button->root_y});
        return true;
    }
    case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        if (motion->event != m_catcher)
            return false;
        SendMouse(QEvent::MouseMove, 0, motion->state, {motion->event_x, motion->event_y}, {motion->root_x, motion->root_y});
        if (ButtonsIn(motion->state) == Qt::NoButton) {
            m_restAt = {motion->event_x, motion->event_y};
            m_restRoot = {motion->root_x, motion->root_y};
            m_rest->start(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
        }
        return true;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        const auto* crossing = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
        if (crossing->event != m_catcher)
            return false;
        if ((event->response_type & 0x7f) == XCB_ENTER_NOTIFY) {
            const QPoint at(crossing->event_x, crossing->event_y);
            QEnterEvent enter(Local(at), Local(at), Global({crossing->root_x, crossing->root_y}));
            QApplication::sendEvent(&m_window, &enter);
        } else {
            m_rest->stop();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&m_window, &leave);
        }
        return true;
    }
    default:
        return false;
    }
}

bool PointerCatcher::FollowNotice(const void* message)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        const uint32_t native = Native();
        if (configure->event == m_root && configure->window != m_root) {
            // A window placed right above ours comes below the catcher: lift the catcher again.
            if (m_frame && configure->window != m_catcher && configure->above_sibling == m_frame)
                Follow();
            return m_ownsRootSubstructure;
        }
        if (configure->window == native || (m_frame && configure->window == m_frame))
            Follow();
        return false;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY: {
        // These share their layout up to the window they are about: event, then window.
        const auto* notice = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        const uint32_t native = Native();
        // A window manager that starts (or replaces another) frames the window anew while the new
        // frame is still unmapped: the frame's own mapping, a window of the root's, is the moment
        // to follow it.
        const bool newFrameShown = (event->response_type & 0x7f) == XCB_MAP_NOTIFY && notice->event == m_root
            && !m_mapped && m_window.isVisible();
        if (notice->window == native || (m_frame && notice->window == m_frame) || newFrameShown)
            Follow();
        return notice->event == m_root && notice->window != m_root && m_ownsRootSubstructure;
    }
    default:
        return false;
    }
}

} // namespace varnex::platform
