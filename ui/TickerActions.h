#pragma once

#include "platform/CommandChannel.h"

#include <QObject>

namespace varnex::control {
class TickerController;
}

namespace varnex::ui {

class SettingsDialog;
class TickerWindow;

// What the user can ask of the running ticker, from wherever it is asked: the tray icon, the menu
// on the digits, the command line. Each does the same from every place.
class TickerActions : public QObject
{
    Q_OBJECT
public:
    TickerActions(control::TickerController& controller, TickerWindow& ticker, SettingsDialog& settings,
                  QObject* parent = nullptr);

public slots:
    // "刷新价格": a refresh (none while one is in flight), and the windows come forward; a code
    // list that cannot be read stops it before either.
    void Refresh();
    // "设置": the dialog, in front.
    void OpenSettings();
    // The ticker and an open dialog in front of the other windows.
    void BringForward();
    // "退出": any transfer abandoned and the history written at once; then the event loop ends.
    void Quit();
    // The ticker shown where it was, if hidden, and brought forward.
    void Show();
    // Hides the ticker, or shows it again.
    void Toggle();
    // A command from another process, as the action of the same name.
    void Perform(platform::Command command);

private:
    control::TickerController& m_controller;
    TickerWindow& m_ticker;
    SettingsDialog& m_settings;
};

} // namespace varnex::ui
