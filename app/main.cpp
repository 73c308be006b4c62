// Varnex Lumeo: one copy at a time; the controller, its views and the event loop.

#include "control/TickerController.h"
#include "platform/ErrorReport.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "ui/SettingsDialog.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"
#include "ui/ViewWiring.h"

#include <QMessageBox>

#include <cstdlib>
#include <optional>

namespace {

constexpr const char* SingleInstanceName = "Varnex Lumeo v1.0";

// If the display connection breaks (the session ends under us), the toolkit exits the process
// from inside the event loop; the history is still written on the way out.
varnex::control::TickerController* g_controller = nullptr;
void SaveHistoryAtExit()
{
    if (g_controller)
        g_controller->SaveHistoryOnce(false);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace varnex;
    platform::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(ui::ApplicationIcon());

    bool markerFailed = false;
    auto lock = [&markerFailed]() -> std::optional<platform::SingleInstanceLock> {
        try {
            return platform::SingleInstanceLock::TryAcquire(SingleInstanceName);
        } catch (const std::exception& e) {
            // Without a marker the program still runs, as a failed marker is not examined.
            platform::ShowErrorReport(QString::fromLocal8Bit(e.what()));
            markerFailed = true;
            return std::nullopt;
        }
    }();
    if (!lock && !markerFailed) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示！"), QStringLiteral("此程序已经运行！"), QMessageBox::Ok);
        box.exec();
        return 0;
    }

    int exitCode = 0;
    {
        control::TickerController controller;
        g_controller = &controller;
        std::atexit(SaveHistoryAtExit);
        ui::TickerWindow ticker;
        ui::TrayIcon tray;
        ui::SettingsDialog settings;
        ui::ConnectViews(controller, {ticker, settings, tray});
        controller.LoadHistory();
        tray.Show();
        ui::FillSettingsDialog(controller, settings);

        // "退出", a logout or a kill: any transfer is abandoned and the history written at once.
        const auto quit = [&controller] {
            controller.Quit();
            QApplication::exit(0);
        };
        platform::TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &platform::TerminationSignals::Received, &app, quit);
        QObject::connect(&tray, &ui::TrayIcon::QuitRequested, &app, quit);

        // The ticker shows once the first refresh has finished or failed; the loop runs meanwhile.
        QMetaObject::invokeMethod(&controller, &control::TickerController::Start, Qt::QueuedConnection);
        exitCode = app.exec();
        g_controller = nullptr;
        // The views go first, then the controller; only after that is the marker released.
    }
    lock.reset();
    return exitCode;
}
