// The program: one copy at a time; its objects and the event loop.

#include "app/RunningCopy.h"
#include "app/TickerProgram.h"
#include "engine/DataFiles.h"
#include "platform/CommandChannel.h"
#include "platform/ErrorReport.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "ui/Icons.h"
#include "varnex/BuildConfig.h"

#include <QCommandLineParser>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

QString FromConfig(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}


// If the display connection breaks (the session ends under us), the toolkit exits the process
// from inside the event loop; the history is still written on the way out.
varnex::control::TickerController* g_controller = nullptr;
void SaveHistoryAtExit()
{
    if (g_controller)
        g_controller->SaveHistoryOnce(false);
}

// What the command line asks for. Read before any window or marker exists, so that --help,
// --version and a bad option work without a display and disturb no running copy.
struct Options
{
    std::string quoteBaseUrl; // empty: the build's quote service
    std::optional<varnex::platform::Command> command; // for the running copy; no ticker starts
    QStringList arguments;    // as given, for a start at login
    std::optional<int> exitNow;
};

constexpr const char* DataFilesHelp =
    "Data files (code.txt, setting.txt, price.txt, alert.txt, holding.txt, place.txt): beside the program when\n"
    "its folder can be written and is not a system program folder such as /usr/bin (a build tree,\n"
    "an unpacked copy); otherwise, as when installed, in $XDG_DATA_HOME/%1 (by default\n"
    "~/.local/share/%1).\n";

Options ParseOptions(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(FromConfig(varnex::config::ProgramName) + QStringLiteral(": a tiny desktop stock ticker."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption quoteHost(QStringLiteral("quote-host"),
                                       QStringLiteral("The quote service to ask for this run, instead of the built-in one (%1).")
                                           .arg(FromConfig(varnex::config::QuoteHost)),
                                       QStringLiteral("HOST[:PORT]"));
    parser.addOption(quoteHost);
    using varnex::platform::Command;
    const std::pair<Command, QCommandLineOption> commands[] = {
        {Command::Refresh, {QStringLiteral("refresh"), QStringLiteral("Asks the running ticker for new prices (\"刷新价格\").")}},
        {Command::Settings, {QStringLiteral("settings"), QStringLiteral("Opens the running ticker's settings (\"设置\").")}},
        {Command::Show, {QStringLiteral("show"), QStringLiteral("Brings the running ticker forward, shown if it was hidden.")}},
        {Command::Toggle, {QStringLiteral("toggle"), QStringLiteral("Hides the running ticker, or shows it again: for a keyboard shortcut.")}},
        {Command::Quit, {QStringLiteral("quit"), QStringLiteral("Ends the running ticker (\"退出\"); returns once its price history is written.")}},
    };
    for (const auto& [command, option] : commands)
        parser.addOption(option);

    Options options;
    options.arguments = arguments.mid(1);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\n", varnex::config::ExecutableName.data(), qPrintable(parser.errorText()));
        options.exitNow = 2;
    } else if (parser.isSet(help)) {
        // No application object exists yet to name the program in the usage line.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), FromConfig(varnex::config::ExecutableName));
        std::fputs(qPrintable(text), stdout);
        std::printf("\n%sThis copy uses: %s\n", qPrintable(QString::fromLatin1(DataFilesHelp).arg(FromConfig(varnex::config::ExecutableName))),
                    varnex::engine::DataFiles::DirectoryForThisUser().c_str());
        options.exitNow = 0;
    } else if (parser.isSet(version)) {
        std::printf("%s %s\n", varnex::config::ExecutableName.data(), varnex::config::Version.data());
        options.exitNow = 0;
    }
    if (options.exitNow)
        return options;
    for (const auto& [command, option] : commands) {
        if (!parser.isSet(option))
            continue;
        if (options.command) {
            std::fprintf(stderr, "%s: one command at a time\n", varnex::config::ExecutableName.data());
            options.exitNow = 2;
            return options;
        }
        options.command = command;
    }
    if (parser.isSet(quoteHost)) {
        const std::string host = parser.value(quoteHost).toStdString();
        if (!varnex::engine::IsHostAndPort(host)) {
            std::fprintf(stderr, "%s: --quote-host must be HOST[:PORT], got '%s'\n", varnex::config::ExecutableName.data(),
                         host.c_str());
            options.exitNow = 2;
        } else {
            options.quoteBaseUrl = varnex::engine::QuoteBaseUrlFor(host);
        }
    }
    return options;
}


} // namespace

