/*
 * Joins the controller to the ticker window, the settings dialog, the tray icon and the actions,
 * so that these classes need not know each other. Controller signals flow out to the views, while
 * saved pages and locale changes flow back. The remaining functions hand out callbacks that
 * question the controller at the moment they are called, and fill the dialog before it is used.
 * The callbacks hold the controller by reference, so it must outlive them.
 */
#include "ui/ViewWiring.h"

#include "ui/SettingsDialog.h"
#include "ui/StatusText.h"
#include "ui/TickerActions.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"

#include "control/TickerController.h"
#include "engine/Numbers.h"
#include "engine/RecentPrices.h"
#include "platform/ErrorReport.h"
#include "base/ProgramInfo.h"

namespace varnex::ui {

void ConnectViews(control::TickerController& controller, const Views& views, TickerActions& actions)
{
    using control::TickerController;
    // Views holds references, so these pointers lead to the real objects. The lambdas copy the
    // pointers and do not depend on the Views object after this call.
    TickerWindow* ticker = &views.ticker;
    SettingsDialog* settings = &views.settings;
    TrayIcon* tray = &views.tray;

    QObject::connect(&controller, &TickerController::ErrorReported, ticker, &platform::ShowErrorReport);
    QObject::connect(&controller, &TickerController::TickerLinesChanged, ticker, &TickerWindow::ShowLines);
    QObject::connect(&controller, &TickerController::TickerLayoutChanged, ticker, &TickerWindow::SetLayout);
    QObject::connect(&controller, &TickerController::SettingsChanged, ticker, &TickerWindow::ApplySettings);
    // The ticker is the connection's context, so the link ends with it. The tray is only captured
    // and must live as long as these signals can arrive.
    QObject::connect(&controller, &TickerController::TickerStateChanged, ticker,
                     [ticker, tray, &controller](const control::TickerState& state) {
                         const QString said = ToolTipFor(state, controller.Now());
                         ticker->ShowState(state.stale, said,
                                           QList<const engine::Market*>(state.staleMarkets.begin(), state.staleMarkets.end()));
                         tray->SetState(said);
                     });
    // A new language changes the words but not the state, so no state signal comes; the text is
    // built again from the current status.
    QObject::connect(ticker, &TickerWindow::LanguageChanged, ticker, [ticker, tray, &controller] {
        const control::TickerState& state = controller.Status();
        const QString said = ToolTipFor(state, controller.Now());
        ticker->ShowState(state.stale, said, QList<const engine::Market*>(state.staleMarkets.begin(), state.staleMarkets.end()));
        tray->SetState(said);
    });
    QObject::connect(ticker, &TickerWindow::LocaleChanged, &controller,
                     [&controller] { controller.SetDecimalSeparator(base::DecimalSeparator()); });
    // The signal reports changes only, so the starting separator has to be set once by hand.
    controller.SetDecimalSeparator(base::DecimalSeparator());

    QObject::connect(settings, &SettingsDialog::PagesSaved, &controller, &TickerController::ApplySaved);

    // One menu serves both icon and ticker. The tray deletes it, so the ticker must not open it
    // after the tray is gone.
    ticker->SetContextMenu(tray->Menu());
    QObject::connect(tray, &TrayIcon::Clicked, &actions, &TickerActions::Show);
    QObject::connect(tray, &TrayIcon::Chosen, &actions, &TickerActions::Perform);
}

ChartHover::ChartSource ChartSourceFor(const control::TickerController& controller)
{
    // One trading day of the line's recorded prices at the refresh interval in force.
    return [&controller](const engine::QuoteLine& line) {
        // Worked out on each call, so a changed refresh setting alters the number of points
        // without a new callback.
        const size_t most = engine::TradingDayPoints(engine::RefreshInterval(controller.Settings().refresh));
        ChartSeries series;
        series.prices = engine::RecentPrices(controller.History(), line.key, most, base::DecimalSeparator(), &series.texts);
        // A line without this figure leaves previousClose at its default.
        if (const auto& close = line.Exact(engine::Figure::PreviousClose))
            series.previousClose = close->Approximate();
        return series;
    };
}

ChartHover::StateText StateTextFor(const control::TickerController& controller)
{
    // Uses the tooltip's own wording, with the time taken afresh on each call.
    return [&controller] { return ToolTipFor(controller.Status(), controller.Now()); };
}

void FillSettingsDialog(control::TickerController& controller, SettingsDialog& settings)
{
    // Read before the pages are filled, so that they can show what has just been read.
    controller.ReadEditableSettings();
    settings.FillPages();
}

} // namespace varnex::ui
