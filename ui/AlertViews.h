#pragma once

#include "control/AlertWatcher.h"
#include "ui/LineFileEditor.h"

#include <QObject>

namespace varnex::platform {
class DesktopNotifications;
}

namespace varnex::ui {

class SettingsDialog;
class TickerWindow;
class TrayIcon;

// The "提醒" tab: "alert.txt", its hint naming each line that does not read (and which token is
// wrong) and each rule whose stock is not in the code list.
class AlertEditor : public LineFileEditor
{
    Q_OBJECT
public:
    explicit AlertEditor(QWidget* parent = nullptr);
};

// The hint's lines for the rules' text and the code list's text.
QStringList AlertHints(const QString& rules, const QString& codes, int most);
// A notice's body: a fund's figure named as its NAV or as the day's estimate.
QString AlertBody(const control::Alert& alert);

// How a fired alert reaches the user: a desktop notification, or the tray's message where no
// notification service takes it; and in every case the stock's line marked on the ticker.
class AlertViews : public QObject
{
    Q_OBJECT
public:
    AlertViews(control::AlertWatcher& watcher, platform::DesktopNotifications& notices, SettingsDialog& settings,
               TickerWindow& ticker, TrayIcon& tray, QObject* parent = nullptr);
};

} // namespace varnex::ui
