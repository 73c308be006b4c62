#pragma once

namespace varnex::control {
class TickerController;
}

namespace varnex::ui {

class SettingsDialog;
class TickerWindow;
class TrayIcon;

struct Views
{
    TickerWindow& ticker;
    SettingsDialog& settings;
    TrayIcon& tray;
};

// Connects the views to the controller both ways: what the controller announces reaches the views,
// what the user does reaches the controller. Quitting is left to the caller, which ends the run.
// Failures the controller reports go to the general error report.
void ConnectViews(control::TickerController& controller, const Views& views);

// Fills the dialog from the data files, as they are now.
void FillSettingsDialog(control::TickerController& controller, SettingsDialog& settings);

} // namespace varnex::ui
