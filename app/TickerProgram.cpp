#include "app/TickerProgram.h"

#include "control/SettingsFiles.h"
#include "platform/ErrorReport.h"
#include "base/ProgramInfo.h"
#include "ui/ViewWiring.h"
#include "varnex/BuildConfig.h"

#include <QCoreApplication>

namespace varnex::app {

TickerProgram::TickerProgram(control::ControllerSetup setup, QDBusConnection bus)
    : TickerProgram(setup.files, setup.clock, std::move(setup), std::move(bus))
{
}

TickerProgram::TickerProgram(engine::DataFiles files, control::WallClock clock, control::ControllerSetup&& setup,
                             QDBusConnection bus)
    : controller(std::make_unique<control::TickerController>(std::move(setup)))
    , alerts(files, clock)
    , holdings(files, std::move(clock))
    , places(files)
    , notices(std::move(bus), base::TextOf(config::ProgramName), base::TextOf(config::AppId))
    , language(control::LanguageOnFile(files))
    , settings(*controller)
    , actions(*controller, ticker, settings)
    , alertViews(alerts, notices, settings, ticker, tray)
    , placement(ticker, places)
    , chartHover(ticker, ui::ChartSourceFor(*controller), ui::StateTextFor(*controller), [this] { return controller->Now(); })
    , holdingViews(holdings, settings, ticker, tray, chartHover)
{
    // The language first: the views word what the other settings change in it.
    QObject::connect(controller.get(), &control::TickerController::SettingsChanged, &language,
                     &ui::InterfaceLanguage::ApplySettings);
    ui::ConnectViews(*controller, {ticker, settings, tray}, actions);
    settings.KeepClearOf(&ticker);
    ticker.SetClock([this] { return controller->Now(); });
    QObject::connect(controller.get(), &control::TickerController::RefreshFinished, &alerts,
                     &control::AlertWatcher::OnRefreshFinished);
    QObject::connect(&alerts, &control::AlertWatcher::ErrorReported, &ticker, &platform::ShowErrorReport);
    QObject::connect(controller.get(), &control::TickerController::RefreshFinished, &holdings,
                     &control::HoldingsWatcher::OnRefreshFinished);
    QObject::connect(controller.get(), &control::TickerController::RecordedShown, &holdings,
                     &control::HoldingsWatcher::OnRecordedShown);
    QObject::connect(&holdings, &control::HoldingsWatcher::ErrorReported, &ticker, &platform::ShowErrorReport);
    QObject::connect(controller.get(), &control::TickerController::SettingsChanged, &holdingViews,
                     &ui::HoldingViews::ApplySettings);
    QObject::connect(&places, &control::PlaceKeeper::ErrorReported, &ticker, &platform::ShowErrorReport);
    QObject::connect(controller.get(), &control::TickerController::SettingsChanged, &placement,
                     &ui::TickerPlacement::ApplySettings);
    // The ticker shows once the first refresh has finished or failed.
    QObject::connect(controller.get(), &control::TickerController::Started, &placement, &ui::TickerPlacement::ShowTicker);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &placement, &ui::TickerPlacement::SaveNow);
    controller->LoadHistory();
    alerts.Load();
    holdings.Load();
    FillSettings();
    // Each opening shows what is in force, an edit of the files made since included.
    QObject::connect(&settings, &ui::SettingsDialog::Opening, &settings, [this] {
        alerts.Load();
        holdings.Load();
        FillSettings();
    });
}

void TickerProgram::FillSettings()
{
    ui::FillSettingsDialog(*controller, settings);
}

void TickerProgram::Listen(std::unique_ptr<CommandInbox> inbox)
{
    m_commands = std::move(inbox);
    if (m_commands)
        m_commands->DeliverTo(&actions, [this](platform::Command command) { actions.Perform(command); });
}

void TickerProgram::Launch()
{
    tray.Show();
    m_terminationSignals = std::make_unique<platform::TerminationSignals>();
    QObject::connect(m_terminationSignals.get(), &platform::TerminationSignals::Received, &actions, &ui::TickerActions::Quit);
    QMetaObject::invokeMethod(controller.get(), &control::TickerController::Start, Qt::QueuedConnection);
}

} // namespace varnex::app