// On a Wayland session a client can neither place its window nor keep it above others, and the
// window's shape and taskbar hints are X11's: the ticker runs on XWayland there, unless the user
// chose a platform.
void PreferX11OnWayland()
{
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || session == "wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

int main(int argc, char** argv)
{
    using namespace varnex;
    QCoreApplication::setApplicationName(FromConfig(config::ExecutableName));
    QCoreApplication::setApplicationVersion(FromConfig(config::Version));
    const Options options = ParseOptions(argc, argv);
    if (options.exitNow)
        return *options.exitNow;
    if (options.command)
        return app::SendToRunningCopy(*options.command);

    PreferX11OnWayland();
    platform::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(ui::ApplicationIcon());

    bool markerFailed = false;
    auto lock = [&markerFailed]() -> std::optional<platform::SingleInstanceLock> {
        try {
            return platform::SingleInstanceLock::TryAcquire(app::SingleInstanceName());
        } catch (const std::exception& e) {
            // Without a marker the program still runs, as a failed marker is not examined.
            platform::ShowErrorReport(QString::fromLocal8Bit(e.what()));
            markerFailed = true;
            return std::nullopt;
        }
    }();
    if (!lock && !markerFailed) {
        // The user sees where the running one is, and why this one does not start.
        app::BringRunningCopyForward();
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
        control::ControllerSetup setup;
        setup.files = engine::DataFiles::ForThisUser();
        setup.quoteBaseUrl = options.quoteBaseUrl;
        // Started at login as this copy was started now: the same program, the same options.
        setup.autostartCommand = QStringList{QCoreApplication::applicationFilePath()} + options.arguments;
        // Commands from other processes (the desktop entry's actions, a keyboard shortcut) are
        // taken from before the program is built, so that one sent while a start-up error box
        // shows finds the copy that holds the marker; they are acted on once the program is there.
        std::unique_ptr<platform::CommandServer> commands;
        if (lock) {
            try {
                commands = std::make_unique<platform::CommandServer>(platform::CommandSocketPath(lock->Path()));
            } catch (const std::exception& e) {
                platform::ShowErrorReport(QString::fromLocal8Bit(e.what()));
            }
        }
        std::vector<platform::Command> early;
        QMetaObject::Connection earlyCommands;
        if (commands)
            earlyCommands = QObject::connect(commands.get(), &platform::CommandServer::Received,
                                             [&early](platform::Command command) { early.push_back(command); });
        app::TickerProgram program(std::move(setup));
        g_controller = program.controller.get();
        std::atexit(SaveHistoryAtExit);
        program.tray.Show();
        if (commands) {
            QObject::disconnect(earlyCommands);
            QObject::connect(commands.get(), &platform::CommandServer::Received, &program.actions,
                             &ui::TickerActions::Perform);
            for (const platform::Command command : early)
                QMetaObject::invokeMethod(&program.actions, [&program, command] { program.actions.Perform(command); },
                                          Qt::QueuedConnection);
        }

        // A logout or a kill: as "退出", any transfer is abandoned and the history written at once.
        platform::TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &platform::TerminationSignals::Received, &program.actions,
                         &ui::TickerActions::Quit);

        // The ticker shows once the first refresh has finished or failed; the loop runs meanwhile.
        QMetaObject::invokeMethod(program.controller.get(), &control::TickerController::Start, Qt::QueuedConnection);
        exitCode = app.exec();
        g_controller = nullptr;
        // The views go first, then the controller; only after that is the marker released.
    }
    lock.reset();
    return exitCode;
}
