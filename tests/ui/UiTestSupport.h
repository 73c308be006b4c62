#pragma once
// Shared pieces of the window tests: the program's controller and views, assembled and connected
// as the program does it, over a test folder and a GET the test controls; and a report catcher.

#include "GatedGet.h"
#include "TempDir.h"

#include "control/TickerController.h"
#include "platform/ErrorReport.h"
#include "ui/SettingsDialog.h"
#include "ui/TickerWindow.h"
#include "ui/TrayIcon.h"
#include "ui/ViewWiring.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <memory>
#include <string>

namespace varnex::testing {

// Catches the general error report instead of showing a box.
class ReportCatcher
{
public:
    ReportCatcher()
    {
        App().SetReporter([this](const QString& message) { reports << platform::ErrorReportText(message); });
    }
    ~ReportCatcher() { App().SetReporter({}); }
    QStringList reports;

private:
    static platform::Application& App() { return *static_cast<platform::Application*>(QCoreApplication::instance()); }
};

// The controller and the three views over one data folder.
struct Shell
{
    explicit Shell(const TempDir& dir, std::string folder = {}, std::string quoteBaseUrl = "http://quotes.test/list=")
    {
        control::ControllerSetup setup;
        setup.files = engine::DataFiles(folder.empty() ? dir.Path() : folder);
        if (!quoteBaseUrl.starts_with("http://127.0.0.1"))
            setup.quoteGet = quotes.Blocking(); // else the controller's own client
        setup.versionGet = versions.Blocking();
        setup.quoteBaseUrl = std::move(quoteBaseUrl);
        quotes.autoAnswer = true;
        setup.autostartEntry = QString::fromStdString(config.File("autostart/test.Lumeo.desktop"));
        controller = std::make_unique<control::TickerController>(std::move(setup));
        ui::ConnectViews(*controller, {ticker, settings, tray});
        controller->LoadHistory();
        ui::FillSettingsDialog(*controller, settings);
    }
    ~Shell()
    {
        quotes.Answer("");
        versions.Answer("");
        controller->Quit();
    }
    // The start-up: the ticker shows once the first refresh has ended.
    bool Start()
    {
        controller->Start();
        QDeadlineTimer deadline(20000); // generous: a loaded machine can stall for seconds
        while (!ticker.isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return ticker.isVisible();
    }
    // Runs the event loop until the refresh in flight, if any, has ended.
    bool Settle()
    {
        QDeadlineTimer deadline(20000); // generous: a loaded machine can stall for seconds
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (controller->RefreshInFlight() && !deadline.hasExpired());
        return !controller->RefreshInFlight();
    }

    TempDir config; // the user's configuration folder
    GatedGet quotes;
    GatedGet versions;
    std::unique_ptr<control::TickerController> controller;
    ui::TickerWindow ticker;
    ui::SettingsDialog settings;
    ui::TrayIcon tray;
};

} // namespace varnex::testing

// A QtTest main that runs on the project's own application object.
#define VARNEX_QTEST_MAIN(TestClass)                                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        varnex::platform::Application app(argc, argv);                                                                 \
        app.setQuitOnLastWindowClosed(false);                                                                          \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
