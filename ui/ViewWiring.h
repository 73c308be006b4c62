#pragma once

#include "ui/ChartHover.h"

namespace varnex::control {
class TickerController;
}

namespace varnex::ui {

class SettingsDialog;
class TickerActions;
class TickerWindow;
class TrayIcon;

struct Views
{
    TickerWindow& ticker;
    SettingsDialog& settings;
    TrayIcon& tray;
};

// Connects the views to the controller both ways: what the controller announces reaches the views,
// what the user does reaches the controller, the tray's and the digits' menu through the actions.
// Failures the controller reports go to the general error report.
void ConnectViews(control::TickerController& controller, const Views& views, TickerActions& actions);

// The charts' prices, from the controller's history.
ChartHover::ChartSource ChartSourceFor(const control::TickerController& controller);
// The digits' state as their tooltip words it, for the hover tip.
ChartHover::StateText StateTextFor(const control::TickerController& controller);

// Fills the dialog from the data files, as they are now; the capabilities' own files are to be
// loaded before.
void FillSettingsDialog(control::TickerController& controller, SettingsDialog& settings);

} // namespace varnex::ui
