#pragma once

#include "app/CommandInbox.h"
#include "control/AlertWatcher.h"
#include "control/HoldingsWatcher.h"
#include "control/PlaceKeeper.h"
#include "control/TickerController.h"
#include "platform/DesktopNotifications.h"
#include "platform/TerminationSignals.h"
#include "ui/AlertViews.h"
#include "ui/ChartHover.h"
#include "ui/HoldingViews.h"
#include "ui/InterfaceLanguage.h"
#include "ui/SettingsDialog.h"
#include "ui/TickerActions.h"
#include "ui/TickerPlacement.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"

#include <QDBusConnection>

#include <memory>

namespace varnex::app {

// The program's objects, connected: the controller, its views and the user's actions, and the
// capabilities beside them, with the data files read and the dialog filled. The program and the
// tests build it here alike; the caller holds the single-instance marker. Going, the views go
// first, then the controller.
struct TickerProgram
{
    // bus: where desktop notifications go.
    explicit TickerProgram(control::ControllerSetup setup, QDBusConnection bus = QDBusConnection::sessionBus());

    std::unique_ptr<control::TickerController> controller;
    control::AlertWatcher alerts;
    control::HoldingsWatcher holdings;
    control::PlaceKeeper places;
    platform::DesktopNotifications notices;
    // Before the views: they are made in the language the settings' file chooses.
    ui::InterfaceLanguage language;
    ui::TickerWindow ticker;
    ui::SettingsDialog settings;
    ui::TrayIcon tray;
    ui::TickerActions actions;
    ui::AlertViews alertViews;
    ui::TickerPlacement placement;
    ui::ChartHover chartHover;
    ui::HoldingViews holdingViews;

    // Commands from other processes, acted on as the menu's own; none: no listening.
    void Listen(std::unique_ptr<CommandInbox> inbox);
    // The running copy's start: its tray icon shown, a logout or a kill taken as "退出" (any
    // transfer abandoned, the history written at once), and the first refresh queued; the ticker
    // shows once it has finished or failed, while the event loop runs.
    void Launch();

private:
    // The settings dialog's tabs from the files as they are now.
    void FillSettings();

    std::unique_ptr<CommandInbox> m_commands;
    std::unique_ptr<platform::TerminationSignals> m_terminationSignals;

    TickerProgram(engine::DataFiles files, control::WallClock clock, control::ControllerSetup&& setup, QDBusConnection bus);
};

} // namespace varnex::app
