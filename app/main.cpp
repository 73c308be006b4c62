// The program: its command line read, then a command for the running copy or the ticker run.

#include "app/CommandLine.h"
#include "app/RunningCopy.h"
#include "control/SettingsFiles.h"
#include "engine/DataFiles.h"
#include "platform/Application.h"
#include "base/ProgramInfo.h"
#include "ui/Icons.h"
#include "ui/InterfaceLanguage.h"
#include "varnex/BuildConfig.h"

#include <cstdio>

namespace {

// On a Wayland session a client can neither place its window nor keep it above others, and the
// window's shape and taskbar hints are X11's: the ticker runs on XWayland there, unless the user
// chose a platform.
void PreferX11OnWayland()
{
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || session == "wayland"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QtMessageHandler g_nextHandler = nullptr;

// The toolkit's word on a window-manager message it has no use for (openbox sends
// _KDE_WM_CHANGE_STATE at every hide and show): nothing a person can act on, so not on stderr.
void WithoutUnhandledStateMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "qt.qpa.xcb") == 0
        && message.startsWith(QLatin1String("Unhandled client message")) && message.contains(QLatin1String("_WM_CHANGE_STATE")))
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    using namespace varnex;
    QCoreApplication::setApplicationName(base::TextOf(config::ExecutableName));
    QCoreApplication::setApplicationVersion(base::TextOf(config::Version));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The command line speaks the interface's language; nothing is installed before the
    // application object, which the ticker's program has its own for.
    const ui::InterfaceLanguage language(control::LanguageOnFile(engine::DataFiles(engine::DataFiles::DirectoryForThisUser())));
    const app::CommandLine line =
        app::ParseCommandLine(arguments, engine::DataFiles::DirectoryForThisUser(), language.Words());
    if (line.exitNow) {
        std::fputs(qPrintable(line.output), stdout);
        std::fputs(qPrintable(line.error), stderr);
        return *line.exitNow;
    }
    if (line.command)
        return app::SendToRunningCopy(*line.command, language.Words());

    // Without a display the toolkit would abort: say what is missing instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs(qPrintable(ui::Translated(language.Words(), "varnex::app::main",
                                             QT_TRANSLATE_NOOP("varnex::app::main",
                                                               "%1: needs a desktop session (neither DISPLAY nor "
                                                               "WAYLAND_DISPLAY is set)\n"))
                                  .arg(base::TextOf(config::ExecutableName))),
                   stderr);
        return 1;
    }
    PreferX11OnWayland();
    g_nextHandler = qInstallMessageHandler(&WithoutUnhandledStateMessages);
    platform::Application application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    application.setWindowIcon(ui::ApplicationIcon());
    return app::RunTheTicker(line);
}
