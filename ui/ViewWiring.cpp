#include "ui/ViewWiring.h"

#include "ui/SettingsDialog.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"

#include "control/TickerController.h"
#include "platform/Desktop.h"
#include "platform/ErrorReport.h"
#include "platform/ProgramInfo.h"

namespace varnex::ui {

void ConnectViews(control::TickerController& controller, const Views& views)
{
    using control::TickerController;
    TickerWindow* ticker = &views.ticker;
    SettingsDialog* settings = &views.settings;
    TrayIcon* tray = &views.tray;

    QObject::connect(&controller, &TickerController::ErrorReported, ticker, &platform::Report);
    QObject::connect(&controller, &TickerController::TickerTextChanged, ticker, &TickerWindow::ShowTickerText);
    QObject::connect(&controller, &TickerController::TickerLayoutChanged, ticker, &TickerWindow::SetLayout);
    QObject::connect(&controller, &TickerController::StayOnTopChanged, ticker, &TickerWindow::SetStayOnTop);
    QObject::connect(&controller, &TickerController::TickerStateChanged, ticker, &TickerWindow::ShowState);
    QObject::connect(&controller, &TickerController::TickerLookChanged, ticker, &TickerWindow::SetLook);
    QObject::connect(&controller, &TickerController::Started, ticker, &TickerWindow::ShowCentred);
    QObject::connect(ticker, &TickerWindow::LocaleChanged, &controller,
                     [&controller] { controller.SetDecimalSeparator(platform::DecimalSeparator()); });
    controller.SetDecimalSeparator(platform::DecimalSeparator());

    QObject::connect(settings, &SettingsDialog::SaveRequested, &controller, &TickerController::SaveSettings);
    QObject::connect(&controller, &TickerController::SettingsSaved, settings, &SettingsDialog::OnSettingsSaved);

    const auto bringToFront = [ticker, settings] { platform::BringToFront({ticker, settings}); };
    ticker->SetContextMenu(tray->Menu());
    QObject::connect(tray, &TrayIcon::Clicked, ticker, bringToFront);
    QObject::connect(tray, &TrayIcon::RefreshRequested, ticker, [&controller, bringToFront] {
        // In flight or not, the windows come forward; a failure to read the code list stops here.
        if (controller.RefreshNow())
            bringToFront();
    });
    QObject::connect(tray, &TrayIcon::SettingsRequested, settings, &SettingsDialog::ShowInFront);
}

void FillSettingsDialog(control::TickerController& controller, SettingsDialog& settings)
{
    if (const auto editable = controller.ReadEditableSettings())
        settings.LoadSettings(editable->codes, editable->settings);
    settings.ShowStartAtLogin(controller.StartsAtLogin());
}

} // namespace varnex::ui
