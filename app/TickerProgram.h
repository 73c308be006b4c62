#pragma once

#include "control/TickerController.h"
#include "ui/SettingsDialog.h"
#include "ui/TickerActions.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"

#include <memory>

namespace varnex::app {

// The program's objects, connected: the controller, its views and the user's actions, with the
// price history loaded and the dialog filled. The program and the tests build it here alike; the
// caller holds the single-instance marker. Going, the views go first, then the controller.
struct TickerProgram
{
    explicit TickerProgram(control::ControllerSetup setup);

    std::unique_ptr<control::TickerController> controller;
    ui::TickerWindow ticker;
    ui::SettingsDialog settings;
    ui::TrayIcon tray;
    ui::TickerActions actions;
};

} // namespace varnex::app
