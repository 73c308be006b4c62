#pragma once
// Shared pieces of the window tests: the program's objects, assembled by the program's own
// assembly, over a test folder and a GET the test controls; and a report catcher.

#include "GatedGet.h"
#include "TempDir.h"

#include "app/TickerProgram.h"
#include "ui/ViewWiring.h"
#include "platform/Application.h"
#include "platform/ErrorReport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <memory>
#include <string>

namespace varnex::testing {

// Records that the ticker shows as this text, one per CR LF-ended line "percent | price,price,";
// the records given (for their directions and codes) are filled in, more are added as needed.
inline std::vector<engine::QuoteLine> LinesReading(std::string_view text, std::vector<engine::QuoteLine> lines = {})
{
    size_t index = 0;
    for (size_t start = 0; start < text.size(); ++index) {
        const size_t end = text.find("\r\n", start);
        std::string_view line = text.substr(start, end - start);
        start = end == std::string_view::npos ? text.size() : end + 2;
        if (lines.size() <= index)
            lines.emplace_back();
        engine::QuoteLine& record = lines[index];
        if (const size_t bar = line.find(" | "); bar != std::string_view::npos) {
            record.percent = std::string(line.substr(0, bar));
            line.remove_prefix(bar + 3);
        }
        for (size_t comma; (comma = line.find(',')) != std::string_view::npos; line.remove_prefix(comma + 1))
            record.shown.emplace_back(line.substr(0, comma));
    }
    lines.resize(index);
    return lines;
}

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

// The program's objects over one data folder.
struct Shell
{
    // bus: where desktop notifications go.
    explicit Shell(const TempDir& dir, std::string folder = {}, std::string quoteBaseUrl = "http://quotes.test/list=",
                   QDBusConnection bus = QDBusConnection::sessionBus())
        : program(Setup(dir, std::move(folder), std::move(quoteBaseUrl)), std::move(bus))
    {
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
    app::TickerProgram program;
    control::TickerController* controller = program.controller.get();
    ui::TickerWindow& ticker = program.ticker;
    ui::SettingsDialog& settings = program.settings;
    ui::TrayIcon& tray = program.tray;

private:
    control::ControllerSetup Setup(const TempDir& dir, std::string folder, std::string quoteBaseUrl)
    {
        control::ControllerSetup setup;
        setup.files = engine::DataFiles(folder.empty() ? dir.Path() : folder);
        if (!quoteBaseUrl.starts_with("http://127.0.0.1"))
            setup.quoteGet = quotes.Blocking(); // else the controller's own client
        setup.versionGet = versions.Blocking();
        setup.quoteBaseUrl = std::move(quoteBaseUrl);
        quotes.autoAnswer = true;
        setup.autostartEntry = QString::fromStdString(config.File("autostart/test.Lumeo.desktop"));
        return setup;
    }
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
