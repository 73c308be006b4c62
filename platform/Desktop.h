#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace varnex::platform {

// Raises and activates the program's visible windows, as clicking the program in a taskbar would.
void BringToFront(const QList<QWidget*>& windows);

// Keeps a top-level window out of taskbars and pagers (EWMH on X11; elsewhere the tool-window flag does it).
void KeepOffTaskbar(QWidget* window);

// The rectangle bounding all screens.
QRect DesktopRect();

// Opens the URL with the desktop's standard opener (no shell is involved).
bool OpenUrl(const QString& url);

} // namespace varnex::platform
