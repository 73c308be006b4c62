#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class QWidget;

namespace varnex::platform {

// Raises and activates the program's visible windows, as clicking the program in a taskbar would.
void BringToFront(const QList<QWidget*>& windows);

// Keeps a top-level window out of taskbars and pagers (EWMH on X11; elsewhere the tool-window flag does it).
void KeepOffTaskbar(QWidget* window);

// The rectangle bounding all screens.
QRect DesktopRect();

// Top-left corner that centres a window of this size in DesktopRect() (halves rounded toward zero),
// never left of or above the rectangle's own top-left corner.
QPoint CentredOnDesktop(const QSize& size);

// True while a compositing manager owns the screen (on X11: the _NET_WM_CM_S<screen> selection has
// an owner). Windows can then have soft, partly transparent edges. CompositorWatch follows it.
bool CompositorRunning();

// Sets a top-level window's shape in device pixels, exactly (on X11; elsewhere nothing happens).
// At fractional display scales a shape given in the window's own units cannot match the pixels
// that text drawn at the device's resolution covers.
void SetDeviceShape(QWidget* window, const QRegion& devicePixels);

// True while a mouse button is held down anywhere on the screen (on X11 asked of the server: a
// window being dragged by the window manager gets no button events).
bool PointerButtonsDown();

// Opens the URL with the desktop's standard opener (no shell is involved).
bool OpenUrl(const QString& url);

} // namespace varnex::platform
