#include "app/RunningCopy.h"

#include "app/CommandInbox.h"
#include "app/CommandLine.h"
#include "app/TickerProgram.h"
#include "engine/DataFiles.h"
#include "platform/ErrorReport.h"
#include "platform/SingleInstance.h"
#include "varnex/BuildConfig.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>

namespace varnex::app {

// The program's name, "v" and its version, as every version has named it.
std::string SingleInstanceName()
{
    return std::string(config::ProgramName) + " v" + std::string(config::Version);
}

int SendToRunningCopy(varnex::platform::Command command)
{
    using namespace platform;
    const char* program = config::ExecutableName.data();
    try {
        const std::string marker = SingleInstanceLock::PathFor(SingleInstanceName());
        std::string error;
        switch (SendCommand(CommandSocketPath(marker), command, error)) {
        case SendResult::NotRunning:
            std::fprintf(stderr, "%s: no running copy to ask to %s\n", program, CommandWord(command).data());
            return 1;
        case SendResult::Failed:
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        case SendResult::Done:
            break;
        }
        if (command != Command::Quit)
            return 0;
        // It has written its history; it has ended once its marker is free.
        for (int tries = 0; tries < 1500; ++tries) {
            if (SingleInstanceLock::TryAcquire(SingleInstanceName()))
                return 0;
            ::usleep(20000);
        }
        std::fprintf(stderr, "%s: the running copy wrote its prices but did not end within 30 s\n", program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
    }
    return 1;
}

void BringRunningCopyForward()
{
    // A copy that is hung must not keep the box from showing for long.
    constexpr int ShowAnswerTimeMs = 2000;
    try {
        std::string ignored;
        platform::SendCommand(platform::CommandSocketPath(platform::SingleInstanceLock::PathFor(SingleInstanceName())),
                              platform::Command::Show, ignored, ShowAnswerTimeMs);
    } catch (const std::exception&) {
        // An older copy without commands: its box says enough.
    }
}

namespace {

// If the display connection breaks (the session ends under us), the toolkit exits the process
// from inside the event loop; the history is still written on the way out.
control::TickerController* g_controller = nullptr;
void SaveHistoryAtExit()
{
    if (g_controller)
        g_controller->SaveHistoryOnce(false);
}

} // namespace

int RunTheTicker(const CommandLine& line)
{
    bool markerFailed = false;
    std::optional<platform::SingleInstanceLock> lock = [&markerFailed]() -> std::optional<platform::SingleInstanceLock> {
        try {
            return platform::SingleInstanceLock::TryAcquire(SingleInstanceName());
        } catch (const std::exception& e) {
            // Without a marker the program still runs, as a failed marker is not examined.
            platform::ShowErrorReport(QString::fromLocal8Bit(e.what()));
            markerFailed = true;
            return std::nullopt;
        }
    }();
    if (!lock && !markerFailed) {
        // The user sees where the running one is, and why this one does not start.
        BringRunningCopyForward();
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示！"), QStringLiteral("此程序已经运行！"), QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        // Above a ticker that stays on top, and wide enough for its title in any frame.
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.setStyleSheet(QStringLiteral("QLabel { min-width: 160px; }"));
        box.exec();
        return 0;
    }

    int exitCode = 0;
    {
        // Commands from other processes (the desktop entry's actions, a keyboard shortcut) are
        // taken from before the program is built.
        std::unique_ptr<CommandInbox> inbox;
        if (lock) {
            try {
                inbox = std::make_unique<CommandInbox>(platform::CommandSocketPath(lock->Path()));
            } catch (const std::exception& e) {
                platform::ShowErrorReport(QString::fromLocal8Bit(e.what()));
            }
        }
        control::ControllerSetup setup;
        setup.files = engine::DataFiles::ForThisUser();
        setup.quoteHosts = line.quoteHosts;
        // Started at login as this copy was started now: the same program, the same options.
        setup.autostartCommand = QStringList{QCoreApplication::applicationFilePath()} + line.arguments;
        TickerProgram program(std::move(setup));
        g_controller = program.controller.get();
        std::atexit(SaveHistoryAtExit);
        program.Listen(std::move(inbox));
        program.Launch();
        exitCode = QCoreApplication::exec();
        g_controller = nullptr;
        // The views go first, then the controller; only after that is the marker released.
    }
    lock.reset();
    return exitCode;
}

} // namespace varnex::app
