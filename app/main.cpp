// Varnex Lumeo: one copy at a time, the ticker and its settings dialog, the event loop.

#include "platform/ErrorReport.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "ui/UnitMain.h"
#include "ui/UnitSetting.h"

#include <QMessageBox>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr const char* SingleInstanceName = "Varnex Lumeo v1.0";

// If the display connection breaks (the session ends under us), the toolkit exits the process
// from inside the event loop; the history is still written on the way out.
varnex::ui::TFormMain* g_formMain = nullptr;
void SaveHistoryAtExit()
{
    if (g_formMain)
        g_formMain->SaveHistoryOnce(false);
}

} // namespace

int main(int argc, char** argv)
{
    varnex::platform::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(varnex::ui::ApplicationIcon());

    bool markerFailed = false;
    auto lock = [&markerFailed]() -> std::optional<varnex::platform::SingleInstanceLock> {
        try {
            return varnex::platform::SingleInstanceLock::TryAcquire(SingleInstanceName);
        } catch (const std::exception& e) {
            // Without a marker the program still runs, as a failed marker is not examined.
            varnex::platform::ShowErrorReport(QString::fromLocal8Bit(e.what()));
            markerFailed = true;
            return std::nullopt;
        }
    }();
    if (!lock && !markerFailed) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示！"), QStringLiteral("此程序已经运行！"),
                        QMessageBox::Ok);
        box.exec();
        return 0;
    }

    int exitCode = 0;
    {
        varnex::ui::TFormMain formMain;
        g_formMain = &formMain;
        std::atexit(SaveHistoryAtExit);
        auto formSetting = std::make_unique<varnex::ui::TFormSetting>(formMain);
        formMain.SetSettingsForm(formSetting.get());

        varnex::platform::TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &varnex::platform::TerminationSignals::Received, &formMain,
                         &varnex::ui::TFormMain::N3Click);
        QObject::connect(&formMain, &varnex::ui::TFormMain::QuitRequested, &app, [] { QApplication::exit(0); });

        formMain.ShowFirstTime();
        exitCode = app.exec();
        // The dialog goes first, then the ticker, whose destruction writes "price.txt";
        // only after that is the marker released.
        formMain.SetSettingsForm(nullptr);
        formSetting.reset();
        g_formMain = nullptr;
    }
    lock.reset();
    return exitCode;
}
